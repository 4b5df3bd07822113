// The keys of the screens as buttons, end to end in both editions: the main
// window's bar (mirrored right to left), and a click on a screen's button
// doing exactly what its key does (same snapshot, same tender file) on three
// screens: the item list of command 1, the general discounts and the totals
// window.
#include "script_process.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <gtest/gtest.h>

#if defined(PRICORA_EXE) && defined(PRICORAH_EXE) && defined(TENDER_TOOL)

namespace
{

using apptest::Outcome;

using apptest::catalogue_text;

struct Bar {
    QStringList names; // left to right
    QList<int> lefts;
};

// The last "=== buttons:" line of the window whose heading contains
// `window` (empty: the first window, the main one).
Bar bar_of(const QString& snapshot, int window)
{
    Bar bar;
    int seen = -1;
    for (const QString& line : snapshot.split('\n')) {
        if (line.startsWith("=== window "))
            ++seen;
        if (seen != window || !line.startsWith("=== buttons: "))
            continue;
        static const QRegularExpression item("(\\d+) \\[([^\\]]*)\\]");
        auto it = item.globalMatch(line);
        while (it.hasNext()) {
            auto m = it.next();
            bar.lefts << m.captured(1).toInt();
            bar.names << m.captured(2);
        }
    }
    return bar;
}

// The caption of the shown button whose caption holds `text`.
QString caption_with(const QString& snapshot, const QString& text)
{
    for (int w = 0; w < 4; ++w)
        for (const QString& n : bar_of(snapshot, w).names)
            if (n.contains(text))
                return n;
    return {};
}

// Every file of the tender (the path without extension, then any
// extension), by name.
QMap<QString, QByteArray> tender_files(const QString& dir)
{
    QMap<QString, QByteArray> out;
    for (const QString& name : QDir(dir).entryList({"demo.*"}, QDir::Files)) {
        QFile f(dir + "/" + name);
        if (f.open(QIODevice::ReadOnly))
            out.insert(name, f.readAll());
    }
    return out;
}

QString show(const Outcome& r)
{
    return "exit " + QString::number(r.code) + "\nstderr:\n" + QString::fromUtf8(r.err);
}

class ButtonsEndToEnd : public ::testing::TestWithParam<bool>
{
};

TEST_P(ButtonsEndToEnd, MainWindowBarMirroredInTheRightToLeftEdition)
{
    const bool hebrew = GetParam();
    QString dir = apptest::new_dir();
    QString t = apptest::make_tender(dir, apptest::demo_source(hebrew));
    // The tender opens on the first unpriced item of command 1.
    Outcome r = apptest::run(hebrew, dir,
                             "open " + t + "\nsnapshot items.txt\nkeys Shift+Esc\nkeys Enter\n");
    ASSERT_EQ(r.code, 0) << show(r).toStdString();
    const QString snap = r.file("items.txt");
    Bar bar = bar_of(snap, 0);
    ASSERT_FALSE(bar.names.isEmpty()) << snap.toStdString();
    // The home button at the start edge of the pictures: the right edge
    // left to right, the left edge (0) right to left.
    if (hebrew) {
        EXPECT_EQ(bar.names.first(), "BTHOME") << snap.toStdString();
        EXPECT_EQ(bar.lefts.first(), 0);
    } else {
        EXPECT_EQ(bar.names.last(), "BTHOME") << snap.toStdString();
    }
    // The item list's pictures, near the home button then far from it;
    // the right-to-left edition shows them in the mirrored order.
    QStringList pictures;
    for (const QString& n : bar.names)
        if (n.startsWith("BT"))
            pictures << n;
    QStringList ltr = {"BTPREV", "BTNEXT", "BTPREVU", "BTNEXTD", "BTCUT",
                       "BTCOPY", "BTPAST", "BTITUR",  "BTBCK",   "BTHOME"};
    if (hebrew)
        std::reverse(ltr.begin(), ltr.end());
    EXPECT_EQ(pictures, ltr) << snap.toStdString();
    // The text buttons (totals and the searches) packed at the other end.
    const QString totals = caption_with(snap, catalogue_text(hebrew, 1217));
    ASSERT_FALSE(totals.isEmpty()) << snap.toStdString();
    const int at = static_cast<int>(bar.names.indexOf(totals));
    EXPECT_EQ(at, hebrew ? static_cast<int>(bar.names.size()) - 1 : 0) << snap.toStdString();
}

struct Screen {
    const char* name;
    QString (*before)(bool hebrew, const QString& tender); // up to the key
    const char* key;                                       // the key, as "keys" names it
    int caption;                                           // the button's caption text
    int window; // the window (in snapshot order) whose bar has the button
    QString (*after)(bool hebrew);
    bool shows; // the key changes what the screen shows
    bool menu;  // chosen from the right-click menu rather than the bar
};

QString totals_before(bool, const QString& t)
{
    return "open " + t + "\n";
}
QString totals_after(bool)
{
    return "snapshot after.txt\nkeys Enter\nkeys Shift+Esc\nkeys Enter\n";
}

QString discounts_before(bool hebrew, const QString& t)
{
    return "open " + t + "\nclick " + catalogue_text(hebrew, 1801) + "\nclick " +
           catalogue_text(hebrew, 1805) + "\nkeys Enter \"7\" Enter\n";
}
QString discounts_after(bool hebrew)
{
    return "snapshot after.txt\nclick " + catalogue_text(hebrew, 1801) + "\nclick " +
           catalogue_text(hebrew, 1811) + "\nkeys Enter\n";
}

QString list_before(bool, const QString& t)
{
    return "open " + t + "\nkeys Esc\n"; // up from the items to their list
}

QString recompute_before(bool, const QString& t)
{
    return "open " + t + "\nkeys F5\n";
}

const Screen screens[] = {
    {"totals in command 1", totals_before, "F5", 1217, 0, totals_after, true, false},
    {"general discounts", discounts_before, "Ctrl+Enter", 1229, 1, discounts_after, true, false},
    {"the totals window's recompute", recompute_before, "F7", 1223, 1, totals_after, false, false},
    {"page down from the right-click menu of a list", list_before, "PgDn", 1209, 0, totals_after,
     true, true},
};

TEST_P(ButtonsEndToEnd, AClickDoesWhatItsKeyDoes)
{
    const bool hebrew = GetParam();
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        // One tender, copied: two makings of it differ in their stamps.
        QString dirKey = apptest::new_dir(), dirClick = apptest::new_dir();
        QString t = apptest::make_tender(dirKey, apptest::demo_source(hebrew));
        for (const QString& name : QDir(dirKey).entryList({"demo.*"}, QDir::Files))
            ASSERT_TRUE(QFile::copy(dirKey + "/" + name, dirClick + "/" + name));
        const QString t2 = dirClick + "/demo";
        Outcome byKey = apptest::run(hebrew, dirKey,
                                     s.before(hebrew, t) + "snapshot before.txt\nkeys " + s.key +
                                         "\n" + s.after(hebrew));
        ASSERT_EQ(byKey.code, 0) << show(byKey).toStdString();
        const QString before = byKey.file("before.txt");
        const QString caption =
            s.menu ? "rclick\nclick " + catalogue_text(hebrew, s.caption)
                   : "click " + caption_with(before, catalogue_text(hebrew, s.caption));
        ASSERT_NE(caption, "click ") << before.toStdString();

        Outcome byClick =
            apptest::run(hebrew, dirClick, s.before(hebrew, t2) + caption + "\n" + s.after(hebrew));
        ASSERT_EQ(byClick.code, 0) << show(byClick).toStdString();
        EXPECT_EQ(byClick.file("after.txt").replace(dirClick, "DIR"),
                  byKey.file("after.txt").replace(dirKey, "DIR"));
        if (s.shows)
            EXPECT_NE(byKey.file("after.txt"), before); // the key did something
        const QMap<QString, QByteArray> key = tender_files(dirKey), click = tender_files(dirClick);
        EXPECT_EQ(click.keys(), key.keys());
        for (const QString& name : key.keys())
            EXPECT_TRUE(click.value(name) == key.value(name)) << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, ButtonsEndToEnd, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Hebrew" : "English"; });

} // namespace

#endif
