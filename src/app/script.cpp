// Script mode: the key reader asks the script whenever it would wait.
#include "app/script.h"

#include "entry/texteditor.h"
#include "reports/report_script.h"

#include "textwin/buttonbar.h"
#include "textwin/click.h"
#include "textwin/keys.h"
#include "textwin/optpanel.h"
#include "textwin/snapshot.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinterInfo>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <deque>

namespace
{

// One key for the reader: either a key with its shift state, ch left zero, or a typed character,
// whose vk and shift are what the keyboard layout gives and may be zero. feed_one sends the
// character whenever ch is non-zero.
struct Feed {
    int vk = 0;
    int shift = 0;
    char32_t ch = 0; // a typed character (quoted text)
};

// The script's lines, read once by lm_script_start. next_line is the index of the next unread
// line, so the script is only read forward and no directive runs twice.
QStringList lines;
int next_line = 0;
// Set by lm_script_start. While it is false, every answer function returns its "none" value, so
// dialogs and reports ask as usual.
bool active = false;
// Set through lm_script_expect_file_dialog. Only while it is true does script_source store an
// "open" or "cancel"; otherwise that directive ends the run.
bool file_dialog_near = false;
// Keys parsed from a keys directive and not yet handed out. script_source gives one per call, so
// "keys a b c" serves three waits of the reader.
std::deque<Feed> pending;
int pending_answer = -1; // 1 open, 0 cancel, -1 none
// Absolute path stored with an "open". It is read only when the stored answer is 1.
QString answer_path;

// Flushes standard output first, so that what the program already printed comes before the
// message. It then writes the message and the text snapshot of the shown windows to standard
// error. std::_Exit(3) skips atexit handlers and static destructors, so the run ends at once, even
// from inside a dialog's loop.
[[noreturn]] void end_run(const QString& message)
{
    std::fflush(stdout);
    QByteArray text = lm_snapshot_text().toUtf8();
    std::fprintf(stderr, "script: %s\n", message.toUtf8().constData());
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
    std::fflush(stderr);
    std::_Exit(3);
}

[[noreturn]] void fail(int line, const QString& message)
{
    end_run(QString("line %1: %2").arg(line + 1).arg(message));
}

// Splits the trimmed line at its first space: "keys  Enter Tab" gives "keys" with rest "Enter
// Tab". A line without a space gives the whole line and an empty rest, and a blank line gives an
// empty directive.
QString directive(const QString& line, QString* rest)
{
    QString t = line.trimmed();
    int sp = static_cast<int>(t.indexOf(' '));
    if (sp < 0) {
        *rest = QString();
        return t;
    }
    *rest = t.mid(sp + 1).trimmed();
    return t.left(sp);
}

// The next directive past blank lines and comments: its line, or -1 when
// the script has run out.
int next_directive(QString* d, QString* rest)
{
    while (next_line < lines.size()) {
        // next_line moves past the line before it is returned, so a directive that does not fit
        // the current wait is still consumed.
        int line = next_line++;
        *d = directive(lines[line], rest);
        // A first word starting with '#' marks a comment, so "#note" and "# note" are both
        // skipped.
        if (!d->isEmpty() && !d->startsWith('#'))
            return line;
    }
    return -1;
}

// A path that names nothing, but exists with ".lrm" added, gets the extension: "bids/job" becomes
// the absolute ".../bids/job.lrm" when that file exists. Any other path is made absolute as given,
// existing or not.
QString tender_path(const QString& arg)
{
    QFileInfo fi(arg);
    if (!fi.exists() && QFileInfo::exists(arg + ".lrm"))
        return QFileInfo(arg + ".lrm").absoluteFilePath();
    return fi.absoluteFilePath();
}

void write_snapshot(int line, const QString& file)
{
    // Truncate replaces an earlier file of the same name, so a script may reuse one snapshot file.
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(line, "cannot write " + file);
    f.write(lm_snapshot_text().toUtf8());
}

void write_screenshot(int line, const QString& file)
{
    QImage image = lm_snapshot_image();
    // A null image and a failed save both end the run. The file is written as PNG whatever its
    // extension.
    if (image.isNull() || !image.save(file, "PNG"))
        fail(line, "cannot write " + file);
}

void feed_one()
{
    // Callers check that pending is non-empty. The key is removed before it is delivered, so a key
    // taken by the panel menu is consumed too.
    Feed f = pending.front();
    pending.pop_front();
    // An open options-panel menu takes the keys as it takes typed ones.
    if (lm_optpanel_menu_key(f.vk, f.shift, f.ch))
        return;
    if (f.ch)
        lm_record_typed(f.ch);
    else
        lm_record_key(f.vk, f.shift, 0);
}

// Directives that do their work and let the next one follow at once.
bool run_passing(int line, const QString& d, const QString& rest)
{
    // Returns true when it handled the directive, false so that the caller tries its own
    // directives. Because of this, every wait for an answer also accepts these three directives.
    if (d == "snapshot") {
        if (rest.isEmpty())
            fail(line, "snapshot without a file");
        write_snapshot(line, rest);
        return true;
    }
    if (d == "screenshot") {
        if (rest.isEmpty())
            fail(line, "screenshot without a file");
        write_screenshot(line, rest);
        return true;
    }
    if (d == "pages") {
        if (rest.isEmpty())
            fail(line, "pages without a file");
        // The path is made absolute now, so a later change of the working folder does not move the
        // file.
        lm_report_set_pages_file(QFileInfo(rest).absoluteFilePath());
        return true;
    }
    return false;
}

// The directive that answers a report's question `what`: the next one past
// those that pass, which must be `what`.
int next_answer(const QString& what, QString* rest)
{
    // Directives that pass run in turn. The first other one must be `what`, or the run ends. The
    // returned line index is used for later error messages.
    QString d;
    for (int line; (line = next_directive(&d, rest)) >= 0;) {
        if (run_passing(line, d, *rest))
            continue;
        if (d != what)
            fail(line, "the report waits for \"" + what + "\", not \"" + d + "\"");
        return line;
    }
    end_run("the script ran out while the report waits for \"" + what + "\"");
}

// Called through lm_report_script when a report picks a printer. "none" and "cancel" map to their
// answers. "pdf" alone leaves *name empty, so save_answer is asked later. "pdf out/a.pdf" gives
// the absolute path. Any other text must be one of QPrinterInfo's available printer names.
int printer_answer(QString* name)
{
    if (!active)
        return LM_PRINTER_ANSWER_NONE;
    QString rest;
    int line = next_answer("printer", &rest);
    if (rest == "none")
        return LM_PRINTER_ANSWER_NO_PRINTER;
    if (rest == "cancel")
        return LM_PRINTER_ANSWER_CANCEL;
    // mid(3) drops "pdf". "pdfx" is not taken as PDF and falls through to the queue check.
    if (rest == "pdf" || rest.startsWith("pdf ")) {
        // Without a path the save dialog asks the script later.
        QString path = rest.mid(3).trimmed();
        *name = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
        return LM_PRINTER_ANSWER_PDF;
    }
    if (rest.isEmpty())
        fail(line, "printer without a queue");
    if (!QPrinterInfo::availablePrinterNames().contains(rest))
        fail(line, "no print queue " + rest);
    *name = rest;
    return LM_PRINTER_ANSWER_QUEUE;
}

// The PDF's save dialog: "save" (the proposal), "save PATH" (a file, or a
// folder keeping the proposed name) or "cancel".
int save_answer(QString* path)
{
    // Returns 1 with *path, which stays empty for a bare "save" so the proposed name stands, or 0
    // for "cancel". Unlike next_answer it accepts either of two directives.
    if (!active)
        return -1;
    QString d, rest;
    for (int line; (line = next_directive(&d, &rest)) >= 0;) {
        if (run_passing(line, d, rest))
            continue;
        if (d == "cancel")
            return 0;
        if (d != "save")
            fail(line, "the save dialog waits for \"save PATH\" or \"cancel\", not \"" + d + "\"");
        *path = rest.isEmpty() ? QString() : QFileInfo(rest).absoluteFilePath();
        return 1;
    }
    end_run("the script ran out while the save dialog waits");
}

// The text editor's style dialog: "marks" followed by any of bold, italic
// and underline (none for plain).
int marks_answer(int ticked, int* chosen)
{
    (void)ticked;
    // ticked is not used; the answer replaces the ticks entirely. The bits are bold 1, italic 2
    // and underline 4, so "marks bold underline" gives 5, and "marks none" or a bare "marks" gives
    // 0.
    QString rest;
    const int line = next_answer("marks", &rest);
    int styles = 0;
    for (const QString& w : rest.split(' ', Qt::SkipEmptyParts)) {
        if (w == "bold")
            styles |= 1;
        else if (w == "italic")
            styles |= 2;
        else if (w == "underline")
            styles |= 4;
        else if (w != "none")
            fail(line, "marks takes bold, italic, underline or none, not " + w);
    }
    *chosen = styles;
    return 1;
}

int preview_action(int* number)
{
    if (!active)
        return LM_PREVIEW_NONE;
    QString rest;
    // "page 3" returns LM_PREVIEW_PAGE with *number set to 3. "page 0", "page x" and any other
    // text end the run.
    int line = next_answer("preview", &rest);
    static const struct {
        const char* name;
        int action;
    } actions[] = {{"first", LM_PREVIEW_FIRST}, {"next", LM_PREVIEW_NEXT},
                   {"prev", LM_PREVIEW_PREV},   {"last", LM_PREVIEW_LAST},
                   {"print", LM_PREVIEW_PRINT}, {"close", LM_PREVIEW_CLOSE}};
    for (const auto& a : actions)
        if (rest == a.name)
            return a.action;
    if (rest.startsWith("page ")) {
        bool ok = false;
        int n = rest.mid(5).trimmed().toInt(&ok);
        if (ok && n > 0) {
            *number = n;
            return LM_PREVIEW_PAGE;
        }
    }
    fail(line, "unknown preview action \"" + rest + "\"");
}

// Parses a keys directive into the pending feed.
void queue_keys(int line, const QString& args)
{
    QStringList items;
    // Items are the names and quoted texts split out by lm_script_split_keys. An unterminated
    // quote or an empty list ends the run.
    if (!lm_script_split_keys(args, &items))
        fail(line, "unterminated quoted text");
    if (items.isEmpty())
        fail(line, "keys without a key");
    std::deque<Feed> parsed;
    for (const QString& item : items) {
        if (item.startsWith('"')) {
            // The leading '"' marker is dropped, and each character is looked up on the keyboard
            // layout. The layout's Hebrew flag is not used here.
            for (char32_t ch : item.mid(1).toUcs4()) {
                int vk = 0, shift = 0;
                bool hebrew = false;
                vk = lm_layout_key_for(ch, &shift, &hebrew);
                // Characters below 0x80 and the Hebrew letters U+05D0 to U+05EA are queued even
                // when no key types them, with vk 0. Any other character without a key ends the
                // run.
                if (!vk && ch >= 0x80 && !(ch >= 0x05D0 && ch <= 0x05EA))
                    fail(line, QString("no key types \"%1\"").arg(QString::fromUcs4(&ch, 1)));
                parsed.push_back({vk, shift, ch});
            }
            continue;
        }
        Feed f;
        // A named key keeps ch at 0, so feed_one sends it as a key with its shift state.
        if (!lm_script_key_name(item, &f.vk, &f.shift))
            fail(line, "unknown key name " + item);
        parsed.push_back(f);
    }
    pending.insert(pending.end(), parsed.begin(), parsed.end());
}

// Runs directives until one gives the waiting reader a key.
bool script_source()
{
    // Installed as the key reader's source and called whenever the reader would wait. Returning
    // true means something was delivered. Queued keys are used up, one per call, before any
    // further directive is read.
    if (!pending.empty()) {
        feed_one();
        return true;
    }
    QString d, rest;
    for (int line; (line = next_directive(&d, &rest)) >= 0;) {
        // The first key of the new directive goes out at once. The rest wait in pending for the
        // following calls.
        if (d == "keys") {
            queue_keys(line, rest);
            feed_one();
            return true;
        }
        if (run_passing(line, d, rest))
            continue;
        if (d == "click") {
            if (rest.isEmpty())
                fail(line, "click without a caption");
            // A click returns true at once, because it counts as the input the reader waited for.
            int r = lm_click_caption(rest);
            if (r == LM_CLICK_NOT_SHOWN)
                fail(line, "no visible button, menu title or menu entry \"" + rest + "\"");
            if (r == LM_CLICK_DISABLED)
                fail(line, "\"" + rest + "\" is disabled");
            return true;
        }
        if (d == "rclick") {
            // A right click on the focused control; a "click" then picks
            // an entry of the menu it shows.
            QWidget* focus = QApplication::focusWidget();
            TWdoForm* form = nullptr;
            // Walks up from the focused widget to its window form. When focus lies outside any
            // form, the form of the current open window is used.
            for (QWidget* w = focus; w && !form; w = w->parentWidget())
                form = qobject_cast<TWdoForm*>(w);
            if (!form && wisopen(wcurrent))
                form = winfo[wcurrent].form;
            // A list read by its window itself: the lowest grid shown, the
            // one being read.
            if (form && (!focus || focus == form)) {
                QWidget* lowest = nullptr;
                for (QWidget* g : form->BrowseGrids)
                    if (g->isVisible() && (!lowest || g->y() > lowest->y()))
                        lowest = g;
                if (lowest)
                    focus = lowest;
            }
            // The loop continues rather than returning, so the directive that follows, usually a
            // "click", answers the menu within this same call.
            if (!lm_right_click(form, focus))
                fail(line, "a right click shows no menu here");
            continue;
        }
        if (d == "panel") {
            // A click on options panel N: its menu drops down, and the next
            // click or keys answer it.
            bool ok = false;
            const int n = rest.toInt(&ok);
            // panel also continues, so the next directive, a click or keys, answers the menu it
            // drops down.
            TLmOptionsPanel* p = ok ? lm_optpanel(VcMainWdo, n) : nullptr;
            if (!p || !p->DropDown)
                fail(line, "no drop-down options panel \"" + rest + "\"");
            p->ShowThePopUp();
            if (!qobject_cast<TOptPanelPopupMenu*>(QApplication::activePopupWidget()))
                fail(line, "options panel " + rest + " offers nothing");
            continue;
        }
        if (d == "close") {
            // The main window's title-bar close button.
            if (!VcMainWdo || !winfo[VcMainWdo].form)
                fail(line, "no main window to close");
            winfo[VcMainWdo].form->close();
            return true;
        }
        if (d == "open" || d == "cancel") {
            if (!file_dialog_near)
                fail(line, "no file dialog waits for \"" + d + "\"");
            if (d == "open" && rest.isEmpty())
                fail(line, "open without a path");
            // The answer is stored and Enter is sent as the open button. The file dialog then
            // takes the stored answer from lm_script_file_answer. For "cancel" the path is
            // computed but never read.
            pending_answer = d == "open" ? 1 : 0;
            answer_path = tender_path(rest);
            lm_record_key(0x0D, 0, 0); // the open button
            return true;
        }
        // Answer directives met when no such question waits end the run, with a message naming the
        // missing question.
        if (d == "printer" || d == "preview")
            fail(line, "no report waits for \"" + d + "\"");
        if (d == "marks")
            fail(line, "no style dialog waits for \"marks\"");
        if (d == "save")
            fail(line, "no save dialog waits for \"save\"");
        fail(line, "unknown directive " + d);
    }
    end_run("the script ran out while the program waits for a key");
}

} // namespace

