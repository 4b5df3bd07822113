// Command 4: the bidder's details, the bid computation, the confirmation and
// the submission; or the release of a submitted bid.
#include "entry/getfield.h"
#include "entry/readgets.h"
#include "shell/exit.h"
#include "shell/fatal.h"
#include "shell/state.h"
#include "shell/text_format.h"
#include "shell/texts.h"
#include "tender/screens/screens.h"
#include "tender/screens/submission_screens.h"
#include "tender/submission.h"
#include "tender/tender_file.h"
#include "tender/tender_ui.h"
#include "textwin/buttons.h"
#include "textwin/cells.h"
#include "textwin/keys.h"
#include "textwin/statusbar.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QByteArray>
#include <QLabel>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

enum : int { KEY_CONFIRM = '9' };

TWdoForm* main_form()
{
    return VcMainWdo && wisopen(VcMainWdo) ? winfo[VcMainWdo].form : nullptr;
}

int open_window(int top, int left, int bottom, int right, const char* title)
{
    return cbwopen(top, left, bottom, right, title, W_DIALOG | W_BORDER, 0, 0, 2, 0);
}

// The two windows one above the other, centred, in the free height of the
// main window (between the panels along its top and those along its
// bottom), with equal gaps.
void place_pair(int first, int second)
{
    TWdoForm* m = main_form();
    TWdoForm* a = winfo[first].form;
    TWdoForm* b = winfo[second].form;
    if (!m || !a || !b)
        return;
    int top = 0, bottom = m->height();
    for (QWidget* w : m->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->isVisible() || w == static_cast<QWidget*>(m->Wallpaper) || w->isWindow())
            continue;
        const QRect g = w->geometry();
        if (g.bottom() < m->height() / 3)
            top = std::max(top, g.bottom() + 1);
        else if (g.top() > m->height() * 2 / 3)
            bottom = std::min(bottom, g.top());
    }
    // Heights and widths with the frames the window manager adds.
    const QPoint o = m->mapToGlobal(QPoint(0, 0));
    const QSize fa = a->frameGeometry().size(), fb = b->frameGeometry().size();
    const int gap = std::max(0, (bottom - top - fa.height() - fb.height()) / 3);
    a->move(o.x() + (m->width() - fa.width()) / 2, o.y() + top + gap);
    b->move(o.x() + (m->width() - fb.width()) / 2, o.y() + top + 2 * gap + fa.height());
}

// The buttons of a question answered by "9" (the action of that key, 28
// submit or 30 release) or Esc.
void confirm_button(int wno, int action)
{
    const int actions[] = {action, 3};
    wbuttonsa(wno, 1, actions, 2);
}

// Keys until Esc or "9"; true for "9".
bool read_confirmation()
{
    for (;;) {
        int key = getone();
        if (key == K_ESC)
            return false;
        if (key == KEY_CONFIRM)
            return true;
    }
}

void say(int wno, int row, const std::string& text, int mode = AT_CENTRE)
{
    wselect(wno);
    atpush(mode);
    atsay(row, 0, text.c_str());
    atpop();
}

std::string formatted(int text, int value)
{
    char out[256];
    lm_format_text(out, sizeof out, lm_text(text), {value});
    return out;
}

// Reads the status; what it cannot read ends the program.
void read_status(LmBidStatus* st)
{
    int rc = lm_bid_read_status(st);
    if (rc == LM_TENDER_NO_SETTINGS)
        lm_fatal(lm_place("zpt0", 1228), 3, 0);
    if (rc == LM_TENDER_READ_FAILED)
        lm_tender_error("zpt0", 1228, 3);
}

// ---- bidder details ------------------------------------------------------------

int required(char* buf, GetTable*)
{
    if (!isblank(buf))
        return 0;
    bell();
    return 1;
}

// The cell column just past the texts written in the window (the right-to-left
// edition: the column where the first of them starts).
int label_edge(TWdoForm* f, const TLabelSay* const* labels, int count)
{
    const float cw = f->CharWidth > 0 ? f->CharWidth : 8;
    int edge = LmBiDiMode ? 999 : 0;
    for (int i = 0; i < count; ++i) {
        if (!labels[i])
            continue;
        if (LmBiDiMode)
            edge = std::min(edge, static_cast<int>((labels[i]->x() - f->LabelLeft) / cw));
        else
            edge = std::max(edge, static_cast<int>(std::ceil(
                                      (labels[i]->x() + labels[i]->width() - f->LabelLeft) / cw)));
    }
    return edge;
}

