// Opening, creating and closing pairs: rebuilt indexes, missing, foreign,
// read-only and busy pairs, definitions, durability per descriptor.
#include "store_fixture.h"

#include "store/store_internal.h"
#include "store/store_ui.h"

#include <QFile>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace storetest;
namespace fs = std::filesystem;

// Fixture for the open, create and close tests; it works on the pair at base() and uses the
// fixture's descriptor desc for lookups.
class StoreOpen : public StoreTest
{
  protected:
    // Builds count records of the given kind, each with one short key segment i - count / 2 and
    // length 50 + i. For example, count 3 gives segments -1, 0 and 1 with lengths 50, 51 and 52,
    // so a negative, a zero and a positive key are all covered.
    std::vector<Bytes> some(int count, short kind = 'S')
    {
        std::vector<Bytes> v;
        for (int i = 0; i < count; ++i)
            v.push_back(make_record(static_cast<unsigned char>(kind), 0,
                                    {static_cast<short>(i - count / 2)}, 50 + i));
        return v;
    }

    // Every record of `expected` is read back by key.
    void expect_records(const std::vector<Bytes>& expected)
    {
        for (const Bytes& r : expected) {
            // The first 14 bytes of a record are its key. They are transformed with the index
            // number before the lookup, as the store expects.
            Bytes k(r.begin(), r.begin() + 14);
            lm_key_transform(desc.key_no, k.data());
            ASSERT_EQ(lm_get_equal(k.data()), 0);
            EXPECT_EQ(last_read(), r);
        }
    }

    // Fills the file with the bytes i * 31 + 7, truncated to char. The result is no valid header
    // of either kind, and it is the same on every call. A size of 0 leaves an empty file.
    void write_garbage(const std::string& path, std::size_t size)
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        for (std::size_t i = 0; i < size; ++i)
            f.put(static_cast<char>(i * 31 + 7));
    }
};

// A first created pair takes data number 0 and index number 1. Closing resets the file number and
// the data number to -1.
TEST_F(StoreOpen, CreateOpenCloseNumbers)
{
    create_with({});
    EXPECT_EQ(desc.data_no, 0);
    EXPECT_EQ(desc.key_no, 1);
    EXPECT_EQ(lm_file_defs[LM_DEF_TENDER].file_no, 0);
    EXPECT_STREQ(lm_file_defs[LM_DEF_TENDER].name, base().c_str());
    EXPECT_TRUE(fs::exists(base() + ".lrm"));
    EXPECT_TRUE(fs::exists(base() + ".lmx"));
    EXPECT_EQ(lm_close_file(LM_DEF_TENDER), 0);
    EXPECT_EQ(lm_file_defs[LM_DEF_TENDER].file_no, -1);
    EXPECT_EQ(desc.data_no, -1);
    EXPECT_EQ(lm_close_file(LM_DEF_TENDER), 0); // closing twice is harmless
    Bytes k = make_key('S', 0, {});
    // Once closed, operations report the pair as not open, and the size query answers -1 rather
    // than a stale size.
    EXPECT_EQ(lm_get_equal(k.data()), LM_ERR_NOT_OPEN);
    EXPECT_EQ(lm_file_size(), -1);
    // null path keeps the definition's name
    EXPECT_EQ(lm_open_file(LM_DEF_TENDER, nullptr), 0);
}

// Create refuses when either file of the pair is already there. Create must never truncate
// existing data.
TEST_F(StoreOpen, CreateRefusesAnExistingPair)
{
    create_with(some(3));
    close_pair();
    auto size = fs::file_size(base() + ".lrm");
    EXPECT_EQ(lm_create_file(LM_DEF_TENDER, base().c_str()), LM_ERR_EXISTS);
    fs::remove(base() + ".lrm");
    // With only the index left, create still refuses, and the index stays where it was.
    EXPECT_EQ(lm_create_file(LM_DEF_TENDER, base().c_str()), LM_ERR_EXISTS); // index alone
    EXPECT_TRUE(fs::exists(base() + ".lmx"));
    (void)size;
}

