// The generic operations of TStream, on a stream that moves few bytes per call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "platform/Stream.hpp"
#include "tests/support/ExpectError.hpp"

namespace corvane {
namespace {

using test::ExpectError;

// Checks what TStream builds on Read, Write and Seek: gathering short reads, pushing short writes
// through, finding the size and copying between streams. TTrickleStream wraps a memory stream,
// moves a limited number of bytes per call and logs each requested count, so a test can compare
// both the data and the series of calls. Sequence supplies the data; its I / 251 term keeps the
// pattern from repeating every 256 bytes, which helps a piece taken from the wrong place show up.
TBytes Sequence(size_t Count) {
  TBytes Bytes(Count);
  for (size_t I = 0; I < Count; ++I) Bytes[I] = static_cast<uint8_t>(I * 7 + I / 251);
  return Bytes;
}

// Moves at most Piece bytes per call, refuses to hold more than Capacity bytes, records what it
// was asked for, and has no Size of its own, so the generic one is used.
class TTrickleStream : public TStream {
public:
  explicit TTrickleStream(TBytes Bytes, int32_t Piece = 3, int64_t Capacity = INT64_MAX)
      : FInner(std::move(Bytes)), FPiece(Piece), FCapacity(Capacity) {}

  int32_t Read(void* Buffer, int32_t Count) override {
    // Logged before the limit is applied, so the list shows what the caller still wanted and not
    // what it got.
    Reads.push_back(Count);
    return FInner.Read(Buffer, std::min(Count, FPiece));
  }
  int32_t Write(const void* Buffer, int32_t Count) override {
    Writes.push_back(Count);
    // Held at 0 when the position lies past FCapacity, because a negative room would become a
    // negative count. With no room left, Write returns 0, which callers take as a refusal.
    const int64_t Room = std::max<int64_t>(0, FCapacity - FInner.Position());
    return FInner.Write(Buffer, static_cast<int32_t>(std::min<int64_t>({Count, FPiece, Room})));
  }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
    ++Seeks;
    return FInner.Seek(Offset, Origin);
  }