// The details window; false when Esc cancelled it.
bool read_details(int number, const LmBidStatus& st, LmBidder* who)
{
    QByteArray help = lm_status_help(lm_text(1779));
    int wno = open_window(9, 30, 19, 77, nullptr);
    static const int actions[] = {22, 3};
    wbuttonsa(wno, 1, actions, 2);
    wcentrev(wno);
    wcentreh(wno);
    wselect(wno);
    TWdoForm* f = winfo[wno].form;

    say(wno, 0, std::string(46, '\xCD'));
    char tender[16], sub[16];
    std::snprintf(tender, sizeof tender, "%03d", lm_tender ? lm_tender->tender_number : 0);
    std::snprintf(sub, sizeof sub, "%d", number);
    say(wno, 1, lm_line_join({lm_text(1780), tender, lm_text(1781), sub}));
    atpush(AT_LEFT);
    const TLabelSay* labels[3] = {atsay(3, 30, lm_text(1783)), atsay(5, 30, lm_text(1784)),
                                  atsay(7, 30, lm_text(1785))};
    atpop();
    const int edge = label_edge(f, labels, 3);

    // A bid released for a change is submitted again by the same bidder.
    LmBidder prev;
    lm_bid_last_bidder(&st, &prev);
    // The editors work on values as long as their pictures; the right-to-left
    // field holds its text at the right end.
    char name[26], identity[11], third[9];
    std::snprintf(name, sizeof name, LmBiDiMode ? "%25s" : "%-25s", prev.name);
    std::snprintf(identity, sizeof identity, "%-10s", prev.identity);
    std::snprintf(third, sizeof third, "%-8s", prev.third);
    // Right of the labels, or left of them in the right-to-left edition.
    auto column = [&](int len) { return LmBiDiMode ? std::max(0, edge - 1 - len) : edge + 1; };
    GetTable* t = tblalloc("bidder");
    // An English name typed into a right-to-left field would come out with
    // its words in reverse order: the English edition reads it left to right.
    const char* picture = LmBiDiMode ? "hhhhhhhhhhhhhhhhhhhhhhhhh" : "xxxxxxxxxxxxxxxxxxxxxxxxx";
    addget(t, wno, 3, column(25), name, picture, nullptr, nullptr, nullptr, VC_DEFAULT, VC_DEFAULT,
           0, GF_TEXT, nullptr, nullptr, nullptr);
    addget(t, wno, 5, column(10), identity, "9999999999", required, nullptr, nullptr, VC_DEFAULT,
           VC_DEFAULT, 0, GF_TEXT, nullptr, nullptr, nullptr);
    addget(t, wno, 7, column(8), third, "XXXXXXXX", nullptr, nullptr, nullptr, VC_DEFAULT,
           VC_DEFAULT, 8 + 15, GF_TEXT, nullptr, nullptr, nullptr);
    wshow(wno);

    const int abort_key = vckey[KS_ABORT];
    vckey[KS_ABORT] = K_ESC;
    int key = 0;
    for (;;) {
        key = readgets(t);
        // The accept key ends the read wherever it is: the identity is still
        // required.
        if (key == K_ESC || key < 0 || !isblank(identity))
            break;
        bell();
        t->start = t->first->next;
    }
    vckey[KS_ABORT] = abort_key;
    clrgets(t);
    vcfree(t);
    wclose(wno);
    lm_status_restore(help);
    if (key == K_ESC || key < 0)
        return false;
    std::memset(who, 0, sizeof *who);
    // The right-to-left field already holds the name as it is shown (visual
    // order, Latin runs kept left to right); the store turns a name in
    // reading order into that, so it gets the field's text turned back.
    if (LmBiDiMode)
        std::reverse(name, name + std::strlen(name));
    lm_bidder_name_store(name, who->name);
    std::snprintf(who->identity, sizeof who->identity, "%s", identity);
    std::snprintf(who->third, sizeof who->third, "%s", third);
    return true;
}

// ---- the submission ---------------------------------------------------------------

bool compute(int second, int number, LmBid* bid)
{
    say(second, 1, formatted(1774, number));
    say(second, 3, lm_text(1775));
    say(second, 5, lm_text(1776));
    lm_tender_ui()->wait_cursor(1);
    int rc = lm_bid_compute(bid);
    lm_tender_ui()->wait_cursor(0);
    erasew(second);
    if (rc == LM_TENDER_NO_ITEMS)
        lm_tender_error("zpt0", 658, 2);
    if (rc == LM_TENDER_READ_FAILED)
        lm_tender_error("zpt0", 717, 3);
    // A failed write was reported by the store, and nothing was kept.
    return rc == 0;
}

