// What fuzzing found in the decompressor, one row per finding: the bytes, how they are read, and
// what must come out.
#include <gtest/gtest.h>

#include <zlib.h>

#include <ostream>
#include <string>
#include <vector>

#include "archive/ZStream.hpp"
#include "tests/support/Deflate.hpp"
#include "tests/support/ExpectError.hpp"
#include "tests/support/Streams.hpp"

namespace corvane::test {
namespace {

constexpr int Raw = RawWindowBits;

// Runs of one byte broken every few bytes: the stream ends in long matches.
TBytes Runs() {
  TBytes Plain(100000, 'a');
  for (size_t At = 0; At < Plain.size(); At += 7) Plain[At] = 'b';
  return Plain;
}

struct TFinding {
  std::string Name;
  TBytes Input;
  int WindowBits;
  int32_t Piece;
  TBytes Output;      // what must come out, when Error is empty
  std::string Error;  // EZDecompressionError's message
  friend void PrintTo(const TFinding& Finding, std::ostream* Out) { *Out << Finding.Name; }
};

class DecompressorFinding : public ::testing::TestWithParam<TFinding> {};

// The data ends with the source: zlib still holds output, or an error, for bytes it has taken in.
TEST_P(DecompressorFinding, GivesEverythingUpToTheEndOfTheSource) {
  const TFinding& Finding = GetParam();
  TReadOnlyBytesStream Source(Finding.Input);
  TZDecompressionStream Stream(Source, Finding.WindowBits);
  if (Finding.Error.empty()) {
    EXPECT_EQ(ReadToEnd(Stream, Finding.Piece), Finding.Output);
    EXPECT_EQ(Source.Position(), Source.Size());
  } else {
    ExpectError<EZDecompressionError>([&] { ReadToEnd(Stream, Finding.Piece); }, Finding.Error);
  }
}

std::vector<TFinding> Findings() {
  const TBytes Plain = Runs();
  return {
      {"DistanceTooFarBackAfterTheLastByte", {0x0B, 0x00, 0x2B, 0xC9}, Raw, 1, {}, "data error"},
      {"RawEndingInMatchesByteByByte", ZLibDeflate(Plain, 9, Raw), Raw, 1, Plain, ""},
      {"RawEndingInMatchesInPiecesOf100", ZLibDeflate(Plain, 9, Raw), Raw, 100, Plain, ""},
  };
}

INSTANTIATE_TEST_SUITE_P(Fuzzing, DecompressorFinding, ::testing::ValuesIn(Findings()), [](const auto& Info) {
  return Info.param.Name;
});

}  // namespace
}  // namespace corvane::test
