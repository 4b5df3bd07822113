// The preview window in-process on a made-up engine: page 1 at once, the
// rest prepared in slices, navigation by keys, buttons and the script hook,
// the go-to-page dialog, the print button and closing.
#include "edition_fixture.h"
#include "reports/preview_window.h"
#include "reports/report_fonts.h"
#include "reports/report_preview.h"
#include "reports/report_script.h"
#include "reports/report_state.h"
#include "shell/codepage.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "textwin/keys.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// The made-up engine: `total` pages, `per_slice` more each slice.
struct FakeEngine {
    // Pages in the whole report; the tests set it before running the preview.
    int total = 20;
    int per_slice = 1;
    // Pages prepared so far; never exceeds total.
    int prepared = 0;
    // Calls to prepare_more: with per_slice 1 and total 50 the report completes on the 50th call.
    int slices = 0;
    int prints = 0;
    int prints_complete = 0;       // prints that came with every page prepared
    // 0 refuses the close and keeps the window; the default 1 lets it close.
    std::deque<int> close_answers; // what close_requested answers in turn (then 1)
    int close_asks = 0;
    // Each page number handed to the preview, in order, to check which pages were drawn and how
    // often.
    std::vector<int> pages_given;
};
// Global because the source callbacks are plain function pointers with no context; SetUp resets it
// before each test.
FakeEngine engine;

int fake_prepare()
{
    ++engine.slices;
    // Capped at total: with total 5 and per_slice 2, calls give 2, 4, 5.
    engine.prepared = std::min(engine.total, engine.prepared + engine.per_slice);
    // Returns 1 on the call that completes the report, 0 before it.
    return engine.prepared >= engine.total;
}
int fake_count()
{
    return engine.prepared;
}
int fake_complete()
{
    return engine.prepared >= engine.total;
}
// Each page carries one text, "Page N", at the top left.
int fake_page(int number, LmReportPage* out)
{
    // Pages not yet prepared, or out of range, return -1 and are not recorded.
    if (number < 1 || number > engine.prepared)
        return -1;
    engine.pages_given.push_back(number);
    *out = LmReportPage();
    out->number = number;
    std::string text = "Page " + std::to_string(number);
    // One text op whose text is the whole pool (offset 0, length of "Page N"), in a 300 by 40 box
    // at (20, 20); the zoom test looks for ink in that box.
    LmReportOp op;
    op.kind = LM_OP_TEXT;
    op.font = 0;
    op.x = 20;
    op.y = 20;
    op.w = 300;
    op.h = 40;
    op.text = 0;
    op.len = static_cast<int>(text.size());
    out->pool = text;
    out->ops.push_back(op);
    return 0;
}
void fake_print()
{
    ++engine.prints;
    // Counts prints made once every page was prepared, so a test can tell that printing waited.
    if (fake_complete())
        ++engine.prints_complete;
}
int fake_close()
{
    ++engine.close_asks;
    // After the queued answers run out every close is allowed.
    if (engine.close_answers.empty())
        return 1;
    int a = engine.close_answers.front();
    engine.close_answers.pop_front();
    return a;
}

// preview_only reaches the preview; run(1) is the case with no printer.
LmPreviewSource fake_source(int preview_only = 0)
{
    LmPreviewSource s;
    s.preview_only = preview_only;
    s.prepare_more = fake_prepare;
    s.page_count = fake_count;
    s.complete = fake_complete;
    s.page = fake_page;
    s.print = fake_print;
    s.close_requested = fake_close;
    return s;
}

// What the user does while the preview waits: each step returns true when
// it did something (a key, a click, a check), false to let the preview run
// on (its slices) and be asked again.
std::deque<std::function<bool()>> steps;
int ran_out = 0;

// Installed as the key source: steps run in order, and one returning false stays at the front to
// be tried again after the preview's next slice.
bool typist()
{
    // Closes the preview and counts it, so TearDown reports the missing steps.
    if (steps.empty()) {
        // A test that forgot to close: end the preview rather than hang.
        ++ran_out;
        lm_preview_close();
        return true;
    }
    // Copied out before the call, so a step that changes the deque does not leave a dangling
    // reference.
    std::function<bool()> step = steps.front();
    if (!step())
        return false;
    steps.pop_front();
    return true;
}

