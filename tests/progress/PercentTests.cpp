#include <gtest/gtest.h>

#include "archive/ZipFile.hpp"

namespace corvane {
namespace {

struct TPercentCase {
  int64_t Done;
  int64_t Total;
  int Percent;
};

class ProgressPercent : public ::testing::TestWithParam<TPercentCase> {};

TEST_P(ProgressPercent, IsDoneInWholePercentOfTotal) {
  EXPECT_EQ((TZipProgress{u"a", GetParam().Done, GetParam().Total}.Percent()), GetParam().Percent);
}

// Nothing to do, rounding down, the end, and beyond it and past 32 bits.
INSTANTIATE_TEST_SUITE_P(Cases, ProgressPercent,
                         ::testing::Values(TPercentCase{0, 0, 0}, TPercentCase{2, 3, 66},
                                           TPercentCase{10, 10, 100}, TPercentCase{11, 10, 100},
                                           TPercentCase{int64_t{3} << 40, int64_t{4} << 40, 75}));

}  // namespace
}  // namespace corvane