// Opening without an index rebuilds it from the data file. The rebuilt index must then match the
// data rows byte for byte.
TEST_F(StoreOpen, DeletedIndexIsRebuiltFromTheDataFile)
{
    auto recs = some(40);
    create_with(recs);
    close_pair();
    fs::remove(base() + ".lmx");
    ASSERT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), 0);
    expect_records(recs);
    close_pair();
    EXPECT_TRUE(index_matches(read_raw(base())));
}

// The data file is the pair's only source of records. Without it, open fails, sets isam_err to the
// same code and leaves the definition unbound.
TEST_F(StoreOpen, MissingDataFileGives14)
{
    create_with(some(3));
    close_pair();
    fs::remove(base() + ".lrm");
    EXPECT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), LM_ERR_MISSING);
    EXPECT_EQ(isam_err, LM_ERR_MISSING);
    EXPECT_EQ(lm_file_defs[LM_DEF_TENDER].file_no, -1);
    fs::remove(base() + ".lmx");
    // With both files gone, open still fails and creates neither file.
    EXPECT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), LM_ERR_MISSING);
    EXPECT_FALSE(fs::exists(base() + ".lrm")); // nothing was created
    EXPECT_FALSE(fs::exists(base() + ".lmx"));
}

// Garbage and an SQLite file without our layout are treated like a missing data file.
TEST_F(StoreOpen, DamagedOrForeignDataFileGives14)
{
    create_with(some(3));
    close_pair();
    write_garbage(base() + ".lrm", 8192);
    EXPECT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), LM_ERR_MISSING);

    // an SQLite file that is not a data file of ours
    fs::remove(base() + ".lrm");
    sqlite3* db = nullptr;
    sqlite3_open((base() + ".lrm").c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE records(x)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), LM_ERR_MISSING);

    // Shorter than a file header (nothing at all included): opened as a cut
    // copy so that the size check can measure it; nothing is read from it
    // and nothing is written into it.
    for (int len : {0, 55, 99}) {
        // Lengths 0, 55 and 99 all fall below a file header.
        SCOPED_TRACE(len);
        write_garbage(base() + ".lrm", len);
        ASSERT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), 0);
        Bytes k = make_key('S', 0, {1});
        // Reads from such a file fail as read failures, not as missing records.
        EXPECT_EQ(lm_get_equal(k.data()), LM_ERR_READ_FAILED);
        EXPECT_EQ(lm_file_size(), len);
        close_pair();
        // A rebuild refuses it, and the file keeps its length because nothing was written.
        EXPECT_EQ(lm_rebuild_file(LM_DEF_TENDER, ".lrm", ".lmx"), LM_ERR_MISSING);
        EXPECT_EQ(fs::file_size(base() + ".lrm"), static_cast<std::uintmax_t>(len));
    }
}

// An index is never trusted over the data file. Each of the three bad indexes below is detected
// and rebuilt.
TEST_F(StoreOpen, DamagedForeignOrStaleIndexIsRebuilt)
{
    auto recs = some(30);
    create_with(recs);
    close_pair();
    // Kept as the stale copy for the last case, from before the record 'Z' is added.
    fs::copy_file(base() + ".lmx", dir() + "/old.lmx");

    // garbage
    write_garbage(base() + ".lmx", 4096 * 3);
    ASSERT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), 0);
    expect_records(recs);

    // the index of another pair with other records
    close_pair();
    ASSERT_EQ(lm_create_file(LM_DEF_TENDER, (dir() + "/other").c_str()), 0);
    for (const Bytes& r : some(5, 'P'))
        ASSERT_EQ(add(r), 0);
    close_pair();
    // The other pair's index holds 'P' records. After the rebuild none of them may be found in
    // this pair.
    fs::copy_file(dir() + "/other.lmx", base() + ".lmx", fs::copy_options::overwrite_existing);
    ASSERT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), 0);
    expect_records(recs);
    Bytes p = make_key('P', 0, {});
    EXPECT_EQ(lm_first_in_set(p.data(), 1), LM_ERR_NOT_FOUND);

    // an older copy of its own index, from before some adds
    Bytes late = make_record('Z', 0, {1}, 77);
    ASSERT_EQ(add(late), 0);
    close_pair();
    // An older copy of this pair's own index lacks the later add. The open must notice this, and
    // the rebuilt index must find that add.
    fs::copy_file(dir() + "/old.lmx", base() + ".lmx", fs::copy_options::overwrite_existing);
    ASSERT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), 0);
    expect_records({late});
    close_pair();
    EXPECT_TRUE(index_matches(read_raw(base())));
}