std::function<bool()> key(int vk, int shift = 0)
{
    return [vk, shift] {
        // Records the key as if typed, with the given shift state.
        lm_record_key(vk, shift, 0);
        return true;
    };
}
std::function<bool()> check(std::function<void()> f)
{
    return [f] {
        f();
        return true;
    };
}
std::function<bool()> until_complete()
{
    // Keeps returning false, letting the preview prepare slices, until the report is complete.
    return [] { return fake_complete() != 0; };
}
std::function<bool()> click(int which)
{
    return [which] {
        lm_preview_window()->button(which)->click();
        return true;
    };
}

// Virtual-key codes for the keys the preview handles.
enum : int { VK_ESC = 0x1B, VK_ENTER = 0x0D, VK_PGUP = 0x21, VK_PGDN = 0x22 };
enum : int { VK_END = 0x23, VK_HOME = 0x24, VK_BACK = 0x08 };

int shown()
{
    return lm_preview_window()->current_page();
}

// Finds the go-to-page dialog among the visible top-level windows by its object name; nullptr once
// it has closed.
QDialog* goto_dialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmInputQuery" && w->isVisible())
            return qobject_cast<QDialog*>(w);
    return nullptr;
}

// The script hook's answers in turn; LM_PREVIEW_NONE lets keys decide.
std::deque<std::pair<int, int>> hook_answers;
int hook_asks = 0;
// Sets *number only when an answer is queued; otherwise it returns LM_PREVIEW_NONE and the keys
// decide.
int hook(int* number)
{
    ++hook_asks;
    if (hook_answers.empty())
        return LM_PREVIEW_NONE;
    auto [action, n] = hook_answers.front();
    hook_answers.pop_front();
    *number = n;
    return action;
}

class Preview : public testsupport::EnglishEdition
{
  protected:
    // Resets every global the callbacks and hooks share, creates the report fonts and routes key
    // reading to typist.
    void SetUp() override
    {
        testsupport::EnglishEdition::SetUp();
        engine = FakeEngine();
        steps.clear();
        hook_answers.clear();
        hook_asks = 0;
        ran_out = 0;
        lm_report = LmReportRun();
        lm_report_script = LmReportScriptHooks();
        ASSERT_EQ(lm_report_fonts_create(), 0);
        lm_set_key_source(typist);
    }
    void TearDown() override
    {
        lm_set_key_source(nullptr);
        lm_report_script = LmReportScriptHooks();
        lm_report_fonts_destroy();
        // Steps running out means the test never closed the preview itself.
        EXPECT_EQ(ran_out, 0) << "the steps ran out before the preview closed";
        EXPECT_FALSE(lm_preview_open());
        testsupport::EnglishEdition::TearDown();
    }
    void run(int preview_only = 0)
    {
        LmPreviewSource s = fake_source(preview_only);
        // lm_preview_run returns only once the preview has closed, which the checks after run()
        // rely on.
        lm_preview_run(s);
    }
};

TEST_F(Preview, ShowsPageOneAtOnceAndPreparesTheRestWhileTheUserReads)
{
    engine.total = 50;
    int at_show = -1;
    // The first step runs as soon as page 1 is shown, before the report is complete, with Print
    // greyed out.
    steps = {check([&] {
                 at_show = engine.prepared;
                 EXPECT_EQ(shown(), 1);
                 EXPECT_FALSE(lm_preview_window()->button(LM_PV_PRINT)->isEnabled());
                 EXPECT_EQ(lm_preview_window()->zoom(), LM_ZOOM_WIDTH);
             }),
             until_complete(), check([] {
                 EXPECT_EQ(shown(), 1);
                 EXPECT_EQ(lm_preview_window()->counter_text(), "Page 1 of 50");
                 EXPECT_TRUE(lm_preview_window()->button(LM_PV_PRINT)->isEnabled());
             }),
             key(VK_ESC)};
    run();
    // At least one slice came before page 1 and fewer than 50, so the window did not wait for the
    // whole report.
    EXPECT_GE(at_show, 1);
    EXPECT_LT(at_show, 50); // the window did not wait for the whole report
    // Exactly 50 calls for 50 pages at one per slice: no slice is asked for once the report is
    // complete.
    EXPECT_EQ(engine.slices, 50);
    EXPECT_EQ(engine.close_asks, 1);
    // Only shown pages were asked for, each once per showing.
    EXPECT_EQ(engine.pages_given, (std::vector<int>{1}));
}

