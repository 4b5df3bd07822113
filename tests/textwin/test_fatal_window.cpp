// The fatal-error window, the locked-file window and the urgent message, as
// a user meets them: their texts, the keys they take, how the program ends.
#include "edition_fixture.h"
#include "shell/codepage.h"
#include "shell/fatal.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "test_support.h"
#include "textwin/cells.h"
#include "textwin/fatalwin.h"
#include "textwin/keys.h"
#include "textwin/lockwait.h"
#include "textwin/snapshot.h"
#include "textwin/window.h"

#include <QFile>
#include <cstdio>
#include <gtest/gtest.h>

namespace
{

// Each wait for a key prints the screen to standard error, then answers.
int answers_left = 0;
bool print_and_answer()
{
    std::fprintf(stderr, "%s", lm_snapshot_text().toUtf8().constData());
    if (answers_left-- <= 0)
        std::_Exit(5); // a window waited for more keys than expected
    lm_record_key(0x0D, 0);
    return true;
}

class Reports : public testsupport::EnglishEdition
{
  protected:
    void SetUp() override
    {
        EnglishEdition::SetUp();
        lm_install_fatal_window();
    }
    void TearDown() override
    {
        lm_set_fatal_presenter(nullptr);
        EnglishEdition::TearDown();
    }
};

TEST_F(Reports, FatalErrorShowsItsWindowAndEndsWithMinus99)
{
    EXPECT_EXIT(
        {
            answers_left = 2; // the category box, then the window
            lm_set_key_source(print_and_answer);
            lm_fatal(lm_place("c:\\src\\Cbwopen.cpp", 22), 1, 0);
            std::_Exit(6);
        },
        ::testing::ExitedWithCode(-99 & 0xff),
        "message: .*MEMORY ERROR(.|\n)*=== window 1: Fatal error\n"
        "Error 1:  Not enough memory\nMEMORY ERROR\nNote the details below and call support.\n"
        "Error:1 - please report it to support\ncbwopen \\(22\\)\n\\[OK");
}

TEST_F(Reports, FatalErrorThatContinuesClosesItsWindow)
{
    answers_left = 2;
    lm_set_key_source(print_and_answer);
    lm_fatal("here (1)", 15, LM_FATAL_CONTINUE);
    EXPECT_EQ(wno_opn, 0);
    EXPECT_EQ(answers_left, 0);
}

TEST_F(Reports, LockedFileWindowNamesTheFileAndEndsWithZero)
{
    std::string path = testsupport::temp_dir() + "/held.lrm";
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EXIT(
        {
            answers_left = 1;
            lm_set_key_source(print_and_answer);
            lmlockcheck(path.c_str());
            std::_Exit(6);
        },
        ::testing::ExitedWithCode(0),
        "This file is in use:\nheld.lrm\n.*\nClose the program that uses it,\n"
        "then start Pricora again.");
    EXPECT_EQ(lmlockcheck((path + ".missing").c_str()), 0);
}

TEST_F(Reports, LockedFileWindowIsOpenedOnce)
{
    lmlockwait("/tmp/a.lrm", 1);
    int first = lm_lockwdo;
    lmlockwait("/tmp/a.lrm", 1);
    EXPECT_EQ(lm_lockwdo, first);
    EXPECT_EQ(wno_opn, 1);
    lmlockwait("/tmp/a.lrm", 0);
    EXPECT_EQ(wno_opn, 0);
    EXPECT_EQ(lm_lockwdo, 0);
}

// urgntmsg: every key but Escape rings the bell; Escape ends it.
std::vector<int> urgent_keys;
bool urgent_source()
{
    if (urgent_keys.empty())
        return false;
    lm_record_key(urgent_keys.front(), 0);
    urgent_keys.erase(urgent_keys.begin());
    return true;
}

TEST_F(Reports, UrgentMessageTakesOnlyEscape)
{
    urgent_keys = {0x0D, 'A', 0x74, 0x1B};
    lm_set_key_source(urgent_source);
    int bells = lm_bell_count;
    EXPECT_EQ(urgntmsg("Title", "Something happened"), 0);
    EXPECT_EQ(lm_bell_count - bells, 4); // one on showing, three refused keys
    EXPECT_TRUE(urgent_keys.empty());
    EXPECT_EQ(wno_opn, 0);
}

} // namespace
