// A test that runs in a fresh English edition: every widget module as the
// program starts and the English text catalogue loaded. For test programs
// linked with the entry layer (its reset).
#pragma once
#include "entry/reset_state.h"
#include "test_support.h"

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
    void TearDown() override { lm_reset_state(); }
};

} // namespace testsupport