TEST_F(Preview, KeysAndButtonsMoveThroughThePages)
{
    engine.total = 5;
    struct Case {
        std::function<bool()> act;
        int page;
        const char* what;
    };
    std::vector<Case> cases = {
        {key(VK_PGDN), 2, "PgDn"},
        {key(VK_END), 5, "End"},
        {key(VK_PGDN), 5, "PgDn on the last page"},
        {key(VK_PGUP), 4, "PgUp"},
        {key(VK_HOME), 1, "Home"},
        {key(VK_PGUP), 1, "PgUp on the first page"},
        {click(LM_PV_NEXT), 2, "next button"},
        {click(LM_PV_LAST), 5, "last button"},
        {click(LM_PV_PREV), 4, "previous button"},
        {click(LM_PV_FIRST), 1, "first button"},
        {key('A'), 1, "a key of no meaning"},
    };
    // The report is completed first so that every counter check reads "of 5".
    steps = {until_complete()};
    // Each case adds its action, then a check of the page and counter; PgDn on the last page and
    // PgUp on the first leave it where it is.
    for (const Case& c : cases) {
        steps.push_back(c.act);
        std::string what = c.what;
        int want = c.page;
        steps.push_back(check([what, want] {
            EXPECT_EQ(shown(), want) << what;
            EXPECT_EQ(lm_preview_window()->counter_text(), QString("Page %1 of 5").arg(want))
                << what;
        }));
    }
    steps.push_back(key(VK_ESC));
    run();
}

TEST_F(Preview, LastPreparesTheWholeReportFirst)
{
    engine.total = 40;
    // No until_complete step: End itself makes the whole report be prepared before it shows page
    // 40, so Print is enabled by then.
    steps = {key(VK_END), check([] {
                 EXPECT_TRUE(fake_complete());
                 EXPECT_EQ(shown(), 40);
                 EXPECT_TRUE(lm_preview_window()->button(LM_PV_PRINT)->isEnabled());
             }),
             key(VK_ESC)};
    run();
}

TEST_F(Preview, GoToPageDialogAnsweredByKeys)
{
    engine.total = 20;
    struct Case {
        std::vector<int> keys; // typed into the field, then Enter (or Esc)
        int page;
        const char* what;
    };
    // Each case starts on page 1, so an expected page of 1 also covers a refused or cancelled
    // answer. The typed digits replace the proposed text, which is why '1', '5' gives 15 and
    // backspace empties the field. The field takes at most four digits, so "12345" becomes 1234,
    // out of range.
    std::vector<Case> cases = {
        {{'1', '5', VK_ENTER}, 15, "a page in range"},
        {{'2', '0', VK_ENTER}, 20, "the last page"},
        {{'2', '1', VK_ENTER}, 1, "one beyond the last page"},
        {{'0', VK_ENTER}, 1, "page 0"},
        {{'7', VK_ENTER}, 7, "one digit"},
        {{VK_BACK, VK_ENTER}, 1, "an empty field (not a number)"},
        {{'1', '2', '3', '4', '5', VK_ENTER}, 1, "a fifth digit is refused: 1234 is out of range"},
        {{'3', VK_ESC}, 1, "cancelled: the page stays"},
        {{VK_ENTER}, 1, "the proposed page (the current one)"},
    };
    steps = {until_complete()};
    for (const Case& c : cases) {
        steps.push_back(click(LM_PV_GOTO));
        std::string what = c.what;
        steps.push_back(check([what] {
            QDialog* d = goto_dialog();
            ASSERT_NE(d, nullptr) << what;
            EXPECT_EQ(d->windowTitle(), "Go to page (1-20)");
            EXPECT_EQ(d->findChild<QLabel*>()->text(), "Page number:");
            // The field is filled with the current page number when it opens.
            EXPECT_EQ(d->findChild<QLineEdit*>("MaskEdit1")->text(), QString::number(shown()));
        }));
        for (int k : c.keys)
            steps.push_back(key(k));
        int want = c.page;
        steps.push_back(check([what, want] {
            EXPECT_EQ(goto_dialog(), nullptr) << what;
            EXPECT_EQ(shown(), want) << what;
        }));
        // Back to page 1 so that each case starts alike.
        steps.push_back(key(VK_HOME));
    }
    steps.push_back(key(VK_ESC));
    run();
}

