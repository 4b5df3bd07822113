// The report's temporary work pair on the record store.
#include "reports/report_workfile.h"

#include "shell/fatal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
lm_file_desc desc{};
char fixed[1300];
char* whole = nullptr;
std::string base; // empty while no pair exists
int open = 0;

void remove_pair_files(const std::string& b)
{
    QFile::remove(QString::fromStdString(b + ".TMP"));
    QFile::remove(QString::fromStdString(b + ".TMX"));
}

// A fresh base name in the temporary folder: the system reserves a name
// "UJI....TMP" and the pair takes its base.
int fresh_base(std::string* out)
{
    QTemporaryFile f(QDir::tempPath() + "/UJIXXXXXX.TMP");
    f.setAutoRemove(false);
    if (!f.open())
        return -1;
    std::string name = QFile::encodeName(f.fileName()).toStdString();
    f.close();
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return -1;
    *out = name.substr(0, dot);
    return 0;
}
} // namespace

int lm_work_create()
{
    lm_work_delete();
    std::string b;
    if (fresh_base(&b) != 0) {
        lm_fatal(lm_place("LM/Lmreport", 1, "temp file name"), 1, 0);
        return -1;
    }
    remove_pair_files(b);
    desc = lm_file_desc{};
    desc.data_no = desc.key_no = -1;
    desc.fixed_buf = fixed;
    desc.var_holder = &whole;
    desc.flags = LM_DESC_VARIABLE | LM_DESC_NO_SYNC;
    std::strcpy(desc.data_ext, ".TMP");
    std::strcpy(desc.index_ext, ".TMX");
    lm_file_desc* previous = lm_curr_desc;
    lm_curr_desc = &desc;
    int rc = lm_create_file(LM_DEF_REPORT, b.c_str());
    lm_curr_desc = previous;
    if (rc != 0) {
        lm_close_file(LM_DEF_REPORT);
        remove_pair_files(b);
        lm_fatal(lm_place("LM/Lmreport", 2, "open temp file"), 1, 0);
        return -1;
    }
    base = b;
    open = 1;
    return 0;
}

void lm_work_delete()
{
    if (open) {
        lm_file_desc* previous = lm_curr_desc;
        lm_curr_desc = &desc;
        lm_close_file(LM_DEF_REPORT);
        lm_curr_desc = previous == &desc ? nullptr : previous;
        open = 0;
    }
    if (!base.empty())
        remove_pair_files(base);
    base.clear();
    std::free(whole);
    whole = nullptr;
    desc.var_len = 0;
}

lm_file_desc* lm_work_select()
{
    lm_file_desc* previous = lm_curr_desc;
    // Without a pair the operations meet a closed file and fail, instead of
    // reading or writing whatever file was current (the tender).
    if (!open) {
        desc.data_no = desc.key_no = -1;
        desc.fixed_buf = fixed;
        desc.var_holder = &whole;
        desc.var_len = 0;
    }
    lm_curr_desc = &desc;
    return previous;
}

void lm_work_unselect(lm_file_desc* previous)
{
    lm_curr_desc = previous;
}

char* lm_work_record()
{
    return open && desc.var_len > 0 ? whole : nullptr;
}

int lm_work_record_length()
{
    return open ? desc.var_len : 0;
}

const char* lm_work_base()
{
    return base.c_str();
}
