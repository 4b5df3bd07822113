// Item rows of the bill-of-quantities lists: values after the range rules,
// the cell texts, colour and priceability, the description's lines with the
// formatting codes taken out, the re-wrap and damaged records.
#include "bidder_fixture.h"
#include "shell/codepage.h"
#include "shell/texts.h"
#include "tender/item_rows.h"
#include "tender/tender_codes.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace bidder_test;

namespace
{

// Reading at exactly CELL keeps the stored line breaks. The rewrap test shows that a difference of
// 0.0009 still keeps them and 0.0011 does not.
constexpr double CELL = 7.0; // the tests' cell width; the tender's metric matches

// The default key {0,1,1,0,1,0} matches the item of the opened tender. Unit 5 is the one whose
// name shows as "unit".
struct ItemSpec {
    std::vector<short> n = {0, 1, 1, 0, 1, 0};
    double price = 0, quantity = 0;
    int unit = 5, flags = 0, rtl = 0;
    std::string description = "item";
};

// Lays out a raw item record: a zeroed fixed part of LM_ITEM_DESCRIPTION bytes, the kind in byte
// 0, and key numbers as 16-bit values from offset 2. Flags, unit, direction, price and quantity go
// to their offsets, then the description and end mark 127.
std::vector<unsigned char> record(const ItemSpec& s)
{
    std::vector<unsigned char> r(LM_ITEM_DESCRIPTION, 0);
    r[0] = LM_KIND_ITEM;
    for (std::size_t i = 0; i < s.n.size(); ++i)
        lm_put_i16(r.data(), 2 + 2 * static_cast<int>(i), s.n[i]);
    r[LM_ITEM_FLAGS] = static_cast<unsigned char>(s.flags);
    r[LM_ITEM_UNIT] = static_cast<unsigned char>(s.unit);
    r[LM_ITEM_RTL] = static_cast<unsigned char>(s.rtl);
    lm_put_double(r.data(), LM_ITEM_PRICE, s.price);
    lm_put_double(r.data(), LM_ITEM_QUANTITY, s.quantity);
    r.insert(r.end(), s.description.begin(), s.description.end());
    r.push_back(127);
    return r;
}

// Collects every line of the row through lm_item_row_line, which must not report an error for an
// index below line_count.
std::vector<std::string> lines(const LmItemRow& row)
{
    std::vector<std::string> out;
    char buf[LM_ITEM_TEXT_MAX + 1];
    for (int i = 0; i < row.line_count; ++i) {
        EXPECT_GE(lm_item_row_line(&row, i, buf, sizeof buf), 0);
        out.emplace_back(buf);
    }
    return out;
}

// For an all-blank string find_first_not_of gives npos, so the first erase empties it and the
// result is "".
std::string trim(const char* s)
{
    std::string t(s);
    t.erase(0, t.find_first_not_of(' '));
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
}

} // namespace

class ItemRows : public BidderTest
{
  protected:
    // The tender gets text metric CELL and separator ".", and holds one item, so rows read at CELL
    // need no rewrap.
    void SetUp() override
    {
        ASSERT_EQ(testsupport::load_english_texts(), 0);
        QJsonObject src = source(QJsonArray{0, 2, 2, 0, 3, 0});
        QJsonObject settings = src["settings"].toObject();
        settings.insert("text_metric", CELL);
        settings.insert("separator", ".");
        src.insert("settings", settings);
        src.insert("items", QJsonArray{item({0, 1, 1, 0, 1, 0}, 0, 1)});
        open(src);
    }
    void TearDown() override
    {
        // LmBiDiMode is global, and the title test sets it to 1, so it is reset before the next
        // test.
        LmBiDiMode = 0;
        BidderTest::TearDown();
    }
    LmItemRow row{};
    // Builds the record from the spec and parses it into the member row. The result of
    // lm_item_row_read is returned.
    int read(const ItemSpec& s, double cell = CELL)
    {
        auto r = record(s);
        return lm_item_row_read(r.data(), static_cast<int>(r.size()), cell, &row);
    }
};