// Each change of the definition must make open fail with the definition code. The pair must stay
// closed, and the definition is restored before the next change.
TEST_F(StoreOpen, AnotherDefinitionGives900AndLeavesThePairClosed)
{
    create_with(some(2));
    close_pair();
    const LmFileDef saved = lm_file_defs[LM_DEF_TENDER];
    struct Change {
        const char* what;
        void (*apply)(LmFileDef&);
    };
    const Change changes[] = {
        {"fixed length", [](LmFileDef& d) { d.fixed_len = 50; }},
        {"variable flag", [](LmFileDef& d) { d.variable = 0; }},
        {"segment kind", [](LmFileDef& d) { d.segments[3].kind = LM_SEG_BYTES; }},
        {"segment count",
         [](LmFileDef& d) {
             // The segment count and the key length are changed together.
             d.segment_count = 6;
             d.key_len = 12;
         }},
        {"null keys", [](LmFileDef& d) { d.skip_null_keys = 0; }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply(lm_file_defs[LM_DEF_TENDER]);
        EXPECT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), LM_ERR_DEFINITION);
        EXPECT_EQ(lm_file_defs[LM_DEF_TENDER].file_no, -1);
        EXPECT_EQ(desc.data_no, -1);
        lm_file_defs[LM_DEF_TENDER] = saved;
    }
    // a missing index rebuilt from it still answers 900
    fs::remove(base() + ".lmx");
    lm_file_defs[LM_DEF_TENDER].fixed_len = 60;
    EXPECT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), LM_ERR_DEFINITION);
    lm_file_defs[LM_DEF_TENDER] = saved;
    EXPECT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), 0);
}

TEST_F(StoreOpen, ReadOnlyPairIsRefusedWithItsOwnCode)
{
    create_with(some(2));
    close_pair();
    const QString folder = QString::fromStdString(dir());
    for (const char* ext : {".lrm", ".lmx"}) {
        SCOPED_TRACE(ext);
        const QString file = QString::fromStdString(base() + ext);
        const QString other =
            QString::fromStdString(base() + (std::string(ext) == ".lrm" ? ".lmx" : ".lrm"));
        // For a non-root user, clearing the owner's write bit is enough to make the file read-only
        // to this process.
        if (geteuid() != 0) {
            QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadUser);
            EXPECT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), LM_ERR_READ_ONLY);
            EXPECT_EQ(lm_file_defs[LM_DEF_TENDER].file_no, -1);
            // Owner read and write are restored so that the next extension and the final open
            // start from a writable pair.
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
            continue;
        }
        // Permissions do not bind root: the open runs as nobody in the
        // helper, on a file nobody may read but not write.
        const auto all_read = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        const auto all_write = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        QFile::setPermissions(folder, all_read | all_write | QFile::ExeOwner | QFile::ExeGroup |
                                          QFile::ExeOther);
        QFile::setPermissions(file, all_read);
        QFile::setPermissions(other, all_read | all_write);
        QProcess p;
        p.setChildProcessModifier([] {
            // Dropping to gid and uid 65534 happens in the child before exec. If either call
            // fails, the child exits with 99, which also fails the output check.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(99);
        });
        p.start(QString::fromStdString(helper_path()),
                {QStringLiteral("open"), QString::fromStdString(base())});
        ASSERT_TRUE(p.waitForFinished(30000));
        // The helper prints "open" followed by the return code of its open.
        EXPECT_EQ(p.readAllStandardOutput().trimmed().toStdString(),
                  "open " + std::to_string(LM_ERR_READ_ONLY));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner);
    }
    EXPECT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), 0);
}