TEST_F(Preview, AReportOfNoPageShowsAnEmptyWindowThatStillCloses)
{
    // With no pages the navigation keys change nothing, no page image is made and the page is
    // never fetched.
    engine.total = 0;
    steps = {until_complete(),
             key(VK_PGDN),
             key(VK_END),
             key(VK_HOME),
             check([] {
                 EXPECT_EQ(shown(), 0);
                 EXPECT_TRUE(lm_preview_window()->page_image().isNull());
                 EXPECT_EQ(lm_preview_window()->counter_text(), "Page 0 of 0");
             }),
             key(VK_ESC)};
    run();
    EXPECT_TRUE(engine.pages_given.empty());
}

TEST_F(Preview, PrintButtonWaitsForTheWholeReport)
{
    engine.total = 30;
    steps = {check([] {
                 QToolButton* print = lm_preview_window()->button(LM_PV_PRINT);
                 EXPECT_TRUE(print->isVisible());
                 EXPECT_FALSE(print->isEnabled());
                 // A click on the greyed button must not print; the check after completion counts
                 // one print only.
                 print->click(); // greyed: nothing happens
             }),
             until_complete(), click(LM_PV_PRINT), check([] {
                 EXPECT_EQ(engine.prints, 1);
                 EXPECT_EQ(engine.prints_complete, 1);
             }),
             key(VK_ESC)};
    run();
    EXPECT_EQ(engine.prints, 1);
}

TEST_F(Preview, NoPrinterHidesThePrintButton)
{
    engine.total = 3;
    steps = {until_complete(), check([] {
                 QToolButton* print = lm_preview_window()->button(LM_PV_PRINT);
                 EXPECT_FALSE(print->isVisible());
                 EXPECT_FALSE(print->isEnabled());
                 EXPECT_TRUE(lm_preview_window()->button(LM_PV_NEXT)->isVisible());
             }),
             key(VK_ESC)};
    // run(1) hides Print and keeps it disabled, while the navigation buttons stay.
    run(1);
    EXPECT_EQ(engine.prints, 0);
}

TEST_F(Preview, ClosingAsksTheEngineEachTime)
{
    engine.total = 3;
    // Esc and the title bar close are refused by the two queued zeros, and the window stays; the
    // Close button then gets the default 1 and the preview ends after three asks.
    engine.close_answers = {0, 0};
    steps = {key(VK_ESC), check([] {
                 EXPECT_EQ(engine.close_asks, 1);
                 EXPECT_TRUE(lm_preview_window()->isVisible());
             }),
             check([] { lm_preview_window()->close(); }), // the title bar's close
             check([] {
                 EXPECT_EQ(engine.close_asks, 2);
                 EXPECT_TRUE(lm_preview_window()->isVisible());
             }),
             click(LM_PV_CLOSE)};
    run();
    EXPECT_EQ(engine.close_asks, 3);
}