  const TBytes& Bytes() const { return FInner.Bytes(); }
  std::vector<int32_t> Reads, Writes;
  int Seeks = 0;

private:
  TMemoryStream FInner;
  int32_t FPiece;
  int64_t FCapacity;
};

TEST(StreamTest, ReadBufferGathersShortReads) {
  TTrickleStream Stream(Sequence(10));
  TBytes Got(10);
  Stream.ReadBuffer(Got.data(), 10);
  EXPECT_EQ(Got, Sequence(10));
  // Ten bytes at 3 per call arrive as 3, 3, 3 and 1, and each request asks for whatever is still
  // missing: 10, 7, 4, 1.
  EXPECT_EQ(Stream.Reads, (std::vector<int32_t>{10, 7, 4, 1}));
}

TEST(StreamTest, ReadBufferRaisesWhenTheDataEndsFirst) {
  TTrickleStream Stream(Sequence(10));
  TBytes Got(11);
  // After ten bytes the next read returns 0. That must end the loop with an error, since asking
  // again would never bring the last byte.
  ExpectError<EReadError>([&] { Stream.ReadBuffer(Got.data(), 11); }, "Stream read error");
}

TEST(StreamTest, ZeroCountsMoveNothingAndNegativeOnesAreRefused) {
  TTrickleStream Stream(TBytes{});
  uint8_t Byte = 0;
  Stream.ReadBuffer(&Byte, 0);
  Stream.WriteBuffer(&Byte, 0);
  // A count of 0 has to return before the stream is called at all; a stream's answer of 0 would
  // otherwise look like the end of the data.
  EXPECT_TRUE(Stream.Reads.empty());
  EXPECT_TRUE(Stream.Writes.empty());
  ExpectError<EArgumentOutOfRange>([&] { Stream.ReadBuffer(&Byte, -1); }, "Argument out of range");
  ExpectError<EArgumentOutOfRange>([&] { Stream.WriteBuffer(&Byte, -1); }, "Argument out of range");
}

TEST(StreamTest, WriteBufferPushesShortWritesThrough) {
  TTrickleStream Stream(TBytes{});
  const TBytes Data = Sequence(8);
  Stream.WriteBuffer(Data.data(), 8);
  EXPECT_EQ(Stream.Bytes(), Data);
  EXPECT_EQ(Stream.Writes, (std::vector<int32_t>{8, 5, 2}));
}

TEST(StreamTest, WriteBufferRaisesWhenTheStreamRefuses) {
  // With pieces of 3 and a capacity of 5, the writes move 3, then 2, then 0 bytes, and the 0
  // raises. The five bytes already written stay, as nothing is rolled back.
  TTrickleStream Stream(TBytes{}, 3, 5);
  const TBytes Data = Sequence(8);
  ExpectError<EWriteError>([&] { Stream.WriteBuffer(Data.data(), 8); }, "Stream write error");
  EXPECT_EQ(Stream.Bytes(), TBytes(Data.begin(), Data.begin() + 5));
}

TEST(StreamTest, SizeSeeksToTheEndAndBack) {
  TTrickleStream Stream(Sequence(10));
  // Starting away from both ends makes it visible if Size forgets to restore the position.
  Stream.SetPosition(4);
  EXPECT_EQ(Stream.Size(), 10);
  EXPECT_EQ(Stream.Position(), 4);
}

struct TCopyCase {
  int64_t Count;
  std::vector<int32_t> Pieces;  // the writes the copy asks for
};

class CopyFromTest : public testing::TestWithParam<TCopyCase> {};

TEST_P(CopyFromTest, CopiesExactlyCountInPiecesOfAtMost61440Bytes) {
  const TCopyCase& Case = GetParam();
  const TBytes Data = Sequence(200000);
  TMemoryStream Source(Data);
  // The copy begins at the source's current position and does not rewind, so the expected bytes
  // start at index 5.
  Source.SetPosition(5);
  // With a piece this large the target takes each write whole, so Writes shows the pieces chosen
  // by CopyFrom and nothing split further.
  TTrickleStream Target(TBytes{}, INT32_MAX);

  EXPECT_EQ(Target.CopyFrom(Source, Case.Count), Case.Count);

  EXPECT_EQ(Target.Writes, Case.Pieces);
  EXPECT_EQ(Target.Bytes(), TBytes(Data.begin() + 5, Data.begin() + 5 + Case.Count));
  EXPECT_EQ(Source.Position(), 5 + Case.Count);
}

// The counts 61440 and 61441 stand on either side of the piece limit, and 150000 is 2 * 61440 +
// 27120. A count of 0 asks for no write and does not mean the whole source.
INSTANTIATE_TEST_SUITE_P(Counts, CopyFromTest,
                         testing::Values(TCopyCase{0, {}}, TCopyCase{1, {1}}, TCopyCase{61440, {61440}},
                                         TCopyCase{61441, {61440, 1}}, TCopyCase{150000, {61440, 61440, 27120}}));

TEST(StreamTest, CopyFromGathersShortReadsOfTheSource) {
  // At 7 bytes per read, 100 bytes take fourteen full reads and one of 2.
  TTrickleStream Source(Sequence(100), 7);
  TMemoryStream Target;
  Target.CopyFrom(Source, 100);
  EXPECT_EQ(Target.Bytes(), Sequence(100));
}

TEST(StreamTest, CopyFromRaisesWhenTheSourceEndsFirst) {
  TMemoryStream Source(Sequence(100000));
  TMemoryStream Target;
  // After the first piece 38561 bytes are still wanted but the source holds 38560. The second
  // piece fails while being read, so none of it reaches the target.
  ExpectError<EReadError>([&] { Target.CopyFrom(Source, 100001); }, "Stream read error");
  // The whole pieces that did arrive were written.
  EXPECT_EQ(Target.Size(), 61440);
}

TEST(StreamTest, CopyFromRefusesANegativeCount) {
  TMemoryStream Source(Sequence(10));
  TMemoryStream Target;
  ExpectError<EArgumentOutOfRange>([&] { Target.CopyFrom(Source, -1); }, "Argument out of range");
}

}  // namespace
}  // namespace corvane
