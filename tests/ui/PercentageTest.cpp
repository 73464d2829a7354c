/*
 * Checks that CompressionPercentage gives the whole percentage that 80-bit floating-point
 * arithmetic would give. A table pins chosen results on every platform, among them ties, near
 * ties, empty sizes and sizes past 32 bits. Where long double has a 64-bit mantissa, the same
 * function is also compared with the hardware's own result, over all small pairs and over many
 * random large ones.
 */
#include "ui/Percentage.hpp"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

namespace corvane {
namespace {

struct TPercentageCase {
  uint64_t Compressed;
  uint64_t Uncompressed;
  int64_t Expected;
};

class PercentageTable : public ::testing::TestWithParam<TPercentageCase> {};

TEST_P(PercentageTable, RoundsAsExtendedPrecisionDoes) {
  const TPercentageCase& Case = GetParam();
  EXPECT_EQ(CompressionPercentage(Case.Compressed, Case.Uncompressed), Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PercentageTable,
    ::testing::Values(
        TPercentageCase{1, 8, 12},                             // 12.5, half to even
        TPercentageCase{3, 8, 38},                             // 37.5, half to even
        TPercentageCase{27, 200, 14},                          // 13.5 lands just above the half
        TPercentageCase{59, 200, 29},                          // 29.5 lands just below the half
        TPercentageCase{47, 40, 117},                          // 117.5 lands just below the half
        TPercentageCase{110, 100, 110},                        // grew when compressed
        TPercentageCase{0, 100, 0}, TPercentageCase{5, 0, 0},  // nothing uncompressed
        TPercentageCase{0, 0, 0}, TPercentageCase{100, 100, 100}, TPercentageCase{1, 3, 33},
        TPercentageCase{2, 3, 67}, TPercentageCase{1, 4294967295u, 0},
        TPercentageCase{uint64_t{5} << 31, uint64_t{5} << 32, 50},  // past 4 GiB
        TPercentageCase{uint64_t{1} << 40, 3, 36650387592533}, TPercentageCase{4294967295u, 1, 429496729500},
        TPercentageCase{4294967295u, 4294967295u, 100}));

#if LDBL_MANT_DIG == 64
// Where long double is the 80-bit format, the hardware is the reference.
int64_t HardwarePercentage(uint32_t Compressed, uint32_t Uncompressed) {
  // The division comes first and is rounded to 64 bits before the multiplication. Multiplying
  // first would change results: 59 * 100 / 200 is exactly 29.5 and would round to 30 instead of
  // 29.
  const long double Quotient = static_cast<long double>(Compressed) / Uncompressed;
  // llrint follows the current rounding mode, which by default is to nearest with ties to even.
  return std::llrint(Quotient * 100);
}

TEST(Percentage, MatchesTheFpuOnSmallSizes) {
  for (uint32_t Uncompressed = 1; Uncompressed <= 400; ++Uncompressed) {
    // Going up to twice the size also covers files that grew, up to 200 percent.
    for (uint32_t Compressed = 0; Compressed <= 2 * Uncompressed; ++Compressed) {
      ASSERT_EQ(CompressionPercentage(Compressed, Uncompressed), HardwarePercentage(Compressed, Uncompressed))
          << Compressed << " of " << Uncompressed;
    }
  }
}

TEST(Percentage, MatchesTheFpuOnLargeSizes) {
  // The fixed seed repeats the same draws on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 Random(20110914);
  std::uniform_int_distribution<uint32_t> Size(1, UINT32_MAX);
  for (int Draw = 0; Draw < 200000; ++Draw) {
    const uint32_t Uncompressed = Size(Random);
    // 2ull keeps the product in 64 bits: for 3000000000 the divisor is 6000000001, where 32 bits
    // would wrap. The remainder never exceeds the draw, so it fits back into 32 bits.
    const uint32_t Compressed = Size(Random) % (Uncompressed * 2ull + 1);
    ASSERT_EQ(CompressionPercentage(Compressed, Uncompressed), HardwarePercentage(Compressed, Uncompressed))
        << Compressed << " of " << Uncompressed;
  }
}
#endif

}  // namespace
}  // namespace corvane