TEST_F(Preview, ScriptHookActsAsClicksWould)
{
    engine.total = 12;
    lm_report_script.preview_action = hook;
    struct Case {
        int action, number, page;
        const char* what;
    };
    // Page 9 is past the slices prepared so far, so the preview must prepare up to it. Page 13 is
    // past the report's 12 pages and expects page 1.
    std::vector<Case> cases = {
        {LM_PREVIEW_NEXT, 0, 2, "next"},  {LM_PREVIEW_PAGE, 9, 9, "page beyond the prepared ones"},
        {LM_PREVIEW_PREV, 0, 8, "prev"},  {LM_PREVIEW_PAGE, 13, 1, "page beyond the report"},
        {LM_PREVIEW_LAST, 0, 12, "last"}, {LM_PREVIEW_FIRST, 0, 1, "first"},
    };
    int checks = 0;
    // The hook is asked after page 1 is shown and after every action; the
    // checks run from the key reader when the hook has no answer.
    for (const Case& c : cases) {
        hook_answers.push_back({c.action, c.number});
    }
    // The NONE answer ends the hook's actions, so the key reader runs the checks.
    hook_answers.push_back({LM_PREVIEW_NONE, 0});
    steps = {check([&] {
                 ++checks;
                 EXPECT_EQ(shown(), 1);
                 // LAST has made the whole report be prepared by then.
                 EXPECT_TRUE(fake_complete());
                 // One page fetch per action plus the first showing of page 1.
                 EXPECT_EQ(engine.pages_given.size(), cases.size() + 1);
             }),
             check([] {
                 // Print and then close are queued for the hook's next questions, which come after
                 // key 'A' gives the preview a turn.
                 hook_answers = {{LM_PREVIEW_PRINT, 0}, {LM_PREVIEW_CLOSE, 0}};
             }),
             key('A')};
    run();
    EXPECT_EQ(checks, 1);
    std::vector<int> want = {1};
    for (const Case& c : cases)
        want.push_back(c.page);
    EXPECT_EQ(engine.pages_given, want);
    EXPECT_EQ(engine.prints, 1);
    // The hook's close asks the engine once, which allows it by default.
    EXPECT_EQ(engine.close_asks, 1);
}

TEST_F(Preview, ScriptPrintWaitsForTheWholeReport)
{
    engine.total = 25;
    lm_report_script.preview_action = hook;
    // No steps: the hook prints right after page 1, before the report is complete, and then
    // closes, so the key reader is never asked and ran_out stays 0.
    hook_answers = {{LM_PREVIEW_PRINT, 0}, {LM_PREVIEW_CLOSE, 0}};
    run();
    EXPECT_EQ(engine.prints, 1);
    EXPECT_EQ(engine.prints_complete, 1);
}

// Dark pixels of the image inside r.
int ink(const QImage& image, QRect r)
{
    int n = 0;
    // Clipped to the image so that rectangles reaching past its edge, such as the one below the
    // text, read only real pixels.
    r = r.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++n;
    return n;
}

TEST_F(Preview, ThePageShowsItsPaintedTextAtEveryZoom)
{
    engine.total = 2;
    const LmReportPaper& paper = lm_report.paper;
    steps = {until_complete()};
    for (int zoom : {LM_ZOOM_100, LM_ZOOM_FIT, LM_ZOOM_WIDTH}) {
        steps.push_back(click(zoom == LM_ZOOM_100   ? LM_PV_ZOOM_100
                              : zoom == LM_ZOOM_FIT ? LM_PV_ZOOM_FIT
                                                    : LM_PV_ZOOM_WIDTH));
        steps.push_back(check([zoom, &paper] {
            const QImage& image = lm_preview_window()->page_image();
            ASSERT_FALSE(image.isNull());
            // The scale from paper to image: 1 at 100% zoom, where the image is as wide as the
            // paper.
            double s = static_cast<double>(image.width()) / paper.width;
            if (zoom == LM_ZOOM_100) {
                EXPECT_EQ(image.width(), paper.width);
            }
            // The text's box (inside the margins) has ink, the rest of the
            // page none.
            QRect text(static_cast<int>((paper.left + 20) * s),
                       static_cast<int>((paper.top + 20) * s), static_cast<int>(300 * s),
                       static_cast<int>(40 * s));
            EXPECT_GT(ink(image, text), 0) << "zoom " << zoom;
            // From two pixels below the text box to the bottom: any ink there would be text out of
            // place.
            QRect below(0, text.bottom() + 2, image.width(), image.height());
            EXPECT_EQ(ink(image, below), 0) << "zoom " << zoom;
            EXPECT_EQ(ink(image, QRect(0, 0, image.width(), text.top() - 1)), 0);
        }));
    }
    // A page of a different number paints a different text.
    steps.push_back(check([] {
        QImage one = lm_preview_window()->page_image();
        // Page 2 carries "Page 2", so its image must differ from page 1's.
        lm_preview_window()->show_page(2);
        EXPECT_NE(one, lm_preview_window()->page_image());
    }));
    steps.push_back(key(VK_ESC));
    run();
}

