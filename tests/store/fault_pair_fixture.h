// A durable pair of item records under the fault layer, with a pristine copy
// kept aside so that each injected failure starts from the same files.
#pragma once
#include "fault_vfs.h"
#include "store_fixture.h"

#include <filesystem>

namespace storetest
{

class FaultPairTest : public StoreTest
{
  protected:
    // Creates `count` items whose lengths start at `first_len`, synced.
    void make_pristine(short count, int first_len)
    {
        namespace fs = std::filesystem;
        desc.flags &= static_cast<unsigned char>(~LM_DESC_NO_SYNC);
        fault_vfs_install();
        fault_vfs_arm(-1, -1);
        std::vector<Bytes> recs;
        for (short i = 0; i < count; ++i)
            recs.push_back(make_record('S', 0, {i}, first_len + i));
        create_with(recs);
        close_pair();
        fs::create_directory(dir() + "/pristine");
        for (const char* ext : {".lrm", ".lmx"})
            fs::copy_file(base() + ext, dir() + "/pristine/t" + ext);
        before = read_raw(base());
    }
    void TearDown() override
    {
        fault_vfs_arm(-1, -1);
        StoreTest::TearDown();
    }

    // Puts the pristine pair back, removing any journals left behind.
    void restore()
    {
        namespace fs = std::filesystem;
        for (const auto& e : fs::directory_iterator(dir()))
            if (e.path().filename().string().rfind("t.", 0) == 0)
                fs::remove(e.path());
        for (const char* ext : {".lrm", ".lmx"})
            fs::copy_file(dir() + "/pristine/t" + ext, base() + ext);
    }

    RawPair before;
};

} // namespace storetest