int lm_script_start(const char* path)
{
    // The whole file is read up front as UTF-8. Blank lines are kept, so indices match file lines
    // and error messages give the file's line numbers.
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "script: cannot read %s\n", path);
        // On failure nothing is installed and active stays false, so the program runs without a
        // script.
        return -1;
    }
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    lines.clear();
    while (!in.atEnd())
        lines << in.readLine();
    next_line = 0;
    active = true;
    // After loading, the hooks are installed: the key reader's source, the report's printer,
    // preview and save answers, and the text editor's style answer.
    lm_set_key_source(script_source);
    lm_report_script.printer_answer = printer_answer;
    lm_report_script.preview_action = preview_action;
    lm_report_script.save_answer = save_answer;
    lm_textmark_answer = marks_answer;
    return 0;
}

bool lm_script_active()
{
    return active;
}

bool lm_script_answer_waiting()
{
    return active && pending_answer >= 0;
}

void lm_script_expect_file_dialog(bool on)
{
    file_dialog_near = on;
}

int lm_script_file_answer(QString* path)
{
    if (!active)
        return -1;
    // When the dialog was reached by a key rather than an "open", the very next directive must be
    // "open PATH" or "cancel". Passing directives such as snapshot are not run here and end the
    // run.
    if (pending_answer < 0) {
        // The dialog was reached by a key: the next directive answers it.
        QString d, rest;
        int line = next_directive(&d, &rest);
        if (line < 0)
            end_run("the script ran out while the file dialog waits");
        if (d == "open" && !rest.isEmpty()) {
            pending_answer = 1;
            answer_path = tender_path(rest);
        } else if (d == "cancel") {
            pending_answer = 0;
        } else {
            fail(line, "the file dialog waits for \"open PATH\" or \"cancel\", not \"" + d + "\"");
        }
    }
    int answer = pending_answer;
    // The answer is used up, so the next file dialog asks the script again.
    pending_answer = -1;
    if (answer == 1)
        *path = answer_path;
    return answer;
}

