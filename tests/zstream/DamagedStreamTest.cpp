// Damaged, truncated and random input: each inflating stream, zlib's and ISA-L's, reports it or
// comes up short, and never crashes, hangs or reads outside its source.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include "archive/ZStream.hpp"
#include "archive/codec/deflate/IsalInflateStream.hpp"
#include "platform/Stream.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Deflate.hpp"
#include "tests/support/ExpectError.hpp"

namespace corvane {
namespace {

using test::ExpectError;
using test::MixedData;
using test::RandomBytes;
using test::RawWindowBits;
using test::ZLibDeflate;

// A function-local static is built at the first call and lives until the program ends, so the
// cases share one copy and references to it stay valid.
const TBytes& Original() {
  static const TBytes Data = MixedData(50000);
  return Data;
}

const TBytes& Valid() {
  // Raw deflate has no wrapper and so no checksum. Damage can be noticed only through the
  // structure of the data, and a changed byte may decode to wrong output without an error.
  static const TBytes Compressed = ZLibDeflate(Original(), Z_DEFAULT_COMPRESSION, RawWindowBits);
  return Compressed;
}

// Keep must not exceed the size of the valid stream, because the end iterator is computed without
// a check.
TBytes Truncated(size_t Keep) { return TBytes(Valid().begin(), Valid().begin() + static_cast<ptrdiff_t>(Keep)); }

// The quarter of a valid stream gets the inflater decoding before the noise reaches it. The seed
// is fixed by each case, so a failure can be repeated with the same bytes.
TBytes RandomAfterValidStart(uint32_t Seed) {
  TBytes Result = Truncated(Valid().size() / 4);
  const TBytes Noise = RandomBytes(20000, Seed);
  Result.insert(Result.end(), Noise.begin(), Noise.end());
  return Result;
}

TBytes WithFlippedByte(size_t At) {
  TBytes Result = Valid();
  // XOR with a non-zero mask changes the byte whatever its value was, so the input is sure to
  // differ from the valid stream.
  Result[At] ^= 0x5A;
  return Result;
}

enum TDamageOutcome {
  dmShortPrefix,  // no error; the output is a prefix of the original, then reads of 0
  dmDataError,    // EZDecompressionError "data error"
  dmSafeEnd,      // either; what matters is that it ends
};

// Make is called in the test body, so the input is built when its case runs and not when the table
// is registered.
struct TDamageCase {
  const char* Name;
  std::function<TBytes()> Make;
  TDamageOutcome Outcome;
  friend void PrintTo(const TDamageCase& Case, std::ostream* Out) { *Out << Case.Name; }
};

enum TInflater { inZlib, inIsal };

// The result reads from Source, which therefore has to outlive it. The window bits are passed to
// the zlib stream alone, since the other constructor takes just the source.
std::unique_ptr<TStream> MakeInflater(TInflater Inflater, TStream& Source) {
  if (Inflater == inIsal) return std::make_unique<TIsalInflateStream>(Source);
  return std::make_unique<TZDecompressionStream>(Source, RawWindowBits);
}

class DamagedStream : public ::testing::TestWithParam<std::tuple<TDamageCase, TInflater>> {};

TEST_P(DamagedStream, EndsSafely) {
  const TDamageCase& Case = std::get<0>(GetParam());
  const TBytes Input = Case.Make();
  TMemoryStream Source(Input);
  const std::unique_ptr<TStream> Inflater = MakeInflater(std::get<1>(GetParam()), Source);
  TStream& Decompressor = *Inflater;
  // Deflate expands at most 1032:1; more reads than that could fill means a loop.
  const size_t Limit = 1032 * Input.size() + 1;
  TBytes Output;
  // ASSERT_LE returns from this lambda and not from the test, which is enough to break an endless
  // loop. For a 4-byte input the limit is 1032 * 4 + 1 = 4129 bytes.
  const auto ReadAll = [&] {
    TBytes Piece(8192);
    while (const int32_t Got = Decompressor.Read(Piece.data(), 8192)) {
      Output.insert(Output.end(), Piece.begin(), Piece.begin() + Got);
      ASSERT_LE(Output.size(), Limit);
    }
  };

  switch (Case.Outcome) {
    case dmShortPrefix:
      ReadAll();
      EXPECT_LE(Output.size(), Original().size());
      EXPECT_TRUE(std::equal(Output.begin(), Output.end(), Original().begin()));
      // Reading once more shows that the end is a lasting state: the stream goes on giving 0 and
      // does not start again or raise an error.
      EXPECT_EQ(Decompressor.Read(Output.data(), 1), 0);
      break;
    case dmDataError: ExpectError<EZDecompressionError>(ReadAll, "data error"); break;
    // Wrong output is accepted here, but an exception of another type still fails the test, and so
    // does output beyond the limit.
    case dmSafeEnd: try { ReadAll();
      } catch (const EZDecompressionError&) {
      }
      break;
  }
  // An inflater that reads ahead and then moves its source back must not leave it beyond the end.
  EXPECT_LE(Source.Position(), Source.Size());
}

// Combine pairs each of the 15 inputs with both inflaters, which gives 30 tests.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedStream,
    ::testing::Combine(::testing::Values(
        TDamageCase{"Empty", [] { return TBytes{}; }, dmShortPrefix},
        TDamageCase{"OneByteOfAValidStream", [] { return Truncated(1); }, dmShortPrefix},
        TDamageCase{"HalfOfAValidStream", [] { return Truncated(Valid().size() / 2); }, dmShortPrefix},
        TDamageCase{"AllButTheLastByte", [] { return Truncated(Valid().size() - 1); }, dmShortPrefix},
        TDamageCase{"ReservedBlockType",
                    [] {
                      // In the first byte, 0x07, the lowest bit marks the last block and the next
                      // two bits hold type 3, which deflate reserves.
                      return TBytes{0x07, 0x00, 0x00, 0x00};
                    },
                    dmDataError},
        TDamageCase{"StoredLengthWithoutItsComplement",
                    [] {
                      // After the header of a last, stored block comes the length 5. Its
                      // complement should be 0xFFFA but is 0, so the block must be refused before
                      // anything is copied.
                      return TBytes{0x01, 0x05, 0x00, 0x00, 0x00};
                    },
                    dmDataError},
        TDamageCase{"DistanceBeforeTheStart",  // fixed codes: literal 'a', then length 3 at distance 2
                    [] {
                      return TBytes{0x4B, 0x04, 0x42, 0x00};
                    },
                    dmDataError},
        TDamageCase{"FlippedByteInTheMiddle", [] { return WithFlippedByte(Valid().size() / 2); }, dmSafeEnd},
        TDamageCase{"FlippedFirstByte", [] { return WithFlippedByte(0); }, dmSafeEnd},
        TDamageCase{"RandomAfterValidStart1", [] { return RandomAfterValidStart(1); }, dmSafeEnd},
        TDamageCase{"RandomAfterValidStart2", [] { return RandomAfterValidStart(2); }, dmSafeEnd},
        TDamageCase{"RandomAfterValidStart3", [] { return RandomAfterValidStart(3); }, dmSafeEnd},
        TDamageCase{"AllRandom", [] { return RandomBytes(20000, 7); }, dmSafeEnd},
        TDamageCase{"AllOnes", [] { return TBytes(1000, 0xFF); }, dmSafeEnd},
        TDamageCase{"AllZeros", [] { return TBytes(1000, 0x00); }, dmSafeEnd}),
        ::testing::Values(inZlib, inIsal)),
    [](const auto& Info) {
      // Test names have to be unique within the suite, so the suffix tells the two runs of one
      // input apart.
      return std::string(std::get<0>(Info.param).Name) + (std::get<1>(Info.param) == inIsal ? "_Isal" : "_Zlib");
    });

}  // namespace
}  // namespace corvane
