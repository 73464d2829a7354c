// What fuzzing found in the decompressor, one row per finding: the bytes, how they are read, and
// what must come out.
#include <gtest/gtest.h>

#include <zlib.h>

#include <ostream>
#include <string>
#include <vector>

#include "archive/ZStream.hpp"
#include "tests/entries/EntryTestSupport.hpp"

namespace corvane::test {
namespace {

constexpr int Raw = -15;

TBytes Deflated(const TBytes& Plain, int WindowBits) {
  z_stream Z{};
  EXPECT_EQ(deflateInit2(&Z, 9, Z_DEFLATED, WindowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  TBytes Out(deflateBound(&Z, static_cast<uLong>(Plain.size())));
  Z.next_in = const_cast<Bytef*>(Plain.data());
  Z.avail_in = static_cast<uInt>(Plain.size());
  Z.next_out = Out.data();
  Z.avail_out = static_cast<uInt>(Out.size());
  EXPECT_EQ(deflate(&Z, Z_FINISH), Z_STREAM_END);
  Out.resize(Z.total_out);
  deflateEnd(&Z);
  return Out;
}

// Runs of one byte broken every few bytes: the stream ends in long matches.
TBytes Runs() {
  TBytes Plain(100000, 'a');
  for (size_t At = 0; At < Plain.size(); At += 7) Plain[At] = 'b';
  return Plain;
}

// Reads in pieces of Piece bytes until a read gives 0.
TBytes ReadInPieces(TStream& Stream, int32_t Piece) {
  TBytes Output;
  TBytes Buffer(static_cast<size_t>(Piece));
  while (const int32_t Got = Stream.Read(Buffer.data(), Piece)) Output.insert(Output.end(), Buffer.begin(), Buffer.begin() + Got);
  return Output;
}

struct TFinding {
  std::string Name;
  TBytes Input;
  int WindowBits;
  int32_t Piece;
  TBytes Output;        // what must come out, when Error is empty
  std::string Error;    // EZDecompressionError's message
  friend void PrintTo(const TFinding& Finding, std::ostream* Out) { *Out << Finding.Name; }
};

class DecompressorFinding : public ::testing::TestWithParam<TFinding> {};

// The data ends with the source: zlib still holds output, or an error, for bytes it has taken in.
TEST_P(DecompressorFinding, GivesEverythingUpToTheEndOfTheSource) {
  const TFinding& Finding = GetParam();
  TReadOnlyBytesStream Source(Finding.Input);
  TZDecompressionStream Stream(Source, Finding.WindowBits);
  if (Finding.Error.empty()) {
    EXPECT_EQ(ReadInPieces(Stream, Finding.Piece), Finding.Output);
    EXPECT_EQ(Source.Position(), Source.Size());
  } else {
    ExpectError<EZDecompressionError>([&] { ReadInPieces(Stream, Finding.Piece); }, Finding.Error);
  }
}

std::vector<TFinding> Findings() {
  const TBytes Plain = Runs();
  return {
      {"DistanceTooFarBackAfterTheLastByte", {0x0B, 0x00, 0x2B, 0xC9}, Raw, 1, {}, "data error"},
      {"RawEndingInMatchesByteByByte", Deflated(Plain, Raw), Raw, 1, Plain, ""},
      {"RawEndingInMatchesInPiecesOf100", Deflated(Plain, Raw), Raw, 100, Plain, ""},
  };
}

INSTANTIATE_TEST_SUITE_P(Fuzzing, DecompressorFinding, ::testing::ValuesIn(Findings()),
                         [](const auto& Info) { return Info.param.Name; });

}  // namespace
}  // namespace corvane::test
