// Fatal errors: the report of an error number, its category and place,
// handed to the installed presenter before the program ends.
#include "shell/fatal.h"

#include "platform/utilities.h"
#include "shell/exit.h"
#include "shell/texts.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// Row n of this table is error entry n (1-based), holding a category index into builtin_categories
// and a message text number. The counts 14 and 10 in builtin_table match these arrays.
const LmErrorEntry builtin_entries[] = {
    {1, 4020}, {2, 4021}, {3, 4022}, {2, 4023}, {3, 4024}, {4, 4025}, {4, 4026},
    {3, 4027}, {5, 4028}, {6, 4029}, {7, 4030}, {8, 4031}, {9, 4032}, {10, 4033},
};
const int builtin_categories[] = {4034, 4035, 4036, 4037, 4038, 4039, 4040, 4041, 4042, 4043};
const LmErrorTable builtin_table = {builtin_entries, 14, builtin_categories, 10};

// Used only when lm_fatal is given LM_FATAL_OWN_TABLE; otherwise the built-in table applies.
const LmErrorTable* screen_table = nullptr;
LmFatalPresenter presenter = nullptr;

void present_on_stderr(const LmFatalReport& r)
{
    std::fprintf(stderr, "%s\n%s\n%s\n%s\n%s\n", r.first_line, r.category, r.hint, r.message_line,
                 r.place);
}

} // namespace

void lm_set_fatal_presenter(LmFatalPresenter p)
{
    presenter = p;
}
void lm_register_error_table(const LmErrorTable* table)
{
    screen_table = table;
}

const char* lm_place(const char* source_path, unsigned line, const char* text)
{
    static char buffer[128];
    const char* base = source_path ? source_path : "";
    for (const char* p = base; *p; ++p)
        if (*p == '\\' || *p == '/')
            base = p + 1;
    std::string name;
    for (const char* p = base; *p && *p != '.'; ++p)
        name += static_cast<char>(*p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p);
    char own[96];
    std::snprintf(own, sizeof own, "%s (%u)", name.c_str(), line);
    if (!text) {
        lm_copy_text(buffer, sizeof buffer, own);
        return buffer;
    }
    // The text keeps 30 characters minus the length of the own part: with "main (12)" (9
    // characters) it keeps 21.
    int keep = 30 - static_cast<int>(std::strlen(own));
    if (keep < 0)
        keep = 0;
    std::string cut(text, std::min<std::size_t>(std::strlen(text), static_cast<std::size_t>(keep)));
    lm_copy_text(buffer, sizeof buffer, (cut + "    /" + own).c_str());
    return buffer;
}

void lm_fatal_report(const char* place, int number, int flags, LmFatalReport* out)
{
    std::memset(out, 0, sizeof *out);
    int entry_no = number % 1000;
    const char* suffix = "";
    int shown = number;
    if (number >= 2000 && number <= 3999) {
        // errno is read here, so it must still hold the failing call's value when this runs.
        // Numbers 2000-3999 take their entry from errno and rebuild the shown number: 3004 with
        // EACCES becomes entry 10, shown as 3010.
        int err = errno;
        if (err == EACCES) {
            entry_no = 10;
            suffix = " (EACCES) ";
        } else if (err == ENOENT) {
            entry_no = 10;
            suffix = " (ENOENT) ";
        } else if (err == EMFILE) {
            entry_no = 10;
            suffix = " (EMFILE) ";
        } else if (err == ENOMEM) {
            entry_no = 1;
            suffix = " (ENOMEM) ";
        } else if (err == ENOSPC) {
            entry_no = 11;
            suffix = " (ENOSPC) ";
        } else
            entry_no = 8;
        shown = number / 1000 * 1000 + entry_no;
    }
    if (entry_no == 0)
        entry_no = 1;
    out->shown_number = shown;
    std::snprintf(out->message_line, sizeof out->message_line, "%s:%d%s", lm_text(4044), shown,
                  lm_text(4048));
    lm_copy_text(out->place, sizeof out->place, place ? place : "");

    const LmErrorTable* table =
        (flags & LM_FATAL_OWN_TABLE) && screen_table ? screen_table : &builtin_table;
    // An entry outside the table leaves the hint empty, since the report was zeroed above.
    if (entry_no < 1 || entry_no > table->count) {
        lm_copy_text(out->category, sizeof out->category, "FATAL ERROR");
        std::snprintf(out->first_line, sizeof out->first_line, "%s %d:  ", lm_text(4044), shown);
        return;
    }
    const LmErrorEntry& e = table->entries[entry_no - 1];
    std::snprintf(out->first_line, sizeof out->first_line, "%s %d:  %s%s", lm_text(4044), shown,
                  lm_text(e.text), suffix);
    if (e.category >= 1 && e.category <= table->category_count)
        lm_copy_text(out->category, sizeof out->category,
                     lm_text(table->category_texts[e.category - 1]));
    else
        lm_copy_text(out->category, sizeof out->category, "FATAL ERROR");
    // Text 4019 is used for category 8 and text 4018 for every other category.
    lm_copy_text(out->hint, sizeof out->hint, lm_text(e.category == 8 ? 4019 : 4018));
}

void lm_fatal(const char* place, int number, int flags)
{
    LmFatalReport report;
    lm_fatal_report(place, number, flags, &report);
    (presenter ? presenter : present_on_stderr)(report);
    if (flags & LM_FATAL_CONTINUE)
        return;
    // errno is cleared before the program ends so the value read for this report is not left
    // behind.
    errno = 0;
    lm_exit(-99);
}

int lmalloc(void** place, std::size_t size)
{
    if (*place) {
        void* grown = std::realloc(*place, size);
        if (!grown)
            return -2;
        *place = grown;
        return 0;
    }
    // A request of zero bytes gets one byte, so success always stores a non-null buffer. realloc
    // above does not zero the bytes it adds.
    void* fresh = std::calloc(1, size ? size : 1);
    if (!fresh)
        return -1;
    *place = fresh;
    return 0;
}