// The data file never shrinks. A rewrite to 20000 bytes grows it, and a rewrite back to 20 bytes
// keeps the grown size, both before and after a reopen.
TEST_F(StoreOpen, DataFileOnlyGrows)
{
    create_with(some(10));
    long long start = lm_file_size();
    EXPECT_EQ(start, static_cast<long long>(fs::file_size(base() + ".lrm")));
    Bytes big = make_record('S', 0, {0}, 20000, 0x10);
    Bytes k = make_key('S', 0, {0});
    ASSERT_EQ(lm_find_rewrite(k.data(), big.data(), 20000), 0);
    long long grown = lm_file_size();
    EXPECT_GT(grown, start);
    Bytes small = make_record('S', 0, {0}, 20);
    ASSERT_EQ(lm_find_rewrite(k.data(), small.data(), 20), 0);
    EXPECT_EQ(lm_file_size(), grown);
    reopen();
    EXPECT_EQ(lm_file_size(), grown);
}

TEST_F(StoreOpen, TwoPairsAndDurabilityPerDescriptor)
{
    // A tender descriptor without the no-sync flag is durable.
    desc.flags = LM_DESC_VARIABLE; // a tender: durable
    create_with(some(3));
    // the report engine's temporary pair beside the tender
    lm_file_desc tmp{};
    char tmp_fixed[1300];
    char* tmp_var = nullptr;
    tmp.data_no = tmp.key_no = -1;
    tmp.fixed_buf = tmp_fixed;
    tmp.var_holder = &tmp_var;
    // The no-sync flag marks the temporary pair as not durable.
    tmp.flags = LM_DESC_VARIABLE | LM_DESC_NO_SYNC;
    std::strcpy(tmp.data_ext, ".TMP");
    std::strcpy(tmp.index_ext, ".TMX");
    // lm_create_file works on the current descriptor, so it is switched to tmp first.
    lm_curr_desc = &tmp;
    ASSERT_EQ(lm_create_file(LM_DEF_REPORT, (dir() + "/UJI1").c_str()), 0);
    // Numbers continue after the tender's 0 and 1.
    EXPECT_EQ(tmp.data_no, 2);
    EXPECT_EQ(tmp.key_no, 3);
    EXPECT_TRUE(fs::exists(dir() + "/UJI1.TMP"));
    EXPECT_TRUE(fs::exists(dir() + "/UJI1.TMX"));
    Bytes r = make_record('L', 0, {1}, 90);
    ASSERT_EQ(lm_add_record(r.data(), 90), 0);

    // Reads the synchronous setting of one schema, either the data file ("main") or the attached
    // index ("idx"), of the given definition's connection.
    auto sync_of = [](int def, const char* schema) {
        sqlite3_stmt* st = nullptr;
        std::string sql = std::string("PRAGMA ") + schema + ".synchronous";
        sqlite3_prepare_v2(lmstore::pairs[def].db, sql.c_str(), -1, &st, nullptr);
        sqlite3_step(st);
        int v = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return v;
    };
    // SQLite's synchronous value 0 is OFF and 3 is EXTRA.
    EXPECT_EQ(sync_of(LM_DEF_REPORT, "main"), 0);
    EXPECT_EQ(sync_of(LM_DEF_REPORT, "idx"), 0);
    // EXTRA: the folder is synced once the journal is gone
    EXPECT_EQ(sync_of(LM_DEF_TENDER, "main"), 3);
    EXPECT_EQ(sync_of(LM_DEF_TENDER, "idx"), 3);

    // switching the current file switches what the operations see
    Bytes tk = make_key('S', 0, {0});
    Bytes lk = make_key('L', 0, {1});
    // With tmp current, the tender's key is not found and the report key is. Switching back
    // reverses both results.
    EXPECT_EQ(lm_get_equal(tk.data()), LM_ERR_NOT_FOUND);
    EXPECT_EQ(lm_get_equal(lk.data()), 0);
    lm_curr_desc = &desc;
    EXPECT_EQ(lm_get_equal(tk.data()), 0);
    EXPECT_EQ(lm_get_equal(lk.data()), LM_ERR_NOT_FOUND);
    lm_close_file(LM_DEF_REPORT);
    // The variable holder of tmp is freed after its pair is closed.
    std::free(tmp_var);
}

