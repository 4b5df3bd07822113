// Key conversion to index form and the key steps that read no record.
#include "store_fixture.h"

#include <algorithm>
#include <cstring>

using namespace storetest;

TEST(StoreKeys, TransformFlipsSignAndStoresBigEndian)
{
    struct Case {
        short number;
        unsigned char hi, lo;
    };
    const Case cases[] = {
        {0, 0x80, 0x00},   {1, 0x80, 0x01},     {-1, 0x7F, 0xFF},     {255, 0x80, 0xFF},
        {256, 0x81, 0x00}, {32767, 0xFF, 0xFF}, {-32768, 0x00, 0x00}, {-256, 0x7F, 0x00},
    };
    for (const Case& c : cases) {
        Bytes k = make_record('S', 7, {c.number, 0, 0, 0, 0, c.number}, 14);
        lm_key_transform(-1, k.data());
        SCOPED_TRACE(c.number);
        EXPECT_EQ(k[0], 'S');
        EXPECT_EQ(k[1], 7);
        EXPECT_EQ(k[2], c.hi);
        EXPECT_EQ(k[3], c.lo);
        EXPECT_EQ(k[12], c.hi);
        EXPECT_EQ(k[13], c.lo);
        EXPECT_EQ(k[4], 0x80); // zero numbers become 0x8000
    }
}

TEST(StoreKeys, TransformLeavesIsamErrAlone)
{
    isam_err = 101;
    Bytes k = make_record('A', 0, {}, 14);
    EXPECT_EQ(lm_key_transform(-1, k.data()), 0);
    EXPECT_EQ(isam_err, 101);
}

TEST(StoreKeys, ByteOrderOfIndexFormIsKeyOrder)
{
    // kind, then sub-code, then N0..N5 as signed numbers
    const std::vector<std::vector<short>> numbers = {
        {-32768},    {-300},
        {-1},        {0, -1},
        {0},         {0, 1},
        {1, -32768}, {1, 0, 0, 0, 0, -1},
        {1},         {1, 0, 0, 0, 0, 1},
        {255},       {256},
        {32767},
    };
    std::vector<Bytes> keys;
    for (unsigned char kind : {'A', 'S'})
        for (unsigned char sub : {0, 1})
            for (const auto& n : numbers)
                keys.push_back(make_key(kind, sub, n));
    // built in ascending order already: plain byte comparison must agree
    for (std::size_t i = 1; i < keys.size(); ++i)
        EXPECT_LT(std::memcmp(keys[i - 1].data(), keys[i].data(), 14), 0) << "at " << i;
}

class StoreKeySteps : public StoreTest
{
};

TEST_F(StoreKeySteps, KeyAfterAndBeforeStepThroughTheIndexWithoutReading)
{
    create_with({make_record('S', 0, {-1}, 60), make_record('S', 0, {0}, 60),
                 make_record('S', 0, {1}, 60), make_record('T', 0, {}, 60)});
    // position on the second record; key steps must not move it
    Bytes k0 = make_key('S', 0, {0});
    ASSERT_EQ(lm_get_equal(k0.data()), 0);
    desc.var_len = 12345;

    Bytes probe = make_key('S', 0, {-1});
    Bytes found(14);
    EXPECT_EQ(lm_key_after(desc.key_no, probe.data(), found.data()), 0);
    EXPECT_EQ(found, k0);
    EXPECT_EQ(lm_key_before(desc.key_no, probe.data(), found.data()), LM_ERR_NOT_FOUND);
    EXPECT_EQ(isam_err, LM_ERR_NOT_FOUND);

    // without `found` the target itself advances
    Bytes walk = make_key('S', 0, {-1});
    EXPECT_EQ(lm_key_after(desc.key_no, walk.data()), 0);
    EXPECT_EQ(lm_key_after(desc.key_no, walk.data()), 0);
    EXPECT_EQ(walk, make_key('S', 0, {1}));
    EXPECT_EQ(lm_key_after(desc.key_no, walk.data()), 0);
    EXPECT_EQ(walk, make_key('T', 0, {}));
    EXPECT_EQ(lm_key_after(desc.key_no, walk.data()), LM_ERR_NOT_FOUND);
    EXPECT_EQ(lm_key_before(desc.key_no, walk.data()), 0);
    EXPECT_EQ(walk, make_key('S', 0, {1}));

    // a key that is not in the index still finds its neighbours
    Bytes gap = make_key('S', 0, {0, 5});
    EXPECT_EQ(lm_key_after(desc.key_no, gap.data(), found.data()), 0);
    EXPECT_EQ(found, make_key('S', 0, {1}));

    EXPECT_EQ(desc.var_len, 12345); // nothing was read
    EXPECT_EQ(lm_next_in_set(), 0); // the position stayed on N0 = 0
    EXPECT_EQ(std::memcmp(fixed, make_record('S', 0, {1}, 14).data(), 14), 0);

    EXPECT_EQ(lm_key_after(desc.key_no + 2, probe.data(), found.data()), LM_ERR_NOT_OPEN);
}
