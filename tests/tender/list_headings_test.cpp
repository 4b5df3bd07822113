// Column headings of the bill-of-quantities lists: the texts of each list
// mode, the lines at "@", the heading area's height and the numbered
// headings, in both editions' catalogues.
#include "bidder_fixture.h"
#include "shell/codepage.h"
#include "shell/texts.h"
#include "tender/list_headings.h"
#include "test_support.h"

#include <fstream>
#include <string>
#include <vector>

using namespace bidder_test;

namespace
{

using Lines = std::vector<std::vector<std::string>>;

// Every heading's lines in reading order (UTF-8).
Lines reading_lines(const LmListHeadings& h)
{
    // Each heading is converted line by line through lm_dos_to_display, right to left when
    // LmBiDiMode is set and left to right otherwise, so the Hebrew headings compare in reading
    // order and not in stored order.
    Lines out;
    // Only the first h.count headings are read, and only the first h.lines[i] lines of each, so
    // slots past them never reach the comparison.
    for (int i = 0; i < h.count; ++i) {
        std::vector<std::string> l;
        for (int j = 0; j < h.lines[i]; ++j)
            l.push_back(lm_dos_to_display(h.text[i][j], -1, LmBiDiMode ? LM_DIR_RTL : LM_DIR_LTR)
                            .toStdString());
        out.push_back(l);
    }
    return out;
}

// Edition 1 loads with the left-to-right catalogue conversion and every other edition with the
// right-to-left one; a load that does not return 0 stops the test.
void load_catalogue(const char* file, int edition)
{
    lm_set_edition(edition);
    std::string path = testsupport::binary_dir() + "/bin/texts/" + file;
    ASSERT_EQ(lm_load_texts(path.c_str(),
                            edition == 1 ? lm_catalogue_to_dos_ltr : lm_catalogue_to_dos_rtl),
              0);
}

// A catalogue of our own in the Hebrew edition's form.
void load_hebrew_body(const std::string& body)
{
    lm_set_edition(0);
    std::string path = testsupport::temp_dir() + "/headings.txt";
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before lm_load_texts reads it.
    std::ofstream(path) << body;
    ASSERT_EQ(lm_load_texts(path.c_str(), lm_catalogue_to_dos_rtl), 0);
}

} // namespace

class ListHeadings : public ::testing::Test
{
  protected:
    // Tests change lm_heading_number and load other catalogues, so both are put back here (number
    // 1, English texts) and the next test starts from the same state.
    void TearDown() override
    {
        lm_heading_number = 1;
        testsupport::load_english_texts();
    }
};

TEST_F(ListHeadings, TextNumbersPerListMode)
{
    // Six consecutive texts per mode: mode 1 columns 0..5 give 3585..3590, mode 2 gives
    // 3591..3596, mode 3 gives 3597..3602; mode 0, mode 4 and columns 6 or -1 give 0.
    struct {
        int mode, column, text;
    } cases[] = {{1, 0, 3585}, {1, 5, 3590}, {2, 0, 3591}, {2, 5, 3596}, {3, 0, 3597},
                 {3, 5, 3602}, {0, 0, 0},    {4, 0, 0},    {1, 6, 0},    {1, -1, 0}};
    for (auto c : cases)
        EXPECT_EQ(lm_list_heading_text(c.mode, c.column), c.text) << c.mode << " " << c.column;
    LmListHeadings h;
    // Mode 0 is accepted but yields no headings and no height, while modes 4 and -1 are refused
    // with -1.
    EXPECT_EQ(lm_list_headings(0, &h), 0);
    EXPECT_EQ(h.count, 0);
    EXPECT_EQ(h.height, 0);
    EXPECT_EQ(lm_list_headings(4, &h), -1);
    EXPECT_EQ(lm_list_headings(-1, &h), -1);
    // The two refused calls leave the count at 0.
    EXPECT_EQ(h.count, 0);
}

