// Opening a tender: the write-access, size-stamp and version gates, the
// header and settings loaded, and the paths that end the program.
#include "tender_fixture.h"

#include "shell/codepage.h"
#include "shell/state.h"
#include "tender/tender_ui.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <climits>
#include <cmath>
#include <cstring>
#include <sqlite3.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace tender_test;

namespace
{

// Widths {2,2,2,0,3,0}, issuing version 2.5 and format level 3. The tests below change one field
// at a time from this source.
const char base_source[] = R"({
  "header": {"name": "Test tender", "line1": "First line", "line2": "Second line",
             "code": "AB 12", "number": 42, "report_flags": [1, 2], "text_direction": 0,
             "levy_percent": 17, "format_level": 3},
  "settings": {"widths": [2, 2, 2, 0, 3, 0], "second_widths": [1, 2, 3, 4, 5, 6],
               "flags": [19, 1, 0, 3, 3, 0], "separator": ".", "issuing_version": 2.5,
               "text_metric": 7.25},
  "levels": [{"kind": "M", "key": [1, 1, 0, 0, 0, 0], "title": "Earthworks"}],
  "items": [{"key": [1, 1, 1, 0, 1, 0], "unit": 1, "quantity": 12.5, "description": "Dig"}]
})";

// The text is parsed anew on each call, so every caller gets its own object to change.
QJsonObject source()
{
    return json(base_source);
}

// Returns the base source with one settings key set to v, replacing any value already there.
QJsonObject with_settings(const char* name, const QJsonValue& v)
{
    QJsonObject s = source();
    QJsonObject set = s["settings"].toObject();
    set[name] = v;
    s["settings"] = set;
    return s;
}

// Counts how often each UI callback ran and keeps the two versions last passed to the version
// callback. SetUp resets it before each test.
struct Calls {
    int refused = 0, size = 0, version = 0;
    double file_value = 0, program = 0;
} calls;

void on_refuse(const char*)
{
    ++calls.refused;
}
void on_size(int)
{
    ++calls.size;
}
void on_version(double f, double p)
{
    ++calls.version;
    calls.file_value = f;
    calls.program = p;
}

class TenderFile : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The threadsafe death-test style makes each EXPECT_EXIT re-run the test binary, so the
        // exiting child starts from a fresh process.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        calls = Calls{};
        LmTenderUi ui{nullptr, on_refuse, on_size, on_version};
        lm_set_tender_ui(&ui);
        // The shell state is created only once and reused by later tests.
        if (!lm_state)
            lm_state_create();
    }
    void TearDown() override
    {
        // The UI is cleared so that callbacks pointing into this fixture are not left installed.
        lm_close_tender();
        lm_set_tender_ui(nullptr);
    }
    static LmTenderCheck check(const std::string& path)
    {
        LmTenderCheck c;
        lm_tender_check(path.c_str(), &c);
        return c;
    }
};

TEST_F(TenderFile, PathsTakeLowerCaseExtensions)
{
    struct {
        const char* in;
        const char* data;
        const char* index;
    } cases[] = {
        {"dir/T", "dir/T.lrm", "dir/T.lmx"},
        {"dir/T.LRM", "dir/T.lrm", "dir/T.lmx"},
        {"dir/T.Lrm", "dir/T.lrm", "dir/T.lmx"},
        {"dir/T.lrmx", "dir/T.lrmx.lrm", "dir/T.lrmx.lmx"},
        {".lrm", ".lrm", ".lmx"},
    };
    for (auto& c : cases) {
        char base[265], data[265], index[265];
        lm_tender_paths(c.in, base, data, index);
        EXPECT_STREQ(data, c.data) << c.in;
        EXPECT_STREQ(index, c.index) << c.in;
    }
}

TEST_F(TenderFile, CapitalExtensionOpensThePair)
{
    std::string path = make(source());
    EXPECT_EQ(lm_check_writable((path + ".LRM").c_str()), 0);
    EXPECT_EQ(check(path + ".LRM").gate, LM_GATE_USABLE);
    lm_open_tender((path + ".LRM").c_str());
    // The stored path has no extension, even though it was opened with ".LRM".
    EXPECT_STREQ(lm_tender->path, path.c_str());
    EXPECT_EQ(lm_tender->file_usable, 1);
}