TEST_F(StoreOpen, SecondProcessCannotOpenAHeldPair)
{
    // This process still holds the pair. A second process meets it busy, names the data file on
    // stderr, prints nothing on stdout and exits with 0.
    create_with(some(3));
    // we hold it: another process meets the busy window and ends with 0
    QProcess other;
    other.start(QString::fromStdString(helper_path()), {"open", QString::fromStdString(base())});
    ASSERT_TRUE(other.waitForFinished(10000));
    EXPECT_EQ(other.exitCode(), 0);
    EXPECT_NE(other.readAllStandardError().indexOf(QByteArray::fromStdString(base() + ".lrm")), -1);
    EXPECT_EQ(other.readAllStandardOutput(), QByteArray());
    // and after we close it, it opens
    close_pair();
    other.start(QString::fromStdString(helper_path()), {"open", QString::fromStdString(base())});
    ASSERT_TRUE(other.waitForFinished(10000));
    // Once the pair is closed, the helper's open gets further and exits with 3, not the 0 of the
    // busy case.
    EXPECT_EQ(other.exitCode(), 3);
}

TEST_F(StoreOpen, OpeningAPairAnotherProcessHoldsEndsWithExitCode0)
{
    create_with(some(3));
    close_pair();
    QProcess holder;
    holder.start(QString::fromStdString(helper_path()), {"hold", QString::fromStdString(base())});
    // The holder prints "ready" once it holds the pair.
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("ready"));
    // Without reactions the store only says so; the program's end it.
    EXPECT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), LM_ERR_CANNOT_OPEN);
    const std::string shown = base() + ".lrm";
    // With program reactions installed in the death-test child, the same open ends that process
    // with exit code 0. Its stderr names the data file.
    EXPECT_EXIT(
        {
            lm_store_use_program_reactions();
            lm_open_file(LM_DEF_TENDER, base().c_str());
        },
        ::testing::ExitedWithCode(0), shown);
    // Closing the holder's input lets it end. The pair it held must then open with every record
    // intact.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(holder.exitCode(), 0);
    // the holder is gone: nothing was damaged
    ASSERT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), 0);
    expect_records(some(3));
}

// The store's UI hook file_busy receives the data file's path. The regex expects the base name t
// with the .lrm extension.
TEST_F(StoreOpen, BusyHookIsCalledWithTheDataFile)
{
    create_with({});
    close_pair();
    QProcess holder;
    holder.start(QString::fromStdString(helper_path()), {"hold", QString::fromStdString(base())});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    EXPECT_EXIT(
        {
            LmStoreUi ui{};
            ui.file_busy = [](const char* path) {
                std::fprintf(stderr, "window for [%s]\n", path);
            };
            lm_set_store_ui(&ui);
            lm_store_use_program_reactions();
            lm_open_file(LM_DEF_TENDER, base().c_str());
        },
        ::testing::ExitedWithCode(0), "window for \\[.*t\\.lrm\\]");
    holder.closeWriteChannel();
    holder.waitForFinished(10000);
}