// The price is rounded to two decimals before the product: 10.004 becomes 10.00, times 2.5 is
// 25.00. Out-of-range values count as 0 with a blank cell. Included items show text 3541 as the
// amount. No-price items and notes are red and not priceable, with a blank amount cell.
TEST_F(ItemRows, ValuesCellsAndColour)
{
    const std::string included = lm_text(3541);
    struct Case {
        const char* what;
        double price, quantity;
        int unit, flags;
        double amount;
        const char *q, *p, *a;
        int priceable, red;
    } cases[] = {
        {"price rounded before the product", 10.004, 2.5, 5, 0, 25.00, "2.50", "10.00", "25.00", 1,
         0},
        {"thousands separated", 1234.5, 10, 5, 0, 12345.0, "10.00", "1,234.50", "12,345.00", 1, 0},
        {"price below the range counts 0", 0.0004, 3, 5, 0, 0, "3.00", "", "", 1, 0},
        {"value just above the blank mark", 0.001, 0.001, 5, 0, 0, "0.00", "0.00", "", 1, 0},
        {"quantity above its range", 5, 2e8, 5, 0, 0, "", "5.00", "", 1, 0},
        {"negative amount shown", -12.5, 2, 5, 0, -25.0, "2.00", "-12.50", "-25.00", 1, 0},
        {"included", 10, 2, 5, LM_ITEM_INCLUDED, 20, "2.00", "10.00", included.c_str(), 1, 0},
        {"takes no price", 10, 2, 5, LM_ITEM_NO_PRICE, 20, "2.00", "10.00", "", 0, 1},
        {"note", 10, 2, LM_UNIT_NOTE, 0, 20, "", "", "", 0, 1},
        {"note and included", 10, 2, LM_UNIT_NOTE, LM_ITEM_INCLUDED, 20, "", "", "", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemSpec s;
        s.price = c.price;
        s.quantity = c.quantity;
        s.unit = c.unit;
        s.flags = c.flags;
        ASSERT_EQ(read(s), 0);
        EXPECT_DOUBLE_EQ(row.amount, c.amount);
        EXPECT_EQ(row.priceable, c.priceable);
        EXPECT_EQ(row.red, c.red);
        LmItemCells cells;
        lm_item_row_cells(&row, &cells);
        EXPECT_EQ(trim(cells.quantity), c.q);
        EXPECT_EQ(trim(cells.price), c.p);
        EXPECT_EQ(trim(cells.amount), c.a);
        EXPECT_EQ(trim(cells.unit), c.unit == LM_UNIT_NOTE ? "" : "unit");
    }
}

// The quantity, price and amount cells are 8, 9 and 10 characters wide. A value of magnitude up to
// 0.0001 gives a blank picture, while 0.00011 already shows "0.00".
TEST_F(ItemRows, CellsAreAsWideAsTheirPictures)
{
    ItemSpec s;
    s.price = 10.004;
    s.quantity = 2.5;
    ASSERT_EQ(read(s), 0);
    LmItemCells cells;
    lm_item_row_cells(&row, &cells);
    EXPECT_STREQ(cells.quantity, "    2.50");
    EXPECT_STREQ(cells.price, "    10.00");
    EXPECT_STREQ(cells.amount, "     25.00");
    char blank[LM_ITEM_CELL_MAX];
    for (double v : {0.0, 0.0001, -0.0001}) {
        lm_item_picture_text(v, "-#,###.##", blank);
        EXPECT_STREQ(blank, "         ") << v;
    }
    lm_item_picture_text(0.00011, "-#,###.##", blank);
    EXPECT_STREQ(blank, "     0.00");
}

// The code joins the key numbers of the nonzero-width levels, zero-padded to widths 2, 2 and 3.
// Unit 45 has no name and shows four spaces.
TEST_F(ItemRows, KeyCodeAndUnit)
{
    ItemSpec s;
    s.n = {0, 4, 12, 0, 7, 0};
    s.unit = 45;
    ASSERT_EQ(read(s), 0);
    EXPECT_EQ(row.n[1], 4);
    EXPECT_EQ(row.n[4], 7);
    EXPECT_STREQ(row.code, "04.12.007");
    EXPECT_STREQ(row.unit_name, "    ");
}

// Each set rounds the price to two decimals: 10.005 gives 10.01, times 2.5 is 25.025, shown as
// 25.03. Prices out of range give 0, and negative prices give negative amounts.
TEST_F(ItemRows, SettingAPriceRecomputesTheAmount)
{
    ItemSpec s;
    s.quantity = 2.5;
    ASSERT_EQ(read(s), 0);
    struct {
        double price, amount;
    } cases[] = {{10.004, 25.00}, {10.005, 25.03}, {0.0009, 0}, {2e9, 0}, {-4, -10}};
    for (auto c : cases)
        EXPECT_DOUBLE_EQ(lm_item_row_set_price(&row, c.price), c.amount) << c.price;

    s.flags = LM_ITEM_NO_PRICE;
    s.price = 3;
    ASSERT_EQ(read(s), 0);
    // A no-price item keeps its read price of 3, so the amount stays 3 × 2.5.
    EXPECT_DOUBLE_EQ(lm_item_row_set_price(&row, 10), 7.5); // kept as read
    EXPECT_DOUBLE_EQ(row.price, 3);
}

// Bytes 1 to 7 are removed and recorded as marks of (line, column, code), with columns counted in
// the cleaned text. Bytes 0x10 to 0x1F each end a line, so two in a row give an empty line.
TEST_F(ItemRows, DescriptionLinesWithoutFormattingCodes)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
        std::vector<LmItemMark> marks;
    } cases[] = {
        {"plain", "Concrete", {"Concrete"}, {}},
        {"empty", "", {""}, {}},
        {"codes 1 to 7 taken out",
         "\x01"
         "Con\x07"
         "crete\x03",
         {"Concrete"},
         {{0, 0, 1}, {0, 3, 7}, {0, 8, 3}}},
        {"line breaks 0x10 to 0x1F",
         "a\x10"
         "bc\x1f"
         "\x15"
         "d",
         {"a", "bc", "", "d"},
         {}},
        {"code before a break",
         "ab\x02\x10"
         "cd",
         {"ab", "cd"},
         {{1, 0, 2}}},
        {"byte 8 and 0x20 are text",
         "a\x08"
         "b c",
         {"a\x08"
          "b c"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemSpec s;
        s.description = c.text;
        ASSERT_EQ(read(s), 0);
        EXPECT_EQ(lines(row), c.lines);
        EXPECT_EQ(row.rewrapped, 0);
        ASSERT_EQ(row.mark_count, static_cast<int>(c.marks.size()));
        for (int i = 0; i < row.mark_count; ++i) {
            EXPECT_EQ(row.marks[i].line, c.marks[i].line) << i;
            EXPECT_EQ(row.marks[i].column, c.marks[i].column) << i;
            EXPECT_EQ(row.marks[i].code, c.marks[i].code) << i;
        }
    }
}

// Once the cell width differs enough, lines are rewrapped at word boundaries to 31 columns,
// keeping the stored breaks. A 40-letter word is cut after 31 letters.
TEST_F(ItemRows, RewrappedTo31ColumnsWhenTheMetricDiffers)
{
    const std::string text = "Supply and lay reinforced\x10"
                             "concrete C30 in foundations, including formwork and "
                             "curing\x10"
                             "Abcdefghijabcdefghijabcdefghijabcdefghij end";
    struct Case {
        double cell;
        std::vector<std::string> lines;
    } cases[] = {
        {CELL + 0.0009,
         {"Supply and lay reinforced", "concrete C30 in foundations, including formwork and curing",
          "Abcdefghijabcdefghijabcdefghijabcdefghij end"}},
        {CELL + 0.0011,
         {"Supply and lay reinforced", "concrete C30 in foundations,",
          "including formwork and curing", "Abcdefghijabcdefghijabcdefghija", "bcdefghij end"}},
        {CELL - 2,
         {"Supply and lay reinforced", "concrete C30 in foundations,",
          "including formwork and curing", "Abcdefghijabcdefghijabcdefghija", "bcdefghij end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        ItemSpec s;
        s.description = text;
        ASSERT_EQ(read(s, c.cell), 0);
        EXPECT_EQ(lines(row), c.lines);
        for (const std::string& l : lines(row)) {
            // The 31-column limit holds only for rewrapped rows. The first case keeps its
            // 58-column stored line.
            if (row.rewrapped) {
                EXPECT_LE(l.size(), 31u);
            }
        }
    }
    // A line of exactly 31 columns stays whole; the blank after it goes.
    ItemSpec s;
    s.description = std::string(31, 'x') + " " + std::string(3, 'y');
    ASSERT_EQ(read(s, 1.0), 0);
    EXPECT_EQ(lines(row), (std::vector<std::string>{std::string(31, 'x'), "yyy"}));
}

TEST_F(ItemRows, RightToLeftDescriptionsWrapInReadingOrder)
{
    // Visual order: the first word read is the last one stored.
    ItemSpec s;
    s.rtl = 1;
    s.description = "ccccccccccccccccccccc bbbbbbbbbbbbbbb aaaaaaaaaaaaaaa";
    // At cell 1.0 the text is rewrapped. The two 15-letter words and their space fill exactly 31
    // columns, and the 21 c's go to the next line.
    ASSERT_EQ(read(s, 1.0), 0);
    EXPECT_EQ(lines(row), (std::vector<std::string>{"bbbbbbbbbbbbbbb aaaaaaaaaaaaaaa",
                                                    "ccccccccccccccccccccc"}));
}

// Records shorter than LM_ITEM_DESCRIPTION, a null pointer, or a wrong kind byte all fail. The row
// is left with one line and is not priceable.
TEST_F(ItemRows, DamagedAndLongRecordsStayWithinTheirBytes)
{
    ItemSpec s;
    s.price = 10;
    s.quantity = 2;
    auto r = record(s);
    for (int len : {0, 1, 14, LM_ITEM_DESCRIPTION - 1}) {
        SCOPED_TRACE(len);
        std::vector<unsigned char> cut(r.begin(),
                                       r.begin() + len); // exact size: ASan sees overreads
        EXPECT_EQ(lm_item_row_read(cut.data(), len, CELL, &row), LM_TENDER_READ_FAILED);
        EXPECT_EQ(row.line_count, 1);
        EXPECT_EQ(row.priceable, 0);
    }
    EXPECT_EQ(lm_item_row_read(nullptr, 100, CELL, &row), LM_TENDER_READ_FAILED);
    r[0] = 'T';
    EXPECT_EQ(lm_item_row_read(r.data(), static_cast<int>(r.size()), CELL, &row),
              LM_TENDER_READ_FAILED);

    // No end mark: the description ends with the record.
    std::vector<unsigned char> open_end = record(s);
    // Dropping the trailing 127 leaves the description running to the record's end.
    open_end.pop_back();
    ASSERT_EQ(lm_item_row_read(open_end.data(), static_cast<int>(open_end.size()), CELL, &row), 0);
    EXPECT_EQ(lines(row), (std::vector<std::string>{"item"}));

    // A record longer than 2048 bytes, full of breaks and codes: bounded.
    std::vector<unsigned char> big = record(s);
    big.pop_back();
    // The bytes cycle through a line break, code 4 and 'z', so both the line and mark limits are
    // reached. The checks below show that the counts stop at their maximums.
    for (int i = 0; i < 3000; ++i)
        big.push_back(i % 3 == 0 ? 0x10 : (i % 3 == 1 ? 0x04 : 'z'));
    ASSERT_EQ(lm_item_row_read(big.data(), static_cast<int>(big.size()), CELL, &row), 0);
    EXPECT_EQ(row.line_count, LM_ITEM_LINES_MAX);
    EXPECT_EQ(row.mark_count, LM_ITEM_MARKS_MAX);
    EXPECT_LE(static_cast<int>(std::strlen(row.text)), LM_ITEM_TEXT_MAX);
    ASSERT_EQ(lm_item_row_read(big.data(), static_cast<int>(big.size()), 1.0, &row), 0);
    EXPECT_LE(row.line_count, LM_ITEM_LINES_MAX);

    char buf[4];
    // Indexes outside 0 to line_count-1 return -1 and leave an empty string in buf.
    EXPECT_EQ(lm_item_row_line(&row, -1, buf, sizeof buf), -1);
    EXPECT_EQ(lm_item_row_line(&row, row.line_count, buf, sizeof buf), -1);
    EXPECT_STREQ(buf, "");
}

TEST_F(ItemRows, TitlePanelInBothEditions)
{
    // Without a row, the title trims the tender name's leading blanks and upper-cases the code
    // before text "Pricing". A buffer of 8 holds only the first 7 characters.
    std::strcpy(lm_state->tender_name, "   Road works");
    std::strcpy(lm_state->tender_code, "rw-12a");
    char title[200];
    lm_browse_title(nullptr, title, sizeof title);
    EXPECT_STREQ(title, "Road works : RW-12A  Pricing");

    ItemSpec s;
    s.n = {0, 4, 12, 0, 7, 0};
    s.description = "Short\x10text";
    ASSERT_EQ(read(s), 0);
    lm_browse_title(&row, title, sizeof title);
    EXPECT_STREQ(title, "04.12.007  Short text");

    // A description longer than 40 characters shows "..." followed by its first 40 characters, so
    // the final "b" is dropped.
    s.description = std::string(40, 'a') + "b";
    ASSERT_EQ(read(s), 0);
    lm_browse_title(&row, title, sizeof title);
    EXPECT_EQ(std::string(title), "04.12.007  ..." + std::string(40, 'a'));
    char small[8];
    lm_browse_title(nullptr, small, sizeof small);
    EXPECT_STREQ(small, "Road wo");

    // Right-to-left: stored visual, reading order as the parts above.
    LmBiDiMode = 1;
    s.description = "Short";
    ASSERT_EQ(read(s), 0);
    lm_browse_title(&row, title, sizeof title);
    EXPECT_EQ(lm_dos_to_display(title, -1, LM_DIR_RTL).toStdString(), "04.12.007  Short");
    lm_browse_title(nullptr, title, sizeof title);
    EXPECT_EQ(lm_dos_to_display(title, -1, LM_DIR_RTL).toStdString(),
              "Road works : RW-12A  Pricing");
}

// Records of every length with bytes of every kind: whatever the file holds,
// the row stays within its buffers and its lines within its text.
TEST_F(ItemRows, AnyBytesKeepTheRowWithinItsBuffers)
{
    // A fixed seed makes every round repeat the same bytes when a failure is traced.
    std::mt19937 random(13);
    // The end marks last: odd rounds leave them out, so that their
    // descriptions run to the end of the record.
    const unsigned char alphabet[] = {' ',  'a',  'Z',  0x01, 0x07, 0x08,
                                      0x10, 0x1F, 0x80, 0xFF, 0x7F, 0x00};
    for (int round = 0; round < 400; ++round) {
        const bool long_text = round % 2 == 1;
        // Odd rounds draw letters only from the alphabet entries before 0x7F and 0x00, and turn
        // any random 0x7F or 0 into 'q'.
        const std::size_t letters = sizeof alphabet - (long_text ? 2 : 0);
        int len = static_cast<int>(random() % 2600);
        std::vector<unsigned char> rec(static_cast<std::size_t>(len));
        for (unsigned char& b : rec) {
            // About two bytes in three come from the alphabet, and the rest are any byte value.
            b = random() % 3 ? alphabet[random() % letters] : static_cast<unsigned char>(random());
            if (long_text && (b == 0x7F || b == 0))
                b = 'q';
        }
        // Byte 0 is forced to the item kind, so the length alone decides between 0 and
        // LM_TENDER_READ_FAILED.
        if (len > 0)
            rec[0] = LM_KIND_ITEM;
        for (double cell : {CELL, 1.0}) {
            int rc = lm_item_row_read(rec.data(), len, cell, &row);
            SCOPED_TRACE(testing::Message() << "round " << round << " length " << len);
            ASSERT_EQ(rc, len >= LM_ITEM_DESCRIPTION ? 0 : LM_TENDER_READ_FAILED);
            ASSERT_GE(row.line_count, 1);
            ASSERT_LE(row.line_count, LM_ITEM_LINES_MAX);
            ASSERT_LE(row.mark_count, LM_ITEM_MARKS_MAX);
            const int text_len = static_cast<int>(std::strlen(row.text));
            ASSERT_LE(text_len, LM_ITEM_TEXT_MAX);
            // The lines must tile row.text from offset 0 without gaps, within its length, and each
            // mark must point inside its line with a code from 1 to 7.
            int end = 0;
            for (int i = 0; i < row.line_count; ++i) {
                ASSERT_EQ(row.line_start[i], end);
                end += row.line_len[i];
                if (row.rewrapped) {
                    ASSERT_LE(row.line_len[i], LM_ITEM_WRAP_COLUMNS);
                }
            }
            ASSERT_LE(end, text_len);
            for (int i = 0; i < row.mark_count; ++i) {
                ASSERT_LT(row.marks[i].line, row.line_count);
                ASSERT_LE(row.marks[i].column, row.line_len[row.marks[i].line]);
                ASSERT_TRUE(row.marks[i].code >= 1 && row.marks[i].code <= 7);
            }
            // Cells and title are built only to run them on these rows, and their results are not
            // checked.
            LmItemCells cells;
            lm_item_row_cells(&row, &cells);
            char title[256];
            lm_browse_title(&row, title, sizeof title);
        }
    }
}