TEST_F(TenderFile, MissingDataFileRefusedWithMessage)
{
    std::string path = testsupport::temp_dir() + "/none";
    // A return of 1 means refused, and the refusal reaches the UI callback exactly once.
    EXPECT_EQ(lm_check_writable(path.c_str()), 1);
    EXPECT_EQ(calls.refused, 1);
    EXPECT_EQ(check(path).gate, LM_GATE_ACCESS);
}

TEST_F(TenderFile, MissingIndexIsNotRefusedAndIsRebuilt)
{
    std::string path = make(source());
    ASSERT_TRUE(QFile::remove(QString::fromStdString(path + ".lmx")));
    EXPECT_EQ(lm_check_writable(path.c_str()), 0);
    EXPECT_EQ(calls.refused, 0);
    lm_open_tender(path.c_str());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path + ".lmx")));
    // The index is recreated on open. The header name comes back padded with blanks to the width
    // of its field.
    EXPECT_STREQ(lm_state->tender_name, "Test tender                             ");
}

#ifndef _WIN32
// A file the user cannot make writable: owned by root, checked as nobody.
TEST_F(TenderFile, ReadOnlyDataFileRefusedBeforeAnyRecordIsRead)
{
    // The test runs only as root, because it makes root-owned files and then drops to user and
    // group 65534 in a child.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs a file the test user does not own";
    std::string path = make(source());
    std::string dir = path.substr(0, path.rfind('/'));
    // The directory is 0755, so the unprivileged child cannot create or replace files in it.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(chmod((path + ".lrm").c_str(), 0444), 0);
    ASSERT_EQ(chmod((path + ".lmx").c_str(), 0666), 0);
    EXPECT_EXIT(
        {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                std::_Exit(9);
            lm_set_tender_ui(nullptr);
            int refused = lm_check_writable(path.c_str());
            // Nothing was opened, so no record can have been read.
            std::_Exit(refused == 1 && lm_file_defs[LM_DEF_TENDER].file_no == -1 ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
    // The same data file with a read-only index that cannot be changed either.
    ASSERT_EQ(chmod((path + ".lrm").c_str(), 0666), 0);
    // The data file becomes writable for everyone, but the index is now read-only.
    ASSERT_EQ(chmod((path + ".lmx").c_str(), 0444), 0);
    EXPECT_EXIT(
        {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                std::_Exit(9);
            std::_Exit(lm_tender_writable(path.c_str()) == 0 ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
}
#endif

TEST_F(TenderFile, VersionGate)
{
    struct {
        double version;
        QJsonValue min;
        LmTenderGate gate;
    } cases[] = {
        {2.90, QJsonValue::Null, LM_GATE_USABLE},
        {2.91, QJsonValue::Null, LM_GATE_VERSION},
        {2.50, 290, LM_GATE_USABLE},
        {2.50, 300, LM_GATE_VERSION},
        {2.50, 291, LM_GATE_VERSION},
        {2.95, 250, LM_GATE_VERSION},
        {1.00, 100, LM_GATE_USABLE},
    };
    for (auto& c : cases) {
        QJsonObject src = with_settings("issuing_version", c.version);
        QJsonObject set = src["settings"].toObject();
        set["min_version"] = c.min;
        src["settings"] = set;
        LmTenderCheck r = check(make(src));
        EXPECT_EQ(r.gate, c.gate) << c.version << " min " << c.min.toInt();
        // Every refused gate also leaves file_usable at 0.
        EXPECT_EQ(lm_tender->file_usable, c.gate == LM_GATE_USABLE ? 1 : 0);
    }
}

TEST_F(TenderFile, VersionsNoProgramEverHadAreRefused)
{
    struct {
        double v;
        int expected;
    } ints[] = {
        {2.90, 290},          {0, 0},
        {999.99, 99999},      {1000, INT_MAX},
        {3e7, INT_MAX},       {1e30, INT_MAX},
        {-0.01, INT_MAX},     {-3e7, INT_MAX},
        {NAN, INT_MAX},       {INFINITY, INT_MAX},
        {-INFINITY, INT_MAX},
    };
    for (auto& c : ints)
        EXPECT_EQ(lm_version_int(c.v), c.expected) << c.v;

    // Stored straight into K/1: JSON cannot say NaN or infinity.
    std::string path = make(source());
    QByteArray k1 = record(path, 'K', 1);
    // Each float is written over the same K/1 bytes, and the record is rewritten before every
    // check.
    for (float v : {3e7f, 1e30f, -3e7f, NAN, INFINITY, -INFINITY, -1.0f}) {
        lm_put_float(reinterpret_cast<unsigned char*>(k1.data()), LM_SET_ISSUING_VERSION, v);
        rewrite(path, 'K', 1, k1);
        EXPECT_EQ(check(path).gate, LM_GATE_VERSION) << v;
        EXPECT_EQ(lm_tender->file_usable, 0) << v;
    }
    // A minimum version below zero is none a program had either.
    lm_put_float(reinterpret_cast<unsigned char*>(k1.data()), LM_SET_ISSUING_VERSION, 2.5f);
    // The minimum is read only when this flag is set, and -5 in hundredths must refuse the file.
    k1[LM_SET_MIN_VERSION_GIVEN] = 1;
    lm_put_i16(reinterpret_cast<unsigned char*>(k1.data()), LM_SET_MIN_VERSION, -5);
    rewrite(path, 'K', 1, k1);
    EXPECT_EQ(check(path).gate, LM_GATE_VERSION);
}

TEST_F(TenderFile, LevelWidthsNoIssuerWritesRefuseTheSettings)
{
    std::string path = make(source());
    QByteArray good = record(path, 'K', 1);
    struct {
        int offset;
        signed char value;
        LmTenderGate gate;
    } cases[] = {
        {LM_SET_WIDTHS + 0, 9, LM_GATE_USABLE},
        {LM_SET_WIDTHS + 0, 20, LM_GATE_SETTINGS},
        {LM_SET_WIDTHS + 5, 10, LM_GATE_SETTINGS},
        {LM_SET_WIDTHS + 1, -1, LM_GATE_SETTINGS},
        {LM_SET_SECOND_WIDTHS + 2, 60, LM_GATE_USABLE},
        {LM_SET_SECOND_WIDTHS + 2, 61, LM_GATE_SETTINGS},
        {LM_SET_SECOND_WIDTHS + 3, -128, LM_GATE_SETTINGS},
    };
    for (auto& c : cases) {
        QByteArray k1 = good;
        k1[c.offset] = static_cast<char>(c.value);
        rewrite(path, 'K', 1, k1);
        EXPECT_EQ(check(path).gate, c.gate) << "offset " << c.offset << " value " << int(c.value);
    }
    // The open ends through the tender error table, as for a missing K/1.
    QByteArray k1 = good;
    k1[LM_SET_WIDTHS] = 20;
    rewrite(path, 'K', 1, k1);
    lm_set_tender_ui(nullptr);
    // Without a UI the refusal ends the process. The exit code 157 is -99 & 0xff, the same as for
    // the missing-settings case.
    EXPECT_EXIT(lm_open_tender(path.c_str()), ::testing::ExitedWithCode(157), "");
}

TEST_F(TenderFile, PathTooLongForTheStoreIsRefusedByTheAccessGate)
{
    std::string dir = testsupport::temp_dir();
    // One character is taken off for the slash, so dir + "/" + name is exactly LM_NAME_MAX long.
    std::string name(LM_NAME_MAX - dir.size() - 1, 'p');
    std::string base = dir + "/" + name;
    ASSERT_EQ(base.size(), static_cast<std::size_t>(LM_NAME_MAX));
    std::string fits = make(source(), name.c_str());
    EXPECT_EQ(check(fits).gate, LM_GATE_USABLE);
    // The same name one character longer means another file: refused, not cut.
    std::string longer = base + "q";
    QFile::copy(QString::fromStdString(base + ".lrm"), QString::fromStdString(longer + ".lrm"));
    // The one-character-longer name is refused, both with and without the extension, and nothing
    // is read from a shortened path.
    EXPECT_EQ(check(longer).gate, LM_GATE_ACCESS);
    EXPECT_EQ(check(longer + ".lrm").gate, LM_GATE_ACCESS);
    EXPECT_EQ(lm_check_writable(longer.c_str()), 1);
    EXPECT_EQ(calls.refused, 1);
}

TEST_F(TenderFile, VersionMessageShowsFileAndProgramVersion)
{
    char line[32];
    // Each version is printed in a field of width 5 with two decimals, file version first and
    // program version second.
    lm_version_line(line, 2.91f, 2.90);
    EXPECT_STREQ(line, "F = ( 2.91,  2.90)");
    std::string path = make(with_settings("issuing_version", 2.91));
    lm_set_tender_ui(nullptr);
    // Without a UI the message goes to the error stream, which EXPECT_EXIT matches as a regex, so
    // parentheses and dots are escaped.
    EXPECT_EXIT(lm_open_tender(path.c_str()), ::testing::ExitedWithCode(0),
                "F = \\( 2\\.91,  2\\.90\\)");
}

TEST_F(TenderFile, MinimumVersionRefusalShowsTheFileVersion)
{
    QJsonObject src = with_settings("min_version", 300);
    std::string path = make(src);
    EXPECT_EQ(check(path).gate, LM_GATE_VERSION);
    lm_set_tender_ui(nullptr);
    // The message shows the file's issuing version, 2.50, and not the minimum of 300 that caused
    // the refusal.
    EXPECT_EXIT(lm_open_tender(path.c_str()), ::testing::ExitedWithCode(0),
                "F = \\( 2\\.50,  2\\.90\\)");
}

TEST_F(TenderFile, FormatLevelAboveSevenRefused)
{
    QJsonObject src = source();
    QJsonObject h = src["header"].toObject();
    h["format_level"] = 7;
    src["header"] = h;
    EXPECT_EQ(check(make(src)).gate, LM_GATE_USABLE);
    h["format_level"] = 8;
    src["header"] = h;
    std::string path = make(src);
    EXPECT_EQ(check(path).gate, LM_GATE_FORMAT_LEVEL);
    EXPECT_EQ(lm_tender->file_usable, 0);
    lm_set_tender_ui(nullptr);
    // The format level takes the file-version place in the message, printed as 8.00.
    EXPECT_EXIT(lm_open_tender(path.c_str()), ::testing::ExitedWithCode(0),
                "F = \\( 8\\.00,  2\\.90\\)");
}

// Replaces record G with one whose stamp is the current data size plus delta. records() reports
// that size through its second argument.
void set_stamp(const std::string& path, int delta)
{
    long long size = 0;
    records(path, &size);
    QByteArray g(LM_FILE_INFO_LEN, '\0');
    g[0] = 'G';
    lm_put_i32(reinterpret_cast<unsigned char*>(g.data()), LM_FILE_INFO_STAMP,
               static_cast<int>(size + delta));
    rewrite(path, 'G', 0, g);
}

TEST_F(TenderFile, SizeStampEqualToTheFileSizePasses)
{
    std::string path = make(source());
    long long size = 0;
    records(path, &size);
    QByteArray g = record(path, 'G', 0);
    EXPECT_EQ(lm_get_i32(reinterpret_cast<const unsigned char*>(g.constData()), LM_FILE_INFO_STAMP),
              size);
    LmTenderCheck c = check(path);
    EXPECT_EQ(c.gate, LM_GATE_USABLE);
    EXPECT_EQ(c.rebuilt, 0);
}

TEST_F(TenderFile, FileOneByteShorterThanItsStampIsRebuiltOnceThenRefused)
{
    std::string path = make(source());
    set_stamp(path, 1);
#ifndef _WIN32
    struct stat before {
    }, after{};
    ASSERT_EQ(stat((path + ".lmx").c_str(), &before), 0);
#endif
    // With a stamp one byte above the real size, the check first rebuilds the index and then
    // refuses once the stamp still does not match.
    LmTenderCheck c = check(path);
    EXPECT_EQ(c.gate, LM_GATE_SIZE);
    EXPECT_EQ(c.rebuilt, 1);
#ifndef _WIN32
    // The rebuilt index replaced the old file.
    ASSERT_EQ(stat((path + ".lmx").c_str(), &after), 0);
    // A different inode shows that the index file was replaced, not changed in place.
    EXPECT_NE(before.st_ino, after.st_ino);
#endif
    EXPECT_EQ(c.size_stamp, c.data_size + 1);
    lm_set_tender_ui(nullptr);
    EXPECT_EXIT(lm_open_tender(path.c_str()), ::testing::ExitedWithCode(0), "");
}

TEST_F(TenderFile, MissingRecordGRefused)
{
    // A pair written without G, straight through the store.
    std::string path = testsupport::temp_dir() + "/nog";
    // The records are written straight into a new pair without G, with the test's reader as the
    // current descriptor.
    std::vector<TtRecord> recs;
    bool raw_g = false;
    QString error;
    ASSERT_TRUE(tt_records_from_json(source(), &recs, &raw_g, &error));
    {
        Reader r;
        lm_curr_desc = &r.desc;
        ASSERT_EQ(lm_create_file(LM_DEF_TENDER, path.c_str()), 0);
        for (auto& rec : recs)
            ASSERT_EQ(lm_add_record(rec.bytes.constData(), static_cast<int>(rec.bytes.size())), 0);
        r.close();
    }
    LmTenderCheck c = check(path);
    EXPECT_EQ(c.gate, LM_GATE_SIZE);
    // The refusal comes without any size being measured.
    EXPECT_EQ(c.size_measured, 0); // nothing to say about sizes never read
}

TEST_F(TenderFile, IndexWithShiftedIdsIsRebuiltBeforeTheSizeGate)
{
    std::string path = make(source());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((path + ".lmx").c_str(), &db), SQLITE_OK);
    // Moving every id by one leaves the index inconsistent with the data file, and the check must
    // repair this before it compares sizes.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE keys SET id = id + 1", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    LmTenderCheck c = check(path);
    EXPECT_EQ(c.gate, LM_GATE_USABLE);
    EXPECT_EQ(c.size_measured, 1);
    // After the rebuild the size was measured and matches the stamp, so the file passes.
    EXPECT_EQ(c.size_stamp, c.data_size);
}

TEST_F(TenderFile, LaterSizeCheckComparesWithTheStampReadAtOpen)
{
    std::string path = make(source());
    lm_open_tender(path.c_str());
    EXPECT_EQ(lm_check_size(0), 0);
    long long size = lm_file_size();
    QByteArray g(LM_FILE_INFO_LEN, '\0');
    g[0] = 'G';
    lm_put_i32(reinterpret_cast<unsigned char*>(g.data()), LM_FILE_INFO_STAMP,
               static_cast<int>(size - 1));
    unsigned char key[LM_TENDER_KEY_LEN];
    lm_make_key(key, 'G', 0, nullptr);
    // G is rewritten through the open store, so the new stamp of size - 1 is in the file while the
    // stamp read at open is still held.
    ASSERT_EQ(lm_find_rewrite(key, g.constData(), LM_FILE_INFO_LEN), 0);
    // A changed stamp fails even though the file is not shorter.
    lm_set_tender_ui(nullptr);
    EXPECT_EXIT(lm_check_size(0), ::testing::ExitedWithCode(0), "");
}

TEST_F(TenderFile, HeaderAndSettingsLoaded)
{
    lm_open_tender(make(source()).c_str());
    EXPECT_STREQ(lm_state->tender_name, "Test tender                             ");
    EXPECT_STREQ(lm_state->tender_line1, "First line                                        ");
    EXPECT_STREQ(lm_state->tender_code, "AB 12     ");
    EXPECT_EQ(lm_tender->tender_number, 42);
    EXPECT_EQ(lm_tender->report_flag1, 1);
    EXPECT_EQ(lm_tender->report_flag2, 2);
    EXPECT_FLOAT_EQ(lm_tender->levy_percent, 17.0f);
    EXPECT_EQ(lm_tender->format_level, 3);
    EXPECT_FLOAT_EQ(lm_tender->text_metric, 7.25f);
    const LmLevelFormat& f = lm_tender->level;
    // file flags 19, 1, 0, 3, 3, 0; level 2 gains bit 1; bit 4 is the program's.
    const unsigned char flags[6] = {3, 0x11, 0x12, 0x13, 0x13, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(f.flags[i], flags[i]) << "level " << i;
        EXPECT_EQ(f.second_widths[i], i + 1);
    }
    EXPECT_EQ(f.separator, '.');
    EXPECT_EQ(lm_tender->has_level_m, 1);
    EXPECT_EQ(lm_tender->has_level_t, 0);
    EXPECT_STREQ(lm_tender->picture_quantity, "-,###.##");
    EXPECT_STREQ(lm_tender->picture_price, "-#,###.##");
    EXPECT_STREQ(lm_tender->picture_amount, "-##,###.##");
    // The pictures and lists_start are derived from the loaded settings, not read from the source
    // directly.
    EXPECT_EQ(lm_tender->lists_start, 4);
    short n[6] = {1, 1, 1, 0, 7, 0};
    char code[LM_LEVEL_CODE_MAX];
    // Positions 1 to 4 with widths 2, 2, 0 and 3: 1 becomes "01", 1 becomes "01", the zero-width
    // position is skipped and 7 becomes "007", joined by the separator.
    lm_level_code(n, code, sizeof code, 1, 4);
    EXPECT_STREQ(code, "01.01.007");
}

TEST_F(TenderFile, DisplayCodeWithoutK2IsTheHeaderCodeToItsFirstBlank)
{
    lm_open_tender(make(source()).c_str());
    // The header code "AB 12" is cut at its first blank.
    EXPECT_STREQ(lm_tender->display_code, "AB");
}

TEST_F(TenderFile, DisplayCodeFromK2IsConvertedForWindows)
{
    struct {
        const char* code;
    } cases[] = {{"17/2026"}, {"מכרז 5"}};
    for (auto& c : cases) {
        QJsonObject src = source();
        // The second case is not ASCII, so the conversion to code page 1255 changes bytes and does
        // not just copy them.
        src["display_code"] = QString::fromUtf8(c.code);
        lm_open_tender(make(src).c_str());
        std::u16string u = QString::fromUtf8(c.code).toStdU16String();
        EXPECT_EQ(std::string(lm_tender->display_code), lm_cp1255_encode(u)) << c.code;
        lm_close_tender();
    }
}

TEST_F(TenderFile, MissingSettingsRecordIsFatal)
{
    QJsonObject src = source();
    src["settings"] = QJsonValue::Null;
    std::string path = make(src);
    EXPECT_EQ(check(path).gate, LM_GATE_SETTINGS);
    // -99 & 0xff is the low byte that -99 leaves as a process exit status, 157.
    EXPECT_EXIT(lm_open_tender(path.c_str()), ::testing::ExitedWithCode(-99 & 0xff),
                "czfil \\(205\\)");
}

TEST_F(TenderFile, MissingHeaderRecordIsFatal)
{
    QJsonObject src = source();
    src["header"] = QJsonValue::Null;
    std::string path = make(src);
    EXPECT_EQ(check(path).gate, LM_GATE_HEADER);
    EXPECT_EXIT(lm_open_tender(path.c_str()), ::testing::ExitedWithCode(-99 & 0xff),
                "czfil \\(208\\)");
}

TEST_F(TenderFile, DamagedDataFileIsFatalAtOpen)
{
    std::string path = testsupport::temp_dir() + "/junk";
    QFile f(QString::fromStdString(path + ".lrm"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 8192 bytes of 'x' do not form a data file the store can open, so the check fails at the open
    // gate.
    f.write(QByteArray(8192, 'x'));
    f.close();
    EXPECT_EQ(check(path).gate, LM_GATE_OPEN);
    EXPECT_EXIT(lm_open_tender(path.c_str()), ::testing::ExitedWithCode(-99 & 0xff),
                "czfil \\(244\\)");
}

TEST_F(TenderFile, TruncatedDataFileRefused)
{
    std::string path = testsupport::temp_dir() + "/big";
    QString error;
    ASSERT_EQ(tt_make(tt_generate(600, 3, 7, false), QString::fromStdString(path), false, &error),
              0);
    ASSERT_EQ(check(path).gate, LM_GATE_USABLE);
    QFile f(QString::fromStdString(path + ".lrm"));
    // Halving the data file must fail at some gate. Which gate depends on where the cut falls, so
    // the test only prints its text.
    ASSERT_TRUE(f.resize(f.size() / 2));
    LmTenderCheck c = check(path);
    EXPECT_NE(c.gate, LM_GATE_USABLE) << lm_tender_gate_text(c.gate);
}

TEST_F(TenderFile, SecondProcessRefused)
{
    std::string path = make(source());
    Reader holder;
    // The reader holds the pair open while a separate process runs the tender tool's check.
    ASSERT_EQ(holder.open(path), 0);
    QProcess tool;
    tool.start(QStringLiteral(TENDER_TOOL),
               {QStringLiteral("check"), QString::fromStdString(path)});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_TRUE(tool.readAllStandardOutput().contains("held by another program"));
    // Once the holder closes, the same check exits with 0, and its output is printed if it does
    // not.
    holder.close();
    tool.start(QStringLiteral(TENDER_TOOL),
               {QStringLiteral("check"), QString::fromStdString(path)});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardOutput().toStdString();
}

} // namespace