// Tokens are separated by whitespace. A '"' starts text that ends at the next unescaped '"', and a
// backslash takes the following character literally. For example, Ctrl+S "a\"b c" Enter gives
// Ctrl+S, "a"b c, Enter. A quote inside an unquoted token stays part of that token.
bool lm_script_split_keys(const QString& args, QStringList* out)
{
    out->clear();
    int i = 0, n = static_cast<int>(args.size());
    while (i < n) {
        if (args[i].isSpace()) {
            ++i;
            continue;
        }
        if (args[i] == '"') {
            QString text = "\"";
            ++i;
            bool closed = false;
            while (i < n) {
                if (args[i] == '\\' && i + 1 < n) {
                    text += args[i + 1];
                    i += 2;
                    continue;
                }
                if (args[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                text += args[i++];
            }
            if (!closed)
                return false;
            *out << text;
            continue;
        }
        int j = i;
        while (j < n && !args[j].isSpace())
            ++j;
        *out << args.mid(i, j - i);
        i = j;
    }
    return true;
}

bool lm_script_key_name(const QString& name, int* vk, int* shift)
{
    *shift = 0;
    // Modifiers are matched in any case and the last part is the key: "Shift+Ctrl+F8" sets both
    // bits. A lone "+" splits into two empty parts and is rejected.
    QStringList parts = name.split('+');
    // "Ctrl++" names the plus key.
    if (name.endsWith("++")) {
        parts = name.left(name.size() - 2).split('+');
        parts << "+";
    }
    QString base = parts.takeLast();
    for (const QString& m : parts) {
        QString l = m.toLower();
        if (l == "shift")
            *shift |= SS_SHIFT;
        else if (l == "ctrl")
            *shift |= SS_CTRL;
        else if (l == "alt")
            *shift |= SS_ALT;
        else
            return false;
    }
    static const struct {
        const char* name;
        int vk;
    } named[] = {
        {"enter", 0x0D},     {"esc", 0x1B},    {"escape", 0x1B},      {"tab", 0x09},
        {"backspace", 0x08}, {"space", 0x20},  {"ins", 0x2D},         {"insert", 0x2D},
        {"del", 0x2E},       {"delete", 0x2E}, {"home", 0x24},        {"end", 0x23},
        {"pgup", 0x21},      {"pgdn", 0x22},   {"up", 0x26},          {"down", 0x28},
        {"left", 0x25},      {"right", 0x27},  {"printscreen", 0x2C}, {"pause", 0x13},
    };
    QString l = base.toLower();
    // Key names are matched in any case, so "ENTER" and "enter" both give 0x0D.
    for (const auto& k : named) {
        if (l == k.name) {
            *vk = k.vk;
            return true;
        }
    }
    // F1 to F24 map to consecutive codes from 0x70, so "F8" gives 0x77. "F25", "F0" and "Fx" are
    // rejected.
    if (l.size() >= 2 && l[0] == 'f') {
        bool ok = false;
        int n = l.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 24) {
            *vk = 0x70 + n - 1;
            return true;
        }
    }
    // A single letter in either case names its key with no shift, so "a" and "A" give the same
    // code. Any other single character is looked up on the layout, which may add Shift.
    if (base.size() == 1) {
        char32_t ch = base[0].unicode();
        if (ch >= 'a' && ch <= 'z')
            ch -= 32; // a letter names its key
        if (ch >= 'A' && ch <= 'Z') {
            *vk = static_cast<int>(ch);
            return true;
        }
        int s = 0;
        bool hebrew = false;
        int v = lm_layout_key_for(base[0].unicode(), &s, &hebrew);
        if (v) {
            *vk = v;
            *shift |= s;
            return true;
        }
    }
    return false;
}
