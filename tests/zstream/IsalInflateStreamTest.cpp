// ISA-L's inflating stream gives zlib's data and its CRC-32, stops at the end of the deflate data
// however much follows, and keeps that CRC-32 across reads of any size.
#include <gtest/gtest.h>

#include <zlib.h>

#include "archive/codec/deflate/IsalInflateStream.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Deflate.hpp"

namespace corvane {
namespace {

using test::MixedData;
using test::ZLibDeflate;

struct TReadCase {
  const char* Name;
  size_t DataSize;
  int32_t ReadSize;
  size_t Trailing;  // bytes after the deflate data
};

class IsalInflateStream : public ::testing::TestWithParam<TReadCase> {};

TEST_P(IsalInflateStream, GivesTheDataAndItsCrc) {
  const TBytes Original = MixedData(GetParam().DataSize);
  TBytes Compressed = ZLibDeflate(Original);
  Compressed.resize(Compressed.size() + GetParam().Trailing, 0x5A);
  TMemoryStream Source(Compressed);
  TIsalInflateStream Inflater(Source);
  TBytes Output;
  TBytes Block(static_cast<size_t>(GetParam().ReadSize));
  while (const int32_t Got = Inflater.Read(Block.data(), GetParam().ReadSize)) {
    Output.insert(Output.end(), Block.begin(), Block.begin() + Got);
    ASSERT_LE(Output.size(), Original.size());
  }
  EXPECT_EQ(Output, Original);
  EXPECT_EQ(Inflater.Crc(), crc32_z(0, Original.data(), Original.size()));
  EXPECT_EQ(Inflater.Position(), static_cast<int64_t>(Original.size()));
  EXPECT_EQ(Inflater.Read(Block.data(), 1), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, IsalInflateStream,
                         ::testing::Values(TReadCase{"Empty", 0, 4096, 0},
                                           TReadCase{"SmallInOneRead", 1000, 65536, 0},
                                           TReadCase{"LargeInSmallReads", 3 << 20, 777, 0},
                                           TReadCase{"LargeInLargeReads", 3 << 20, 1 << 20, 0},
                                           TReadCase{"FollowedByOtherBytes", 200000, 4096, 100000}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace corvane