bool confirm(int first, int second, const LmBid& bid)
{
    QByteArray help = lm_status_help(lm_text(1788));
    say(first, 2, lm_line_join({lm_text(1789), lm_text(1790)}));
    LmBidConfirmation c;
    lm_bid_confirmation(&bid, &c);
    if (c.row3_text) {
        std::string row3 = formatted(c.row3_text, bid.unpriced);
        if (c.row3_lead)
            row3 = lm_line_join({lm_text(c.row3_lead), row3});
        say(first, 3, row3);
    }
    if (c.row4_text)
        say(first, 4, formatted(c.row4_text, bid.unpriced_no_quantity));
    confirm_button(first, 28);
    place_pair(first, second);
    wshow(first);
    bool yes = read_confirmation();
    wnobuttons(first);
    erasew(first);
    lm_status_restore(help);
    return yes;
}

void submit(int first, int second, int number, const LmBidStatus& st)
{
    LmBidder who;
    if (!read_details(number, st, &who))
        return;
    LmBid bid;
    if (!compute(second, number, &bid))
        return;
    if (!confirm(first, second, bid))
        return;
    int b_code = 0;
    int rc = lm_bid_submit(&who, &bid, 0, &b_code);
    if (rc == LM_TENDER_SIZE_REFUSED) {
        lm_tender_ui()->size_refused(lm_tender->floppy);
        lm_exit(0);
    }
    // Record B not written: the status reads as not submitted next time.
    if (b_code != 0 && b_code != LM_ERR_ADD_FAILED && b_code != LM_ERR_REWRITE_FAILED)
        lm_fatal(lm_place("zpt0", 631), 5, LM_FATAL_CONTINUE);
    if (rc == LM_TENDER_NO_SETTINGS)
        lm_fatal(lm_place("zpt0", 1210), 3, 0);
    if (rc != 0) {
        lm_tender_report(rc, 3, lm_place("zpt0", 1207));
        return;
    }
    // Only once the records are written does the window say so.
    char n[16];
    std::snprintf(n, sizeof n, "%d", number);
    say(second, 2, lm_text(1777));
    say(second, 4, lm_line_join({lm_text(1778), n}));
    static const int ok[] = {33};
    wbuttonsa(second, 1, ok, 1);
    place_pair(first, second);
    wshow(second);
    getone();
    wnobuttons(second);
    erasew(second);

    LmBidStatus after;
    read_status(&after);
    // Closed and opened again so that everything written is on disk.
    char path[sizeof lm_tender->path];
    std::snprintf(path, sizeof path, "%s", lm_tender->path);
    lm_close_tender();
    lm_open_tender(path);
}

void release(int first, int second, int current)
{
    QByteArray help = lm_status_help(lm_text(1795));
    say(first, 2, formatted(1796, current));
    say(second, 1, lm_text(1797));
    say(second, 3, lm_text(1798));
    say(second, 5, lm_text(1799));
    confirm_button(first, 30);
    wshow(second);
    wshow(first);
    place_pair(first, second);
    bool yes = read_confirmation();
    wnobuttons(first);
    lm_status_restore(help);
    if (!yes)
        return;
    erasew(first);
    erasew(second);
    int rc = lm_bid_release();
    if (rc == LM_TENDER_NO_SETTINGS)
        lm_fatal(lm_place("zpt0", 1210), 3, 0);
    if (rc != 0 && rc != LM_TENDER_NOT_SUBMITTED) {
        lm_tender_report(rc, 3, lm_place("zpt0", 1207));
        return;
    }
    say(first, 3, lm_text(1800));
    static const int ok[] = {33};
    wbuttonsa(first, 1, ok, 1);
    place_pair(first, second);
    wshow(first);
    getone();
}

} // namespace

std::string lm_line_join(std::initializer_list<std::string> pieces)
{
    std::string out;
    for (const std::string& p : pieces)
        out = LmBiDiMode ? p + out : out + p;
    return out;
}

void lm_title_centred(int wno)
{
    TWdoForm* f = wisopen(wno) ? winfo[wno].form : nullptr;
    if (f && f->lblTitle)
        f->lblTitle->move((f->width() - f->lblTitle->width()) / 2, f->lblTitle->y());
}

int lm_submit_bid(const LmMenuEntry*)
{
    LmBidStatus st;
    read_status(&st);
    if (st.count >= LM_SUBMISSIONS_MAX) {
        lm_show_locked_message();
        return 0;
    }
    const bool submitted = st.current != 0;
    wsetcaption(lm_text(submitted ? 1770 : 1772), 0);
    int first = open_window(8, 33, 16, 77, lm_text(submitted ? 1769 : 1771));
    int second = open_window(19, 5, 26, 49, nullptr);
    wshow(second);
    wshow(first);
    place_pair(first, second);
    if (submitted)
        release(first, second, st.current);
    else
        submit(first, second, st.count + 1, st);
    wsetcaption(lm_text(1773), 0);
    wclose(second);
    wclose(first);
    return 0;
}
