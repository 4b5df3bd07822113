// Helper program of the record store tests: holds a pair open, tries to
// open one, or writes records until it is killed, acknowledging each write.
#include "store/record_store.h"
#include "store/store_ui.h"

#include "../kill_records.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// Fixed-part buffer for the store, 1300 bytes. var is given to the store as the holder of the
// variable part.
char fixed[1300];
char* var = nullptr;
lm_file_desc desc;

// Same settings as the test fixture, but without LM_DESC_NO_SYNC, so every write is synced.
void use_tender_desc()
{
    desc.data_no = desc.key_no = -1;
    desc.fixed_buf = fixed;
    desc.var_holder = &var;
    desc.flags = LM_DESC_VARIABLE;
    std::strcpy(desc.data_ext, ".lrm");
    std::strcpy(desc.index_ext, ".lmx");
    lm_curr_desc = &desc;
}

// Prints "ready", then each round picks a random key. The key's first version is added; later
// versions are found through the record's first 14 bytes, key-transformed, and rewritten. "k v" is
// printed and flushed only after the store returned 0, and version[k] advances only then, so every
// acknowledged version was committed.
int write_until_killed(std::uint32_t seed)
{
    int version[killrec::KEYS];
    for (int& v : version)
        v = -1;
    std::uint32_t state = seed;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        int k = static_cast<int>(killrec::next_random(state) % killrec::KEYS);
        int v = version[k] + 1;
        std::vector<unsigned char> r = killrec::record(k, v);
        int rc;
        if (v == 0) {
            rc = lm_add_record(r.data(), static_cast<int>(r.size()));
        } else {
            std::vector<unsigned char> key(r.begin(), r.begin() + 14);
            lm_key_transform(desc.key_no, key.data());
            rc = lm_find_rewrite(key.data(), r.data(), static_cast<int>(r.size()));
        }
        if (rc != 0) {
            std::printf("error %d\n", rc);
            return 5;
        }
        version[k] = v;
        std::printf("%d %d\n", k, v);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Exit codes: 2 for usage or an unknown mode, 4 when the open fails, 3 after a successful open
    // in "open" mode, 0 when "hold" ends.
    if (argc < 3) {
        std::fprintf(stderr, "usage: store_helper hold|open|write BASE [SEED]\n");
        return 2;
    }
    const std::string mode = argv[1];
    use_tender_desc();
    // This program stands for Pricora: its reactions end it on a busy pair.
    lm_store_use_program_reactions();
    lm_store_init();
    int rc = lm_open_file(LM_DEF_TENDER, argv[2]);
    if (rc != 0) {
        std::printf("open %d\n", rc);
        return 4;
    }
    if (mode == "hold") {
        std::printf("ready\n");
        std::fflush(stdout);
        // Keeps the pair open until the test closes the helper's standard input.
        int c;
        while ((c = std::getchar()) != EOF)
            ;
        lm_close_file(LM_DEF_TENDER);
        return 0;
    }
    if (mode == "open") {
        std::printf("opened\n");
        return 3;
    }
    if (mode == "write")
        return write_until_killed(
            static_cast<std::uint32_t>(std::strtoul(argc > 3 ? argv[3] : "1", nullptr, 10)));
    return 2;
}
