// Shared set-up of the power-loss, read-fault and rebuild-fault tests: a
// pair in a folder of its own (a power cut restores that folder), a
// pristine copy to start every run from, child processes, and
// acknowledgements written outside the pair's folder.
#pragma once
#include "fault_vfs.h"
#include "store_fixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace storetest
{

// What the store gives back of a closed pair after it opened it.
struct Reopened {
    int open_rc = -1;               // of lm_open_file
    std::map<Bytes, Bytes> stepped; // key -> record, stepping the whole file
    int by_key_mismatches = 0;      // records that lm_get_equal read otherwise
    RawPair raw;                    // the files afterwards, read with plain SQLite
};

class PowerTest : public StoreTest
{
  protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        desc.flags = LM_DESC_VARIABLE; // durable, as a tender
        fault_vfs_install();
        fault_vfs_arm(-1, -1);
        // durability is the shim's model here, not the disk's
        fault_vfs_skip_syncs(true);
        std::filesystem::create_directories(dir() + "/pair");
        std::filesystem::create_directories(dir() + "/pristine");
    }
    void TearDown() override
    {
        fault_vfs_arm(-1, -1);
        fault_vfs_skip_syncs(false);
        StoreTest::TearDown();
    }

    std::string pair() const { return dir() + "/pair/t"; }
    std::string pair_folder() const { return dir() + "/pair"; }

    // Makes the pair with `records` (left closed) and keeps a pristine copy.
    void make_pristine(const std::vector<Bytes>& records)
    {
        ASSERT_EQ(lm_create_file(LM_DEF_TENDER, pair().c_str()), LM_OK);
        for (const Bytes& r : records)
            ASSERT_EQ(add(r), LM_OK);
        close_pair();
        save_folder(dir() + "/pristine");
        before = read_raw(pair());
        ASSERT_TRUE(before.ok);
    }

    // Copies every file of the pair's folder to `to` (emptied first).
    void save_folder(const std::string& to)
    {
        namespace fs = std::filesystem;
        fs::remove_all(to);
        fs::create_directories(to);
        for (const auto& e : fs::directory_iterator(pair_folder()))
            fs::copy_file(e.path(), to + "/" + e.path().filename().string());
    }

    // Puts the files saved in `from` back as the whole pair's folder.
    void put_back(const std::string& from)
    {
        namespace fs = std::filesystem;
        for (const auto& e : fs::directory_iterator(pair_folder()))
            fs::remove(e.path());
        for (const auto& e : fs::directory_iterator(from))
            fs::copy_file(e.path(), pair_folder() + "/" + e.path().filename().string());
    }
    void restore() { put_back(dir() + "/pristine"); }

    // Names in the pair's folder, sorted.
    std::vector<std::string> folder_names() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(pair_folder()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs `body` in a child process and gives its wait status; `body`
    // returning ends the child with 0. Its standard error goes to a file.
    int in_child(const std::function<void()>& body)
    {
        std::fflush(nullptr);
        std::remove(acks_path().c_str());
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (!std::freopen((dir() + "/child.err").c_str(), "a", stderr))
                ::_exit(120);
            body();
            std::fflush(nullptr);
            ::_exit(0);
        }
        int status = -1;
        ::waitpid(pid, &status, 0);
        return status;
    }
    static bool exited_with(int status, int code)
    {
        return WIFEXITED(status) && WEXITSTATUS(status) == code;
    }

    // A line from the child to the parent, outside anything a cut restores.
    void ack(const std::string& line) { std::ofstream(acks_path(), std::ios::app) << line << '\n'; }
    // The complete lines the child wrote.
    std::vector<std::string> acks() const
    {
        std::vector<std::string> lines;
        std::ifstream in(acks_path());
        std::string line;
        while (std::getline(in, line))
            if (!in.eof())
                lines.push_back(line);
        return lines;
    }
    std::string acks_path() const { return dir() + "/acks"; }

    // Writes and syncs `op` makes on the pristine pair (counted in a child).
    std::pair<int, int> count_steps(const std::function<void()>& op)
    {
        restore();
        int status = in_child([&] {
            if (lm_open_file(LM_DEF_TENDER, pair().c_str()) != LM_OK)
                return;
            fault_vfs_power_arm(-1, -1);
            op();
            ack(std::to_string(fault_vfs_writes()) + " " + std::to_string(fault_vfs_syncs()));
        });
        std::pair<int, int> steps{-1, -1};
        EXPECT_TRUE(exited_with(status, 0));
        auto lines = acks();
        if (!lines.empty())
            std::istringstream(lines.back()) >> steps.first >> steps.second;
        return steps;
    }

    // Opens the pair through the store, steps through every record and reads
    // each one again by its key, closes it and reads the files raw.
    Reopened reopen_and_read()
    {
        Reopened got;
        got.open_rc = lm_open_file(LM_DEF_TENDER, pair().c_str());
        if (got.open_rc != LM_OK)
            return got;
        for (int rc = lm_first_record(); rc == LM_OK; rc = lm_next_in_set()) {
            Bytes r = last_read();
            Bytes k(r.begin(), r.begin() + 14);
            lm_key_transform(desc.key_no, k.data());
            got.stepped[k] = r;
        }
        for (const auto& [k, r] : got.stepped)
            if (lm_get_equal(k.data()) != LM_OK || last_read() != r)
                ++got.by_key_mismatches;
        close_pair();
        got.raw = read_raw(pair());
        return got;
    }

    // The indexed records of a raw pair (rows under a zero key are not).
    static std::map<Bytes, Bytes> indexed(const RawPair& raw)
    {
        std::map<Bytes, Bytes> out = raw.data;
        out.erase(make_key(0, 0, {}));
        return out;
    }

    // Checks that the reopened pair is whole: it opens, its files pass the
    // integrity check, index and data agree, and what the store reads is
    // what the data file holds.
    static void expect_whole(const Reopened& got)
    {
        ASSERT_EQ(got.open_rc, LM_OK);
        ASSERT_TRUE(got.raw.ok);
        EXPECT_TRUE(got.raw.integrity);
        EXPECT_TRUE(index_matches(got.raw));
        EXPECT_EQ(got.stepped, indexed(got.raw));
        EXPECT_EQ(got.by_key_mismatches, 0);
    }

    RawPair before;
};

} // namespace storetest
