// Start-up arithmetic, script key names and the exit handler's order.
#include "app/app_hooks.h"
#include "app/exit_handler.h"
#include "app/lm_main.h"
#include "app/script.h"
#include "entry/reset_state.h"
#include "shell/codepage.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "tender/tender_file.h"
#include "test_support.h"
#include "textwin/celltext.h"
#include "textwin/keys.h"
#include "textwin/mainwdo.h"
#include "textwin/snapshot.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

TEST(Startup, FontSizesFromTheScreenWidth)
{
    // Each case gives a screen width and small-icon size in, and the height, cell width and dialog
    // size expected out. Widths of 1280 and up give -22/18/18, widths from 801 to 1279 give
    // -20/14/12, and 800 gives -15/14. At 800 the dialog size falls from 10 to 8 when the icon
    // grows from 16 to 20.
    struct {
        int width, small_icon, height, cell_width, dialog;
    } cases[] = {
        {1920, 16, -22, 18, 18}, {1280, 16, -22, 18, 18}, {1279, 16, -20, 14, 12},
        {1024, 16, -20, 14, 12}, {801, 16, -20, 14, 12},  {800, 16, -15, 14, 10},
        {800, 20, -15, 14, 8},
    };
    for (auto& c : cases) {
        int h, w, d;
        lm_font_sizes(c.width, c.small_icon, &h, &w, &d);
        EXPECT_EQ(h, c.height) << c.width;
        EXPECT_EQ(w, c.cell_width) << c.width;
        EXPECT_EQ(d, c.dialog) << c.width << " icon " << c.small_icon;
    }
}

TEST(Startup, WindowSizeIsRaisedTo800By600AndThenCentred)
{
    // Each dimension below 800 by 600 is raised to it, and the centre flag is set only when
    // something was raised. For example, 1024x500 becomes 1024x600 and is centred, while 800x600
    // stays uncentred.
    struct {
        int aw, ah, w, h, centre;
    } cases[] = {
        {1024, 768, 1024, 768, 0},
        {640, 480, 800, 600, 1},
        {800, 600, 800, 600, 0},
        {1024, 500, 1024, 600, 1},
    };
    for (auto& c : cases) {
        int w, h, centre;
        lm_window_size(c.aw, c.ah, &w, &h, &centre);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(centre, c.centre) << c.aw << "x" << c.ah;
    }
}

TEST(Startup, VersionNumberIsRoundedNotCutDown)
{
    // The version times a hundred, as an integer: 2.90 gives 290 and 2.91 gives 291.
    EXPECT_EQ(lm_version_number(2.90), 290);
    EXPECT_EQ(lm_version_number(2.91), 291);
}

TEST(ScriptKeys, Names)
{
    // Each name gives a key code and SS_ modifier flags joined with |. A lower-case letter gives
    // its upper-case character code, so "a" yields 'A'.
    struct {
        const char* name;
        int vk, shift;
    } cases[] = {
        {"Enter", 0x0D, 0},
        {"Esc", 0x1B, 0},
        {"Tab", 9, 0},
        {"Shift+Tab", 9, SS_SHIFT},
        {"F1", 0x70, 0},
        {"F11", 0x7A, 0},
        {"Shift+F8", 0x77, SS_SHIFT},
        {"Ctrl+Shift+F8", 0x77, SS_SHIFT | SS_CTRL},
        {"Alt+F9", 0x78, SS_ALT},
        {"Up", 0x26, 0},
        {"PgDn", 0x22, 0},
        {"Ins", 0x2D, 0},
        {"Del", 0x2E, 0},
        {"Backspace", 8, 0},
        {"Ctrl+Enter", 0x0D, SS_CTRL},
        {"Shift+Esc", 0x1B, SS_SHIFT},
        {"Ctrl+C", 'C', SS_CTRL},
        {"a", 'A', 0},
        {"1", '1', 0},
        {"/", 0xBF, 0},
    };
    for (auto& c : cases) {
        int vk = 0, shift = 0;
        ASSERT_TRUE(lm_script_key_name(c.name, &vk, &shift)) << c.name;
        EXPECT_EQ(vk, c.vk) << c.name;
        EXPECT_EQ(shift, c.shift) << c.name;
    }
    // Refuses a misspelt name, an unknown modifier, a function key past the range, an empty name
    // and a modifier with no key.
    for (const char* bad : {"Enterr", "Hyper+F1", "F25", "", "Ctrl+"}) {
        int vk, shift;
        EXPECT_FALSE(lm_script_key_name(bad, &vk, &shift)) << bad;
    }
}