TEST_F(StoreOpen, CutDataFileOpensButGivesNoRecord)
{
    // The records have two key segments, i / 50 and i % 50, so 1500 records form 30 groups of 50.
    std::vector<Bytes> recs;
    for (short i = 0; i < 1500; ++i)
        recs.push_back(
            make_record('S', 0, {static_cast<short>(i / 50), static_cast<short>(i % 50)}, 100));
    create_with(recs);
    close_pair();
    const auto full = fs::file_size(base() + ".lrm");
    fs::create_directory(dir() + "/whole");
    for (const char* ext : {".lrm", ".lmx"})
        fs::copy_file(base() + ext, dir() + "/whole/t" + ext);
    // cut one byte, one page, half the file, all but the first page
    for (auto cut : {std::uintmax_t{1}, std::uintmax_t{4096}, full / 2, full - 4096}) {
        SCOPED_TRACE(cut);
        for (const char* ext : {".lrm", ".lmx"})
            fs::copy_file(dir() + "/whole/t" + ext, base() + ext,
                          fs::copy_options::overwrite_existing);
        // Only the data file is cut. The index starts each round as the whole copy.
        fs::resize_file(base() + ".lrm", full - cut);
        std::ifstream before(base() + ".lmx", std::ios::binary);
        const std::string index_before((std::istreambuf_iterator<char>(before)), {});

        // a rebuild refuses it and leaves the old index as it was
        EXPECT_EQ(lm_rebuild_file(LM_DEF_TENDER, ".lrm", ".lmx"), LM_ERR_MISSING);
        std::ifstream after(base() + ".lmx", std::ios::binary);
        // The rebuild must leave the index byte for byte as it was before.
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), index_before);
        // it opens, so that its size can be measured, but SQLite would read
        // the cut bytes as zeros: no record comes out of it
        ASSERT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), 0);
        EXPECT_EQ(lm_file_size(), static_cast<long long>(full - cut));
        Bytes k = make_key('S', 0, {0, 0});
        EXPECT_EQ(lm_get_equal(k.data()), LM_ERR_READ_FAILED);
        EXPECT_EQ(lm_get_ge(k.data()), LM_ERR_READ_FAILED);
        // Every read that positions in the file fails. The step after them answers not found,
        // because none of them left a position.
        EXPECT_EQ(lm_first_record(), LM_ERR_READ_FAILED);
        EXPECT_EQ(lm_last_in_set(k.data(), 2), LM_ERR_READ_FAILED);
        EXPECT_EQ(lm_next_in_set(), LM_ERR_NOT_FOUND);
        EXPECT_EQ(lm_key_after(desc.key_no, k.data()), LM_ERR_READ_FAILED);
        close_pair();
    }
    // writing to it would make the zeros permanent: a write failure
    ASSERT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), 0);
    Bytes r = make_record('Q', 0, {}, 60);
    // The add fails, and the file stays at 4096 bytes.
    EXPECT_EQ(lm_add_record(r.data(), 60), LM_ERR_ADD_FAILED);
    close_pair();
    EXPECT_EQ(fs::file_size(base() + ".lrm"), 4096u);
    // a cut index file is rebuilt
    for (const char* ext : {".lrm", ".lmx"})
        fs::copy_file(dir() + "/whole/t" + ext, base() + ext, fs::copy_options::overwrite_existing);
    // Cutting one byte off the index alone makes the open rebuild it, and all 1500 records step
    // back out.
    fs::resize_file(base() + ".lmx", fs::file_size(base() + ".lmx") - 1);
    ASSERT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), 0);
    int n = 0;
    for (int rc = lm_first_record(); rc == 0; rc = lm_next_in_set())
        ++n;
    EXPECT_EQ(n, 1500);
}
