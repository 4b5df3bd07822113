// A test that runs in a fresh English edition: every widget module as the
// program starts and the English text catalogue loaded; a drop-down menu
// left open by a test is closed before the next. For test programs linked
// with the entry layer (its reset).
#pragma once
#include "entry/reset_state.h"
#include "test_support.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace testsupport
{

class EnglishEdition : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        lm_reset_state();
        ASSERT_EQ(load_english_texts(), 0);
    }
    void TearDown() override
    {
        while (QWidget* p = QApplication::activePopupWidget())
            p->close();
        lm_reset_state();
    }
};

} // namespace testsupport