TEST(ScriptKeys, SplitNamesAndQuotedTexts)
{
    QStringList out;
    // Items are split on spaces. A quoted text comes out with its opening quote kept and its
    // closing quote dropped, escaped inner quotes become plain quotes, and "" gives a lone quote.
    // That leading quote tells a text from a key name.
    ASSERT_TRUE(lm_script_split_keys(R"(  "12.50" Enter "say \"hi\"" Shift+Tab "")", &out));
    EXPECT_EQ(out, (QStringList{"\"12.50", "Enter", "\"say \"hi\"", "Shift+Tab", "\""}));
    // An unclosed quote makes the whole line fail.
    EXPECT_FALSE(lm_script_split_keys(R"(Enter "open)", &out));
}

// The exit handler's steps, in their order.
std::vector<std::string> steps;
// The hooks get captureless lambdas, so they record into these namespace-scope variables. The -1
// shows a reminder that never ran.
int windows_open_at_reminder = -1;

TEST(ExitHandler, RunsItsStepsInOrder)
{
    // Fresh state, so windows left by other tests do not count in wno_opn.
    lm_reset_state();
    lm_state_create();
    int main = wmainopen(WM_OWN_TITLE, 12, "", 0, 0, nullptr, 0);
    ASSERT_GT(main, 0);
    int a = wopen(2, 2, 5, 30, nullptr, W_DIALOG | W_SHOWN, 0, 0, 0, 0, 0);
    int b = wopen(3, 3, 6, 30, nullptr, W_DIALOG | W_SHOWN, 0, 0, 0, 0, 0);
    // This window is opened without W_SHOWN, yet it too must be closed before the reminder.
    int hidden = wopen(3, 3, 6, 30, nullptr, W_DIALOG, 0, 0, 0, 0, 0);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_GT(hidden, 0);
    steps.clear();
    // Saved here and restored at the end, so later tests see the real hooks.
    LmAppHooks saved = lm_app_hooks;
    lm_app_hooks.submission_reminder = [] {
        steps.push_back("reminder");
        windows_open_at_reminder = wno_opn;
    };
    lm_app_hooks.close_tender = [] { steps.push_back("close tender"); };
    lm_app_hooks.free_lists = [] {
        // Records whether the main window was still open when the lists were freed.
        steps.push_back(VcMainWdo ? "free lists" : "free lists after main closed");
    };
    static LmTenderInfo info{};
    // file_usable 1 and an open tender are the case that gets the reminder and the close step.
    info.file_usable = 1;
    LmTenderInfo* saved_tender = lm_tender;
    lm_tender = &info;
    lm_app_tender_open = 1;
    lm_exit_handler();
    EXPECT_EQ(steps, (std::vector<std::string>{"reminder", "close tender", "free lists"}));
    EXPECT_EQ(windows_open_at_reminder, 1); // only the main window was left
    EXPECT_EQ(VcMainWdo, 0);
    EXPECT_EQ(wno_opn, 0);
    EXPECT_EQ(lm_app_tender_open, 0);

    // A tender whose version check failed gets no reminder.
    steps.clear();
    info.file_usable = 0;
    lm_app_tender_open = 1;
    lm_exit_handler();
    // The first call closed the main window and nothing reopened it. The lists are therefore freed
    // without a main window, with no reminder and no close step.
    EXPECT_EQ(steps, (std::vector<std::string>{"free lists after main closed"}));
    lm_app_tender_open = 0;
    lm_tender = saved_tender;
    lm_app_hooks = saved;
    lm_reset_state();
}

// Collects the screen each time the program asks for a key.
QString floppy_screen;
bool look_and_answer()
{
    // Appends the screen as it stands, then supplies Enter to answer the prompt. Returning true
    // reports that a key was given.
    floppy_screen += lm_snapshot_text();
    lm_record_key(0x0D, 0);
    return true;
}

TEST(ExitHandler, FloppyTenderIsRemindedBeforeTheMainWindowCloses)
{
    lm_reset_state();
    std::string texts = testsupport::binary_dir() + "/bin/texts/pricora.txt";
    // Loads the catalogue so that the reminder has its texts 1745 and 1746 to show.
    lm_load_texts(texts.c_str(), lm_catalogue_to_dos_ltr);
    lm_state_create();
    int main = wmainopen(WM_OWN_TITLE, 12, "", 0, 0, nullptr, 0);
    ASSERT_GT(main, 0);
    floppy_screen.clear();
    lm_set_key_source(look_and_answer);
    // Set only around this call, and cleared with the key source right after, so later tests see
    // neither.
    lm_app_floppy = 1;
    lm_exit_handler();
    lm_app_floppy = 0;
    lm_set_key_source(nullptr);
    // The main window was still there (its status bar shows).
    EXPECT_TRUE(floppy_screen.contains("=== status:")) << floppy_screen.toStdString();
    // Window 2, above the main window, must hold texts 1745 and 1746 on consecutive lines, as the
    // cells read.
    EXPECT_TRUE(
        floppy_screen.contains("=== window 2: " + lm_cell_reading_text(lm_text(1745)).trimmed() +
                               "\n" + lm_cell_reading_text(lm_text(1746)).trimmed()))
        << floppy_screen.toStdString();
    // Even so, the handler closes the main window once the reminder has been answered.
    EXPECT_EQ(VcMainWdo, 0);
    lm_reset_state();
}

} // namespace
