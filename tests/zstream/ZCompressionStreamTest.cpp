/*
 * Drives the compressing stream over memory, counting and refusing destinations, and checks the
 * bytes that arrive by inflating them with zlib itself. Data goes in through Write or WriteBuffer,
 * gathers in an output block, reaches the destination when that block fills, and is completed by
 * Finish or, failing that, by the destructor. A table runs one round trip through the
 * constructors, levels and wrappers. The single tests then cover the destination's position,
 * seeking, the compression rate, progress calls, and what still works after a failure or after
 * Finish.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

#include "archive/ZStream.hpp"
#include "platform/Exceptions.hpp"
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
using test::ZLibInflate;

constexpr const char* InvalidOperation = "Invalid ZStream operation!";

// Create hides which constructor a row uses, so one test body can serve them all. WindowBits has
// to match the wrapper that constructor produces, or the inflating check fails.
struct TCompressorForm {
  const char* Name;
  std::function<std::unique_ptr<TZCompressionStream>(TStream&)> Create;
  int WindowBits;             // what zlib needs to inflate the output
  std::vector<uint8_t> Head;  // the output's first bytes: the wrapper's header and level flags
  bool Stored;                // level 0: the input appears verbatim
  friend void PrintTo(const TCompressorForm& Form, std::ostream* Out) { *Out << Form.Name; }
};

class CompressorForm : public ::testing::TestWithParam<TCompressorForm> {};

// 5000 bytes fit into one stored block, which holds up to 65535, so at level 0 the input can be
// found in one piece. They also lie within the first run of MixedData, which is made of words and
// shrinks well at the other levels.
TEST_P(CompressorForm, WritesWhatZLibInflatesWithTheFormsLevelAndWindow) {
  const TBytes Data = MixedData(5000);
  TMemoryStream Dest;
  const auto Compressor = GetParam().Create(Dest);
  Compressor->WriteBuffer(Data.data(), static_cast<int64_t>(Data.size()));
  Compressor->Finish();

  const TBytes& Out = Dest.Bytes();
  EXPECT_EQ(ZLibInflate(Out, GetParam().WindowBits), Data);
  // The comparison below reads as many bytes of Out as Head has, so a shorter output has to stop
  // the test first. An empty Head, as in the raw rows, matches trivially.
  ASSERT_GE(Out.size(), GetParam().Head.size());
  EXPECT_TRUE(std::equal(GetParam().Head.begin(), GetParam().Head.end(), Out.begin()));
  if (GetParam().Stored)
    EXPECT_NE(std::search(Out.begin(), Out.end(), Data.begin(), Data.end()), Out.end());
  else
    EXPECT_LT(Out.size(), Data.size());
}

// The lambda captures by value because it runs long after this call has returned, when the
// arguments no longer exist.
std::function<std::unique_ptr<TZCompressionStream>(TStream&)> WithLevel(TZCompressionLevel Level, int Bits) {
  return [=](TStream& Dest) { return std::make_unique<TZCompressionStream>(Dest, Level, Bits); };
}

// This overload takes the other level type and uses the constructor with the level first. That one
// has no window bits, and the rows using it expect zlib's wrapper.
std::function<std::unique_ptr<TZCompressionStream>(TStream&)> WithLevel(TCompressionLevel Level) {
  return [=](TStream& Dest) { return std::make_unique<TZCompressionStream>(Level, Dest); };
}

// zlib's header is 0x78 then level flags: 0x01 for levels 0-1, 0x9C for the default, 0xDA for 9.
INSTANTIATE_TEST_SUITE_P(
    EveryConstructor, CompressorForm,
    ::testing::Values(
        TCompressorForm{"DestOnly",
                        [](TStream& Dest) { return std::make_unique<TZCompressionStream>(Dest); },
                        15,
                        {0x78, 0x9C},
                        false},
        TCompressorForm{"NoneRaw", WithLevel(zcNone, RawWindowBits), RawWindowBits, {}, true},
        TCompressorForm{"FastestWrapped", WithLevel(zcFastest, 15), 15, {0x78, 0x01}, false},
        TCompressorForm{"DefaultRaw", WithLevel(zcDefault, RawWindowBits), RawWindowBits, {}, false},
        TCompressorForm{"MaxWrapped", WithLevel(zcMax, 15), 15, {0x78, 0xDA}, false},
        TCompressorForm{"DefaultGzip", WithLevel(zcDefault, 31), 31, {0x1F, 0x8B}, false},
        TCompressorForm{"ClNone", WithLevel(clNone), 15, {0x78, 0x01}, true},
        TCompressorForm{"ClFastest", WithLevel(clFastest), 15, {0x78, 0x01}, false},
        TCompressorForm{"ClDefault", WithLevel(clDefault), 15, {0x78, 0x9C}, false},
        TCompressorForm{"ClMax", WithLevel(clMax), 15, {0x78, 0xDA}, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ZCompressionStream, WindowBitsZLibRefusesFailTheConstructor) {
  TMemoryStream Dest;
  // zlib itself rejects 99 when its state is set up. The size check below shows that nothing was
  // written before the failure.
  ExpectError<EZCompressionError>([&] { TZCompressionStream Compressor(Dest, zcDefault, 99); }, "stream error");
  EXPECT_EQ(Dest.Size(), 0);
}

// Ten bytes are far too few to fill an output block, so the write is accepted in full while the
// destination neither grows nor moves.
TEST(ZCompressionStream, SmallWriteStaysBufferedUntilFinish) {
  const TBytes Data = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  TMemoryStream Dest;
  TZCompressionStream Compressor(Dest, zcDefault, RawWindowBits);
  EXPECT_EQ(Compressor.Write(Data.data(), 10), 10);
  EXPECT_EQ(Dest.Size(), 0);
  EXPECT_EQ(Dest.Position(), 0);

  Compressor.Finish();
  EXPECT_GT(Dest.Size(), 0);
  EXPECT_EQ(Dest.Position(), Dest.Size());
  EXPECT_EQ(ZLibInflate(Dest.Bytes(), RawWindowBits), Data);
}

TEST(ZCompressionStream, DestructorCompletesTheDataWhenFinishWasNotCalled) {
  const TBytes Data = MixedData(1000);
  TMemoryStream Dest;
  {
    // The inner scope runs the destructor before the result is inspected, while Dest is still
    // alive to take the last bytes.
    TZCompressionStream Compressor(Dest, zcDefault, RawWindowBits);
    Compressor.WriteBuffer(Data.data(), 1000);
  }
  EXPECT_EQ(ZLibInflate(Dest.Bytes(), RawWindowBits), Data);
}

TEST(ZCompressionStream, FinishRunsOnce) {
  TMemoryStream Dest;
  TZCompressionStream Compressor(Dest, zcDefault, RawWindowBits);
  Compressor.Finish();
  // This has to be a copy: a reference would follow Dest, and the comparison after the second
  // Finish could not fail.
  const TBytes Once = Dest.Bytes();
  Compressor.Finish();
  EXPECT_EQ(Dest.Bytes(), Once);
}

TEST(ZCompressionStream, EmptyInputStillWritesAValidStream) {
  TMemoryStream Dest;
  TZCompressionStream Compressor(Dest, zcDefault, RawWindowBits);
  Compressor.Finish();
  // Even empty data needs a final block in deflate, so an empty destination would not be a valid
  // stream.
  EXPECT_GT(Dest.Size(), 0);
  EXPECT_EQ(ZLibInflate(Dest.Bytes(), RawWindowBits), TBytes{});

  // Followed by other bytes, it decompresses to nothing and leaves the source right after it.
  TBytes Source = Dest.Bytes();
  // The end is noted before the extra bytes are appended, so it marks where the deflate data
  // stops.
  const auto End = static_cast<int64_t>(Source.size());
  Source.insert(Source.end(), {'n', 'e', 'x', 't'});
  TMemoryStream SourceStream(Source);
  TZDecompressionStream Decompressor(SourceStream, RawWindowBits);
  uint8_t Byte = 0;
  EXPECT_EQ(Decompressor.Read(&Byte, 1), 0);
  EXPECT_EQ(SourceStream.Position(), End);
}

// The compressor keeps its own place in the destination and returns to it before writing. It
// starts at 500, so the last 100 filler bytes are overwritten and the first 500 must survive.
// Random data does not shrink, so 200000 bytes cause writes to the destination before Finish as
// well.
TEST(ZCompressionStream, OutputStartsWhereTheDestinationStoodAtCreation) {
  const TBytes Data = RandomBytes(200000);
  TMemoryStream Dest(TBytes(600, 0xAA));
  Dest.SetPosition(500);
  TZCompressionStream Compressor(Dest, zcFastest, RawWindowBits);
  for (size_t Done = 0; Done < Data.size(); Done += 50000) {
    Dest.SetPosition(Done % 2 ? 0 : 599);  // other code moves the destination between writes
    Compressor.WriteBuffer(Data.data() + Done, 50000);
  }
  // Finish also writes, so it has to restore the position too. Otherwise the last bytes would land
  // at offset 3, inside the untouched filler.
  Dest.SetPosition(3);
  Compressor.Finish();

  const TBytes& Out = Dest.Bytes();
  EXPECT_TRUE(std::all_of(Out.begin(), Out.begin() + 500, [](uint8_t Byte) { return Byte == 0xAA; }));
  EXPECT_EQ(ZLibInflate(TBytes(Out.begin() + 500, Out.end()), RawWindowBits), Data);
  EXPECT_EQ(Dest.Position(), Dest.Size());
}

TEST(ZCompressionStream, PositionIsTheCountWrittenAndEveryOtherSeekFails) {
  TMemoryStream Dest;
  TZCompressionStream Compressor(Dest, zcDefault, RawWindowBits);
  const TBytes Data = MixedData(1000);
  Compressor.WriteBuffer(Data.data(), 1000);
  EXPECT_EQ(Compressor.Position(), 1000);
  // A seek by 0 from the current position is how the position is asked for, so it is the one seek
  // that succeeds.
  EXPECT_EQ(Compressor.Seek(0, soCurrent), 1000);

  uint8_t Byte = 0;
  // Even setting the position to 1000, where the stream already stands, is refused: the target
  // makes no difference.
  const std::vector<std::function<void()>> Refused = {
      [&] { Compressor.Size(); },
      [&] { Compressor.SetPosition(0); },
      [&] { Compressor.SetPosition(1000); },
      [&] { Compressor.Seek(0, soBeginning); },
      [&] { Compressor.Seek(0, soEnd); },
      [&] { Compressor.Seek(1, soCurrent); },
      [&] { Compressor.Seek(-1, soCurrent); },
      [&] { Compressor.Read(&Byte, 1); },
  };
  for (size_t Row = 0; Row < Refused.size(); ++Row) {
    // The trace adds the row's index to a failure message, since the lambdas have no names.
    SCOPED_TRACE(Row);
    ExpectError<EZCompressionError>(Refused[Row], InvalidOperation);
  }
  EXPECT_EQ(Compressor.Position(), 1000);
}

// The offsets are 2147483648 and -2147483649, one step outside the 32-bit range at either end.
// Other non-zero seeks raise EZCompressionError, so ERangeError shows that the range is checked
// first.
TEST(ZCompressionStream, OffsetsBeyondThirtyTwoBitsAreARangeError) {
  TMemoryStream Dest;
  TZCompressionStream Compressor(Dest);
  for (int64_t Offset :
       {int64_t{std::numeric_limits<int32_t>::max()} + 1, int64_t{std::numeric_limits<int32_t>::min()} - 1}) {
    ExpectError<ERangeError>([&] { Compressor.Seek(Offset, soCurrent); }, "Range check error");
  }
}

// Counts what is written and keeps nothing.
class TCountingSink : public TStream {
public:
  int32_t Read(void*, int32_t) override { return 0; }
  // Reporting the whole count as written keeps the compressor from seeing a short write, which it
  // would treat as an error.
  int32_t Write(const void*, int32_t Count) override {
    FPosition += Count;
    return Count;
  }
  // Seeking has to work because the compressor puts its destination back in place before writing.
  // No size is kept, so an offset from the end is applied to the current position.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
    FPosition = (Origin == soBeginning ? 0 : FPosition) + Offset;
    return FPosition;
  }

private:
  int64_t FPosition = 0;
};

// 128 pieces of 16 MiB make exactly 2^31 bytes, one more than a signed 32-bit count can hold. The
// 129th takes the total to 2164260864. The sink stores nothing, so the test needs little memory.
TEST(ZCompressionStream, PositionStaysRightPastTwoGibibytes) {
  TCountingSink Dest;
  TZCompressionStream Compressor(Dest, zcNone, RawWindowBits);
  const TBytes Zeros(16 << 20);
  for (int Piece = 0; Piece < 129; ++Piece)
    Compressor.WriteBuffer(Zeros.data(), static_cast<int64_t>(Zeros.size()));
  EXPECT_EQ(Compressor.Position(), int64_t{129} << 24);
}

TEST(ZCompressionStream, CompressionRateIsTheShareSaved) {
  TMemoryStream Dest;
  TZCompressionStream Compressor(Dest, zcDefault, RawWindowBits);
  // With no input yet the rate is defined as 0, where the plain formula would divide by zero.
  EXPECT_EQ(Compressor.CompressionRate(), 0.0f);
  const TBytes Data = MixedData(1000);
  Compressor.WriteBuffer(Data.data(), 1000);
  Compressor.Finish();
  const double Out = static_cast<double>(Dest.Size());
  // The comparison is exact, so the expected value is worked out in double and narrowed to float
  // only at the end. 400 bytes of output, for example, would give (1 - 0.4) * 100 = 60.
  EXPECT_EQ(Compressor.CompressionRate(), static_cast<float>((1.0 - Out / 1000.0) * 100.0));
  EXPECT_GT(Compressor.CompressionRate(), 0.0f);
}

// Stored blocks add headers to data that is not compressed. 1005 bytes for 1000 would give (1 -
// 1.005) * 100 = -0.5, so the rate must not be clamped at 0.
TEST(ZCompressionStream, CompressionRateIsNegativeWhenOutputGrows) {
  TMemoryStream Dest;
  TZCompressionStream Compressor(Dest, zcNone, RawWindowBits);
  const TBytes Data = RandomBytes(1000);
  Compressor.WriteBuffer(Data.data(), 1000);
  Compressor.Finish();
  EXPECT_LT(Compressor.CompressionRate(), 0.0f);
}

TEST(ZCompressionStream, ReportsProgressAfterEachFullBlockWritten) {
  const TBytes Data = RandomBytes(300000);
  TMemoryStream Dest;
  TZCompressionStream Compressor(Dest, zcNone, RawWindowBits);
  std::vector<int64_t> WrittenAtCall;
  Compressor.SetOnProgress([&](TCustomZStream& Sender) {
    EXPECT_EQ(&Sender, &Compressor);
    // Recording the destination's size inside the callback shows that the block has already been
    // written when the progress is reported.
    WrittenAtCall.push_back(Dest.Size());
  });
  Compressor.WriteBuffer(Data.data(), static_cast<int64_t>(Data.size()));

  ASSERT_GE(WrittenAtCall.size(), 4u);
  // Finish has not run, so the destination holds full blocks only, one per call. The rest of the
  // data is still waiting in the compressor.
  EXPECT_EQ(static_cast<int64_t>(WrittenAtCall.size()) * TCustomZStream::BufferSize, Dest.Size());
  for (size_t Call = 0; Call < WrittenAtCall.size(); ++Call)
    EXPECT_EQ(WrittenAtCall[Call], static_cast<int64_t>(Call + 1) * TCustomZStream::BufferSize);
}

TEST(ZCompressionStream, RefusingDestinationFailsFinishWithWriteError) {
  const TBytes Nothing;
  TReadOnlyBytesStream Dest(Nothing);
  TZCompressionStream Compressor(Dest, zcDefault, RawWindowBits);
  // This write succeeds because ten bytes stay buffered. The destination's refusal comes to light
  // only when Finish tries to write them out.
  Compressor.Write("0123456789", 10);
  ExpectError<EWriteError>([&] { Compressor.Finish(); }, "Stream write error");
  EXPECT_NO_THROW(Compressor.Finish());  // it has run; zlib's state is gone exactly once
}

TEST(ZCompressionStream, RefusingDestinationFailsTheWriteThatFillsABlock) {
  const TBytes Nothing;
  TReadOnlyBytesStream Dest(Nothing);
  const TBytes Data = RandomBytes(100000);
  // Held by pointer so that the destructor can be run at a chosen point, with the destination
  // still alive and still refusing.
  auto Compressor = std::make_unique<TZCompressionStream>(Dest, zcNone, RawWindowBits);
  ExpectError<EWriteError>([&] { Compressor->WriteBuffer(Data.data(), 100000); }, "Stream write error");
  EXPECT_NO_THROW(Compressor.reset());
}

// An exception leaving a destructor would normally end the program, so the failed write is dropped
// here. Callers who need to know about it have to call Finish themselves.
TEST(ZCompressionStream, DestructorSwallowsAFailingFinish) {
  const TBytes Nothing;
  TReadOnlyBytesStream Dest(Nothing);
  auto Compressor = std::make_unique<TZCompressionStream>(Dest, zcDefault, RawWindowBits);
  Compressor->Write("0123456789", 10);
  EXPECT_NO_THROW(Compressor.reset());
}

// The write must fail without adding anything: bytes after the final block would not belong to the
// stream.
TEST(ZCompressionStream, WritingAfterFinishIsAZLibStreamError) {
  TMemoryStream Dest;
  TZCompressionStream Compressor(Dest, zcDefault, RawWindowBits);
  Compressor.Finish();
  const TBytes Done = Dest.Bytes();
  ExpectError<EZCompressionError>([&] { Compressor.Write("x", 1); }, "stream error");
  EXPECT_EQ(Dest.Bytes(), Done);
}

TEST(ZCompressionStream, NegativeCountWritesNothing) {
  TMemoryStream Dest;
  TZCompressionStream Compressor(Dest, zcDefault, RawWindowBits);
  // The count must not reach the position either, which would otherwise go below zero.
  EXPECT_EQ(Compressor.Write("x", -1), 0);
  EXPECT_EQ(Compressor.Position(), 0);
}

}  // namespace
}  // namespace corvane