TEST_F(Preview, PageWidthAndWholePageFollowTheWindowsSize)
{
    engine.total = 2;
    int wide = 0;
    steps = {until_complete(),
             check([&] {
                 LmPreviewWindow* w = lm_preview_window();
                 wide = w->page_image().width();
                 w->showNormal();
                 // The page image is measured at the larger window first, then the window is
                 // resized.
                 w->resize(500, 400);
             }),
             [] { return lm_preview_window()->width() == 500; },
             check([&] {
                 LmPreviewWindow* w = lm_preview_window();
                 const int now = w->page_image().width();
                 // At page-width zoom the image follows the narrower window: within the viewport's
                 // width and more than half of it.
                 EXPECT_LT(now, wide);
                 // The page's width fits: no scrolling sideways.
                 auto* area = w->findChild<QScrollArea*>();
                 ASSERT_NE(area, nullptr);
                 EXPECT_LE(now, area->viewport()->width());
                 EXPECT_GT(now, area->viewport()->width() / 2);
                 w->button(LM_PV_ZOOM_FIT)->click();
             }),
             check([] {
                 LmPreviewWindow* w = lm_preview_window();
                 auto* area = w->findChild<QScrollArea*>();
                 // Whole-page zoom fits the page's height into the viewport.
                 EXPECT_LE(w->page_image().height(), area->viewport()->height());
             }),
             key(VK_ESC)};
    run();
}

TEST_F(Preview, HebrewEditionLaysOutRightToLeft)
{
    // Edition 0 with its text catalogue loaded through the right-to-left conversion turns on the
    // BiDi mode that the checks below depend on.
    lm_set_edition(0);
    std::string path = testsupport::binary_dir() + "/bin/texts/pricorah.txt";
    ASSERT_EQ(lm_load_texts(path.c_str(), lm_catalogue_to_dos_rtl), 0);
    ASSERT_EQ(LmBiDiMode, 1);
    engine.total = 5;
    steps = {until_complete(),
             check([] {
                 LmPreviewWindow* w = lm_preview_window();
                 EXPECT_EQ(w->layoutDirection(), Qt::RightToLeft);
                 // The row starts at the right: zoom buttons right, close left.
                 EXPECT_GT(w->button(LM_PV_ZOOM_FIT)->x(), w->button(LM_PV_CLOSE)->x());
                 EXPECT_GT(w->button(LM_PV_FIRST)->x(), w->button(LM_PV_LAST)->x());
                 EXPECT_EQ(w->button(LM_PV_FIRST)->toolTip(), QString::fromUtf8("עמוד ראשון"));
                 EXPECT_EQ(w->button(LM_PV_CLOSE)->text(), QString::fromUtf8("סגירה"));
                 EXPECT_EQ(w->counter_text(), QString::fromUtf8("עמוד 1 מתוך 5"));
             }),
             click(LM_PV_GOTO),
             check([] {
                 QDialog* d = goto_dialog();
                 ASSERT_NE(d, nullptr);
                 EXPECT_EQ(d->layoutDirection(), Qt::RightToLeft);
                 EXPECT_EQ(d->windowTitle(), QString::fromUtf8("מעבר לעמוד (1-5)"));
             }),
             key('4'),
             key(VK_ENTER),
             check([] { EXPECT_EQ(shown(), 4); }),
             key(VK_ESC)};
    run();
}

} // namespace