TEST_F(ListHeadings, EnglishCatalogue)
{
    load_catalogue("pricora.txt", 1);
    // Number 2 is the "2 " that prefixes mode 3's last two headings below.
    lm_heading_number = 2;
    struct {
        int mode;
        Lines want;
    } cases[] = {
        {1, {{"Code"}, {"Description"}, {"Unit"}, {"Quantity"}, {"Unit", "price"}, {"Amount"}}},
        {2,
         {{"Code"},
          {"Title"},
          {"Amount"},
          {"Discount", "%"},
          {"After", "discount"},
          {"Net", "amount"}}},
        // "Bid" begins with the first three characters of text 2664.
        {3,
         {{"Code"},
          {"Description"},
          {"Unit"},
          {"Quantity"},
          {"2 Bid", "price"},
          {"2 Bid", "amount"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        LmListHeadings h;
        ASSERT_EQ(lm_list_headings(c.mode, &h), 0);
        // Every mode fills all LM_HEADINGS headings, and the two-line headings such as
        // "Unit"/"price" give a height of 2.
        EXPECT_EQ(h.count, LM_HEADINGS);
        EXPECT_EQ(h.height, 2);
        EXPECT_EQ(reading_lines(h), c.want);
    }
}

TEST_F(ListHeadings, HebrewCatalogueInReadingOrder)
{
    load_catalogue("pricorah.txt", 0);
    LmListHeadings h;
    ASSERT_EQ(lm_list_headings(1, &h), 0);
    EXPECT_EQ(h.height, 2);
    Lines want = {{"מספר"}, {"תיאור"}, {"יחידה"}, {"כמות"}, {"מחיר", "יחידה"}, {"סכום"}};
    EXPECT_EQ(reading_lines(h), want);
    ASSERT_EQ(lm_list_headings(3, &h), 0); // no Hebrew heading begins with those texts
    // Mode 3's fifth heading gets no number prefix, unlike the English catalogue's "2 Bid".
    EXPECT_EQ(reading_lines(h)[4], (std::vector<std::string>{"מחיר", "מוצע"}));
}

TEST_F(ListHeadings, NumberingHeightAndLongHeadings)
{
    // The prefixes: five characters of 2663, three of 2664 and 2665; a part
    // after "@" is numbered on its own.
    load_hebrew_body("2663\tחלופה א\n2664\tהצעה\n2665\tגרסה\n"
                     "3585\tחלופ\n3586\tחלופה@ב\n3587\tמחיר@הצעת מחיר\n"
                     "3588\tגרס@שורה@שלישית\n3589\tא@ב@ג@ד@ה@ו\n3590\tהצ\n");
    // Traced with number 7: "חלופ" is shorter than the five-character prefix of 2663 and stays
    // bare, "חלופה" matches it, "הצעת מחיר" begins with three characters of 2664, "גרס" matches
    // 2665, and "הצ" is too short.
    lm_heading_number = 7;
    LmListHeadings h;
    ASSERT_EQ(lm_list_headings(1, &h), 0);
    Lines want = {{"חלופ"},
                  {"7 חלופה", "ב"},
                  {"מחיר", "7 הצעת מחיר"},
                  {"7 גרס", "שורה", "שלישית"},
                  {"א", "ב", "ג", "ד ה ו"},
                  {"הצ"}};
    EXPECT_EQ(reading_lines(h), want);
    // One heading uses every allowed line, so the heading area reaches its maximum height.
    EXPECT_EQ(h.height, LM_HEADING_LINES_MAX);
}

TEST_F(ListHeadings, NumberFollowsTheBid)
{
    // The expected number is count + 1 when no bid is current and the current bid otherwise: {0,0}
    // gives 1, {2,0} gives 3, {2,2} gives 2.
    testsupport::load_english_texts();
    struct {
        int count, current, number;
    } cases[] = {{0, 0, 1}, {2, 0, 3}, {2, 2, 2}};
    for (auto c : cases) {
        QJsonObject src = source(QJsonArray{0, 2, 2, 0, 3, 0});
        QJsonObject settings = src["settings"].toObject();
        settings.insert("submission_count", c.count);
        settings.insert("current_submission", c.current);
        src.insert("settings", settings);
        src.insert("items", QJsonArray{item({0, 1, 1, 0, 1, 0}, 0, 1)});
        if (c.count > 0)
            src.insert("submissions",
                       QJsonArray{QJsonObject{{"number", c.count}, {"name", "Bidder"}}});
        open(src);
        // Set to -1 first so a passing check shows that the refresh wrote the number and that it
        // is not left over.
        lm_heading_number = -1;
        lm_heading_number_refresh();
        EXPECT_EQ(lm_heading_number, c.number) << c.count << " " << c.current;
        // Closed each round so the next case opens a fresh tender.
        lm_close_tender();
    }
}
