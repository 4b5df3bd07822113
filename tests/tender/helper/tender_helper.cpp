// Helper program of the tender tests: works on a tender until it is killed,
// acknowledging each finished step on standard output.
//   recompute TENDER SEED: changes a level discount, then recomputes every
//                          total ("marked", then "done" after each commit);
//   prices TENDER SEED:    writes item prices ("INDEX VERSION" after each).
#include "shell/state.h"
#include "store/record_store.h"
#include "tender/discounts.h"
#include "tender/tender_file.h"
#include "tender/tender_records.h"
#include "tender/totals.h"

#include "../kill_prices.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

void say(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// Paths of every record of one kind, in key order.
std::vector<LmTenderKey> keys_of(int kind)
{
    std::vector<LmTenderKey> out;
    unsigned char target[LM_TENDER_KEY_LEN];
    lm_make_key(target, kind, 0, nullptr);
    for (int rc = lm_first_in_set(target, 2); rc == 0; rc = lm_next_in_set()) {
        LmTenderKey k;
        lm_key_get(reinterpret_cast<const unsigned char*>(lm_curr_desc->fixed_buf), &k);
        out.push_back(k);
    }
    return out;
}

int recompute(unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<LmTenderKey> sections = keys_of('R');
    if (sections.empty())
        return 3;
    say("ready\n");
    for (;;) {
        const LmTenderKey& k = sections[rng() % sections.size()];
        if (lm_level_discount_set(2, k.n, static_cast<double>(rng() % 2000) / 100 - 5) != 0)
            return 5;
        say("marked\n");
        if (lm_totals_recompute_all() != 0)
            return 5;
        say("done\n");
    }
}

int prices()
{
    std::vector<LmTenderKey> items = keys_of(LM_KIND_ITEM);
    std::vector<int> version(items.size(), 0);
    say("ready\n");
    for (unsigned step = 0;; ++step) {
        const std::size_t i = (step * 7919u) % items.size();
        const int v = version[i] + 1;
        if (lm_item_set_price(items[i].n, killprice::price(static_cast<int>(i), v)) != 0)
            return 5;
        version[i] = v;
        std::printf("%zu %d\n", i, v);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: tender_helper recompute|prices TENDER SEED\n");
        return 2;
    }
    lm_state_create();
    lm_open_tender(argv[2]);
    const std::string mode = argv[1];
    if (mode == "recompute")
        return recompute(static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)));
    if (mode == "prices")
        return prices();
    return 2;
}
