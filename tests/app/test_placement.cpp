// Where the main window goes: maximised on a work area of at least
// 800 x 600, centred at 800 x 600 on a smaller one, centred at the size the
// user left it when that was smaller than the area.
#include "app/lm_main.h"

#include <gtest/gtest.h>

namespace
{

TEST(Placement, MaximisedCentredOrAsTheUserLeftIt)
{
    const struct {
        const char* name;
        int ax, ay, aw, ah, savedW, savedH;
        LmPlacement want;
    } cases[] = {
        {"full area, nothing saved", 0, 0, 1024, 768, 0, 0, {0, 0, 1024, 768, true}},
        {"area below a panel", 0, 30, 1280, 994, 0, 0, {0, 30, 1280, 994, true}},
        {"exactly 800 x 600", 0, 0, 800, 600, 0, 0, {0, 0, 800, 600, true}},
        {"smaller area: 800 x 600 centred", 0, 0, 700, 500, 0, 0, {-50, -50, 800, 600, false}},
        {"one side smaller", 10, 0, 1024, 560, 0, 0, {10, -20, 1024, 600, false}},
        {"left smaller by the user", 0, 0, 1280, 1024, 1000, 700, {140, 162, 1000, 700, false}},
        {"saved as large as the area", 0, 0, 1280, 1024, 1280, 1024, {0, 0, 1280, 1024, true}},
        {"saved larger than the area", 0, 0, 1024, 768, 1280, 1024, {0, 0, 1024, 768, true}},
        {"saved too small to be a size", 0, 0, 1024, 768, 640, 480, {0, 0, 1024, 768, true}},
        {"saved wider than the area", 0, 0, 1280, 800, 1300, 700, {0, 50, 1280, 700, false}},
        {"saved narrower only", 0, 0, 1280, 800, 1000, 800, {140, 0, 1000, 800, false}},
        {"smaller area ignores the saved size",
         0,
         0,
         700,
         500,
         900,
         700,
         {-50, -50, 800, 600, false}},
    };
    for (const auto& c : cases) {
        LmPlacement p = lm_main_placement(c.ax, c.ay, c.aw, c.ah, c.savedW, c.savedH);
        EXPECT_EQ(p.left, c.want.left) << c.name;
        EXPECT_EQ(p.top, c.want.top) << c.name;
        EXPECT_EQ(p.width, c.want.width) << c.name;
        EXPECT_EQ(p.height, c.want.height) << c.name;
        EXPECT_EQ(p.maximised, c.want.maximised) << c.name;
    }
}

} // namespace
