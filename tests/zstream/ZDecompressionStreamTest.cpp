/*
 * Feeds the decompressing stream with data made by zlib and checks what it returns, where it
 * leaves its source, and how it seeks. Reads refill an input block from the source, and at the end
 * of the deflate data the source is moved back to just after it, so whatever follows can be read
 * by others. Forward seeks decompress and discard, and a rewind starts again from the place where
 * the source stood at creation. The tables for seeking and for Size belong together, because Size
 * moves the stream by the same seek rules.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

#include "archive/ZStream.hpp"
#include "platform/Exceptions.hpp"
#include "platform/Stream.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Deflate.hpp"
#include "tests/support/ExpectError.hpp"
#include "tests/support/Streams.hpp"

namespace corvane {
namespace {

using test::ExpectError;
using test::MixedData;
using test::RandomBytes;
using test::RawWindowBits;
using test::ReadToEnd;
using test::ZLibDeflate;

constexpr const char* InvalidOperation = "Invalid ZStream operation!";

TBytes Concat(std::initializer_list<TBytes> Parts) {
  TBytes Result;
  for (const TBytes& Part : Parts) Result.insert(Result.end(), Part.begin(), Part.end());
  return Result;
}

// To is cut to the size of the data, so the default means up to the end. From is not cut and must
// lie within the data. A From equal to the size gives an empty result.
TBytes Slice(const TBytes& Data, size_t From, size_t To = std::string::npos) {
  return TBytes(Data.begin() + static_cast<ptrdiff_t>(From),
                Data.begin() + static_cast<ptrdiff_t>(std::min(To, Data.size())));
}

// Makes a single Read call and shrinks the buffer to what it returned, so a short read shows up as
// a shorter result.
TBytes ReadSome(TStream& Stream, int32_t Count) {
  TBytes Result(static_cast<size_t>(Count));
  Result.resize(static_cast<size_t>(Stream.Read(Result.data(), Count)));
  return Result;
}

// FixtureWindowBits and the bits used in Create may differ, as in the row where the reader has to
// recognise the format by itself.
struct TDecompressorForm {
  const char* Name;
  int FixtureWindowBits;  // how the input was made
  std::function<std::unique_ptr<TZDecompressionStream>(TStream&)> Create;
  friend void PrintTo(const TDecompressorForm& Form, std::ostream* Out) { *Out << Form.Name; }
};

class DecompressorForm : public ::testing::TestWithParam<TDecompressorForm> {};

TEST_P(DecompressorForm, ReadsTheFormatItsWindowBitsName) {
  const TBytes Data = MixedData(70000);
  TMemoryStream Source(ZLibDeflate(Data, Z_DEFAULT_COMPRESSION, GetParam().FixtureWindowBits));
  const auto Decompressor = GetParam().Create(Source);
  EXPECT_EQ(ReadToEnd(*Decompressor), Data);
}

// Bits is captured by value because the lambda runs after this function has returned.
std::function<std::unique_ptr<TZDecompressionStream>(TStream&)> WithWindowBits(int Bits) {
  return [=](TStream& Source) { return std::make_unique<TZDecompressionStream>(Source, Bits); };
}

// zlib adds 16 to the window bits for gzip and 32 to detect a zlib or gzip header, so with a
// 15-bit window 31 is 16 + 15 and 47 is 32 + 15.
INSTANTIATE_TEST_SUITE_P(
    EveryConstructor, DecompressorForm,
    ::testing::Values(
        TDecompressorForm{"SourceOnlyReadsTheZLibWrapper", 15,
                          [](TStream& Source) { return std::make_unique<TZDecompressionStream>(Source); }},
        TDecompressorForm{"Raw", RawWindowBits, WithWindowBits(RawWindowBits)},
        TDecompressorForm{"Wrapped", 15, WithWindowBits(15)}, TDecompressorForm{"Gzip", 31, WithWindowBits(31)},
        TDecompressorForm{"DetectsGzip", 31, WithWindowBits(47)}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ZDecompressionStream, WindowBitsZLibRefusesFailTheConstructor) {
  TMemoryStream Source;
  ExpectError<EZDecompressionError>([&] { TZDecompressionStream Decompressor(Source, 99); }, "stream error");
}

TEST(ZDecompressionStream, WritingFails) {
  TMemoryStream Source(ZLibDeflate(MixedData(10), 6, RawWindowBits));
  TZDecompressionStream Decompressor(Source, RawWindowBits);
  ExpectError<EZDecompressionError>([&] { Decompressor.Write("x", 1); }, InvalidOperation);
}

// A small negative offset from the beginning is accepted and leaves the stream in place, as the
// seek table shows. An offset that does not fit 32 bits has to fail instead of being cut down to
// such a value.
TEST(ZDecompressionStream, OffsetsBeyondThirtyTwoBitsAreARangeError) {
  TMemoryStream Source(ZLibDeflate(MixedData(10), 6, RawWindowBits));
  TZDecompressionStream Decompressor(Source, RawWindowBits);
  for (int64_t Offset :
       {int64_t{std::numeric_limits<int32_t>::max()} + 1, int64_t{std::numeric_limits<int32_t>::min()} - 1}) {
    ExpectError<ERangeError>([&] { Decompressor.Seek(Offset, soBeginning); }, "Range check error");
  }
}

// 1,000 bytes of data behind a 7-byte prefix and followed by other bytes.
class AfterHundredOfThousand : public ::testing::Test {
protected:
  static constexpr int64_t Start = 7;
  // Members are initialised in the order of their declaration: Compressed needs Data, and Source
  // needs both, so these lines must not be reordered. Declared last, Decompressor is destroyed
  // first, while its source still exists.
  const TBytes Data = MixedData(1000);
  const TBytes Compressed = ZLibDeflate(Data, Z_DEFAULT_COMPRESSION, RawWindowBits);
  TMemoryStream Source{Concat({TBytes(Start, 'P'), Compressed, RandomBytes(100)})};
  std::unique_ptr<TZDecompressionStream> Decompressor;

  void SetUp() override {
    // The position has to be set before the decompressor is created, since that is where it takes
    // its data to begin and where a rewind returns.
    Source.SetPosition(Start);
    Decompressor = std::make_unique<TZDecompressionStream>(Source, RawWindowBits);
    // Each test therefore starts at position 100 of 1000. If this read fails, the test body is not
    // run.
    ASSERT_EQ(ReadSome(*Decompressor, 100), Slice(Data, 0, 100));
  }
};

enum TSeekOutcome { skMoves, skInvalid, skReadError };

struct TSeekCase {
  const char* Name;
  int64_t Offset;
  TSeekOrigin Origin;
  TSeekOutcome Outcome;
  // For the rows that fail, the result is not looked at, and 0 is a mere filler.
  int64_t Result;  // also where the next read starts in Data
  friend void PrintTo(const TSeekCase& Case, std::ostream* Out) { *Out << Case.Name; }
};

class DecompressorSeek : public AfterHundredOfThousand, public ::testing::WithParamInterface<TSeekCase> {};

TEST_P(DecompressorSeek, FollowsTheSeekTable) {
  const TSeekCase& Case = GetParam();
  // Wrapped in a lambda so that ExpectError can run the call itself and catch what it throws. The
  // rows that move do not use it and seek once below.
  const auto Seek = [&] { Decompressor->Seek(Case.Offset, Case.Origin); };
  switch (Case.Outcome) {
    case skInvalid: ExpectError<EZDecompressionError>(Seek, InvalidOperation); return;
    case skReadError: ExpectError<EReadError>(Seek, "Stream read error"); return;
    case skMoves: break;
  }
  EXPECT_EQ(Decompressor->Seek(Case.Offset, Case.Origin), Case.Result);
  EXPECT_EQ(Decompressor->Position(), Case.Result);
  // Reading the rest proves that the data really continues at the reported position. For a result
  // of 1000 the expected slice is empty.
  EXPECT_EQ(ReadToEnd(*Decompressor), Slice(Data, static_cast<size_t>(Case.Result)));
  // The source must end right after the compressed bytes and not somewhere in the 100 random ones
  // that follow, although a refill may have taken those in.
  EXPECT_EQ(Source.Position(), Start + static_cast<int64_t>(Compressed.size()));
}

// The stream stands at 100. From the beginning, 0 rewinds, a smaller target such as 5 is ignored
// and returns 100, exactly 100 is refused, and a larger one skips forward. From the current
// position, 901 aims at 100 + 901 = 1001, one past the data, so the skip runs dry and ends in a
// read error. From the end only 0 is allowed.
INSTANTIATE_TEST_SUITE_P(
    EveryRow, DecompressorSeek,
    ::testing::Values(
        TSeekCase{"RewindFromBeginning", 0, soBeginning, skMoves, 0},
        TSeekCase{"BackwardFromBeginningStays", 5, soBeginning, skMoves, 100},
        TSeekCase{"NegativeFromBeginningStays", -5, soBeginning, skMoves, 100},
        TSeekCase{"ToTheCurrentPositionFails", 100, soBeginning, skInvalid, 0},
        TSeekCase{"ForwardFromBeginning", 150, soBeginning, skMoves, 150},
        TSeekCase{"ToTheEndFromBeginning", 1000, soBeginning, skMoves, 1000},
        TSeekCase{"PastTheEndFromBeginning", 1001, soBeginning, skReadError, 0},
        TSeekCase{"NothingFromCurrent", 0, soCurrent, skMoves, 100},
        TSeekCase{"ForwardFromCurrent", 50, soCurrent, skMoves, 150},
        TSeekCase{"PastTheEndFromCurrent", 901, soCurrent, skReadError, 0},
        TSeekCase{"BackwardFromCurrentFails", -1, soCurrent, skInvalid, 0},
        TSeekCase{"ToTheEnd", 0, soEnd, skMoves, 1000}, TSeekCase{"BeforeTheEndFails", -1, soEnd, skInvalid, 0},
        TSeekCase{"BeyondTheEndFails", 1, soEnd, skInvalid, 0},
        TSeekCase{"UnknownOriginFails", 0, static_cast<TSeekOrigin>(3), skInvalid, 0}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The source moves at once, and not only when the next read needs it.
TEST_F(AfterHundredOfThousand, RewindPutsTheSourceBackAtItsStart) {
  Decompressor->Seek(0, soBeginning);
  EXPECT_EQ(Source.Position(), Start);
}

struct TSizeCase {
  const char* Name;
  int32_t ReadBefore;
  bool Fails;
  // Where the read after Size begins. It differs from ReadBefore when Size could not return to the
  // old position.
  int64_t NextReadAt;
  friend void PrintTo(const TSizeCase& Case, std::ostream* Out) { *Out << Case.Name; }
};

class DecompressorSize : public ::testing::TestWithParam<TSizeCase> {};

// The rows match a seek to the end followed by a seek back to the old position from the beginning.
// From 0 that is a rewind. From 100 it is a backward seek, which is ignored, so the stream stays
// at 1000. From 1000 it aims at the current position, which is refused. Code that calls Size in
// the middle of reading therefore loses its place.
TEST_P(DecompressorSize, IsFoundBySeekingAndMovesTheStreamAsTheSeeksDo) {
  const TBytes Data = MixedData(1000);
  TMemoryStream Source(ZLibDeflate(Data, Z_DEFAULT_COMPRESSION, RawWindowBits));
  TZDecompressionStream Decompressor(Source, RawWindowBits);
  ASSERT_EQ(ReadSome(Decompressor, GetParam().ReadBefore).size(), static_cast<size_t>(GetParam().ReadBefore));

  if (GetParam().Fails) {
    ExpectError<EZDecompressionError>([&] { Decompressor.Size(); }, InvalidOperation);
    return;
  }
  EXPECT_EQ(Decompressor.Size(), 1000);
  EXPECT_EQ(ReadToEnd(Decompressor), Slice(Data, static_cast<size_t>(GetParam().NextReadAt)));
}

INSTANTIATE_TEST_SUITE_P(ByProgress, DecompressorSize,
                         ::testing::Values(TSizeCase{"BeforeAnyOutputRewinds", 0, false, 0},
                                           TSizeCase{"AfterSomeOutputLeavesItAtTheEnd", 100, false, 1000},
                                           TSizeCase{"AtTheEndAfterOutputFails", 1000, true, 0}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ZDecompressionStream, ForwardSkipCrossesScratchPieces) {
  const TBytes Data = MixedData(100000);
  TMemoryStream Source(ZLibDeflate(Data, Z_DEFAULT_COMPRESSION, RawWindowBits));
  TZDecompressionStream Decompressor(Source, RawWindowBits);
  // Discarded data passes through a scratch buffer in pieces. 2 * 16384 + 5 = 32773 needs two full
  // pieces and a rest of 5, so an error at a piece boundary would shift the bytes read next.
  EXPECT_EQ(Decompressor.Seek(2 * 16384 + 5, soCurrent), 2 * 16384 + 5);
  EXPECT_EQ(ReadSome(Decompressor, 10), Slice(Data, 2 * 16384 + 5, 2 * 16384 + 15));
  EXPECT_EQ(Decompressor.Seek(0, soEnd), 100000);
}

class DecompressorEnd : public ::testing::TestWithParam<TBytes> {};

// One Read asks for 1000 bytes more than there are and must return just the data, even when it
// takes several refills to get it.
TEST_P(DecompressorEnd, ReadStopsAtTheEndAndLeavesTheSourceRightAfterTheData) {
  const TBytes& Data = GetParam();
  const TBytes Compressed = ZLibDeflate(Data, Z_DEFAULT_COMPRESSION, RawWindowBits);
  const int64_t End = 37 + static_cast<int64_t>(Compressed.size());
  // The 100000 bytes behind the data let a refill run well past its end, so the surplus has to be
  // given back to the source.
  TMemoryStream Source(Concat({TBytes(37, 'P'), Compressed, RandomBytes(100000)}));
  Source.SetPosition(37);
  TZDecompressionStream Decompressor(Source, RawWindowBits);

  EXPECT_EQ(ReadSome(Decompressor, static_cast<int32_t>(Data.size()) + 1000), Data);
  EXPECT_EQ(Source.Position(), End);
  // Reads after the end must neither take more from the source nor move it, or the code that reads
  // what follows would lose its place.
  for (int Again = 0; Again < 2; ++Again) {
    EXPECT_EQ(ReadSome(Decompressor, 10).size(), 0u);
    EXPECT_EQ(Source.Position(), End);
  }
}

// The 1000 bytes arrive in a single refill. 300000 random bytes do not shrink and need several
// refills of 65536.
INSTANTIATE_TEST_SUITE_P(OneOrManyRefills, DecompressorEnd,
                         ::testing::Values(MixedData(1000), RandomBytes(300000)));

// The two streams share one source and move it in turn, so each has to remember its own place and
// go back there before a refill.
TEST(ZDecompressionStream, TwoDecompressorsOverOneSourceReadAlternately) {
  const TBytes First = MixedData(50000, 1);
  const TBytes Second = MixedData(50000, 2);
  const TBytes FirstCompressed = ZLibDeflate(First, Z_DEFAULT_COMPRESSION, RawWindowBits);
  TMemoryStream Source(Concat({FirstCompressed, ZLibDeflate(Second, Z_DEFAULT_COMPRESSION, RawWindowBits)}));
  TZDecompressionStream A(Source, RawWindowBits);
  // The second stream takes its start from the source's position at creation, so the source is
  // moved to the second data first.
  Source.SetPosition(static_cast<int64_t>(FirstCompressed.size()));
  TZDecompressionStream B(Source, RawWindowBits);

  TBytes FromA, FromB;
  // 60 turns of 1000 bytes ask for 60000 of the 50000 available. The last ten turns read past the
  // end and must add nothing.
  for (int Turn = 0; Turn < 60; ++Turn) {
    const TBytes PieceA = ReadSome(A, 1000);
    const TBytes PieceB = ReadSome(B, 1000);
    FromA.insert(FromA.end(), PieceA.begin(), PieceA.end());
    FromB.insert(FromB.end(), PieceB.begin(), PieceB.end());
  }
  EXPECT_EQ(FromA, First);
  EXPECT_EQ(FromB, Second);
}

TEST(ZDecompressionStream, ReportsProgressAfterEachRefill) {
  // Level 0 stores the data, so the input stays slightly larger than 300000 bytes and the number
  // of refills can be foreseen: four full ones cover 262144 bytes and a fifth takes the rest.
  const TBytes Compressed = ZLibDeflate(RandomBytes(300000), 0, RawWindowBits);
  TMemoryStream Source(Compressed);
  TZDecompressionStream Decompressor(Source, RawWindowBits);
  int Calls = 0;
  Decompressor.SetOnProgress([&](TCustomZStream& Sender) {
    EXPECT_EQ(&Sender, &Decompressor);
    ++Calls;
    // The callback runs after the refill, so the source has already moved. The last refill is a
    // short one, hence the limit at the size of the source.
    EXPECT_EQ(Source.Position(), std::min<int64_t>(Calls * 65536, static_cast<int64_t>(Compressed.size())));
  });
  ReadToEnd(Decompressor, 300000);
  EXPECT_EQ(Calls, static_cast<int>((Compressed.size() + 65535) / 65536));
}

// zlib's wrapper can announce a preset dictionary, and inflate then stops without producing output
// until it gets one. The stream has no dictionary to offer, so calling inflate again would go on
// forever. It has to raise an error instead.
TEST(ZDecompressionStream, PresetDictionaryEndsTheReadInsteadOfLooping) {
  static constexpr char Dictionary[] = "archive entry header";
  TBytes Compressed(256);
  z_stream Z{};
  ASSERT_EQ(deflateInit(&Z, Z_DEFAULT_COMPRESSION), Z_OK);
  // The dictionary must be set after initialisation and before the first deflate call, or it would
  // not be announced in the header. The size leaves out the terminating zero.
  deflateSetDictionary(&Z, reinterpret_cast<const Bytef*>(Dictionary), sizeof Dictionary - 1);
  Bytef Input[] = "archive entry header, archive entry";
  Z.next_in = Input;
  Z.avail_in = sizeof Input - 1;
  Z.next_out = Compressed.data();
  Z.avail_out = static_cast<uInt>(Compressed.size());
  // One call with Z_FINISH completes the stream only if the output has enough room, which 256
  // bytes give for this short input.
  ASSERT_EQ(deflate(&Z, Z_FINISH), Z_STREAM_END);
  Compressed.resize(Z.total_out);
  deflateEnd(&Z);

  TMemoryStream Source(Compressed);
  // The constructor without window bits expects zlib's wrapper, the format that deflateInit wrote
  // above.
  TZDecompressionStream Decompressor(Source);
  uint8_t Out[64];
  ExpectError<EZDecompressionError>([&] { Decompressor.Read(Out, sizeof Out); }, "need dictionary");
}

TEST(ZDecompressionStream, NegativeCountReadsNothing) {
  TMemoryStream Source(ZLibDeflate(MixedData(10), 6, RawWindowBits));
  TZDecompressionStream Decompressor(Source, RawWindowBits);
  uint8_t Byte = 0;
  // A negative count is treated as nothing to do: no error is raised, and the position stays at 0.
  EXPECT_EQ(Decompressor.Read(&Byte, -1), 0);
  EXPECT_EQ(Decompressor.Position(), 0);
}

}  // namespace
}  // namespace corvane
