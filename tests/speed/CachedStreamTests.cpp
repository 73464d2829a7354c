/*
 * Checks what a reader or writer sees of a source stream through TCachedStream: positions, the
 * number of source reads, writes, short answers and failures. Each test wraps a source in a view
 * and compares the view's answers with the source's known bytes. Sequence makes the byte value
 * show the offset it came from, so a stale or misplaced block gives a visibly wrong value.
 */
#include <gtest/gtest.h>

#include "archive/io/CachedStream.hpp"
#include "platform/Exceptions.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Streams.hpp"

namespace corvane {
namespace {

using test::Sequence;

TEST(CachedStream, ReadsTheSourceOncePerBlockInTheSourcesPositions) {
  const TBytes Bytes = Sequence(1000);
  test::TCountingStream Source(Bytes);
  Source.SetPosition(100);
  TCachedStream View(Source, 256);
  EXPECT_EQ(View.Position(), 100);
  EXPECT_EQ(View.Size(), 1000);
  TBytes Read;
  uint8_t Buffer[10];
  for (int32_t Got; (Got = View.Read(Buffer, sizeof Buffer)) > 0;) Read.insert(Read.end(), Buffer, Buffer + Got);
  EXPECT_EQ(Read, TBytes(Bytes.begin() + 100, Bytes.end()));
  // 900 bytes remain from position 100, and 900 / 256 rounds up to four blocks, however small the
  // caller's reads are.
  EXPECT_EQ(Source.Reads(), 5);  // four blocks, then the answer of nothing at the end
  View.Seek(-10, soEnd);
  EXPECT_EQ(View.Read(Buffer, 1), 1);
  // Sequence repeats every 256 bytes, so offset 990 holds 990 - 768 = 222.
  EXPECT_EQ(Buffer[0], static_cast<uint8_t>(990));
}

TEST(CachedStream, WritesGoThroughAndDropTheBlock) {
  TMemoryStream Source(Sequence(100));
  TCachedStream View(Source, 64);
  uint8_t Byte = 0;
  // Brings offset 10 within reach of the cached block before the write; a block kept after it
  // would give the old value 10 below.
  View.Read(&Byte, 1);
  View.Seek(10, soBeginning);
  EXPECT_EQ(View.Write("xy", 2), 2);
  EXPECT_EQ(View.Position(), 12);
  EXPECT_EQ(Source.Bytes()[10], 'x');
  View.Seek(10, soBeginning);
  View.Read(&Byte, 1);
  EXPECT_EQ(Byte, 'x');
}

TEST(CachedStream, ASourceThatAnswersShortEndsTheRead) {
  test::TShortReadStream Source(Sequence(100), 7);
  TCachedStream View(Source, 64);
  uint8_t Buffer[20];
  EXPECT_EQ(View.Read(Buffer, 20), 7);
  EXPECT_EQ(View.Read(Buffer, 20), 7);
  EXPECT_EQ(Buffer[0], 7);
}

// Fails its second read, once.
class TFailingOnceStream : public TMemoryStream {
public:
  using TMemoryStream::TMemoryStream;
  int32_t Read(void* Buffer, int32_t Count) override {
    // The count goes up before the throw, so the third read and later ones work again.
    if (++FReads == 2) throw EReadError();
    return TMemoryStream::Read(Buffer, Count);
  }

private:
  int FReads = 0;
};

TEST(CachedStream, AFailedSourceReadLeavesNoStaleBlock) {
  TFailingOnceStream Source(Sequence(100));
  TCachedStream View(Source, 16);
  uint8_t Byte = 0;
  View.Read(&Byte, 1);
  View.Seek(50, soBeginning);
  EXPECT_THROW(View.Read(&Byte, 1), EReadError);
  // Offset 50 lies outside the first 16-byte block, so the retry must fetch it from the source,
  // not answer from what the failed read left.
  EXPECT_EQ(View.Read(&Byte, 1), 1);
  EXPECT_EQ(Byte, 50);
}

TEST(CachedStream, RefusesASeekBeforeTheStartAndKeepsItsPosition) {
  TMemoryStream Source(Sequence(10));
  TCachedStream View(Source);
  View.Seek(5, soBeginning);
  // 5 - 6 = -1, one byte before the start.
  EXPECT_THROW(View.Seek(-6, soCurrent), EStreamError);
  EXPECT_EQ(View.Position(), 5);
  EXPECT_EQ(View.Seek(20, soBeginning), 20);  // beyond the end, as every stream allows
}

}  // namespace
}  // namespace corvane
