// Default tender messages: the texts on standard error, for runs without
// the window layer (tools, tests).
#include "tender/tender_ui.h"

#include "shell/texts.h"

#include <cmath>
#include <cstdio>

const char* lm_maker_web_address = "www.pricora.example";

namespace
{

// The default wait cursor does nothing, since standard error has no cursor.
void default_wait_cursor(int) {}

void default_refuse_access(const char* data_path)
{
    // A null path prints an empty last line.
    std::fprintf(stderr, "%s\n%s\n%s\n", lm_text(3509), lm_text(3510), data_path ? data_path : "");
}

void default_size_refused(int floppy)
{
    std::fprintf(stderr, "%s\n%s\n", lm_text(3505), lm_text(3506));
    // The two extra texts are printed only when floppy is nonzero, matching the longer window of
    // the windowed hook.
    if (floppy)
        std::fprintf(stderr, "%s\n%s\n", lm_text(3507), lm_text(3508));
}

void default_version_refused(double file_value, double program_version)
{
    char line[32];
    lm_version_line(line, file_value, program_version);
    std::fprintf(stderr, "%s\n%s\n%s\n%s\n", lm_text(3503), lm_text(3504), lm_maker_web_address,
                 line);
}

const LmTenderUi defaults = {default_wait_cursor, default_refuse_access, default_size_refused,
                             default_version_refused};
// current starts as the defaults, so lm_tender_ui gives working hooks before any lm_set_tender_ui.
LmTenderUi current = defaults;

} // namespace

void lm_set_tender_ui(const LmTenderUi* ui)
{
    // Resets every hook first, so members left null in a later call go back to their defaults
    // instead of keeping an earlier installation's.
    current = defaults;
    if (!ui)
        return;
    if (ui->wait_cursor)
        current.wait_cursor = ui->wait_cursor;
    if (ui->refuse_access)
        current.refuse_access = ui->refuse_access;
    if (ui->size_refused)
        current.size_refused = ui->size_refused;
    if (ui->version_refused)
        current.version_refused = ui->version_refused;
}

const LmTenderUi* lm_tender_ui()
{
    return &current;
}

void lm_version_line(char* out, double file_value, double program_version)
{
    // Rounds both values to 2 decimals before printing; e.g. 3.456 and 4.1 give "F = ( 3.46,
    // 4.10)", well inside the 32 bytes.
    auto r2 = [](double v) { return std::round(v * 100.0) / 100.0; };
    std::snprintf(out, 32, "F = (%5.2f, %5.2f)", r2(file_value), r2(program_version));
}
