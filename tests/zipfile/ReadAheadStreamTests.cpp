/*
 * Checks that TReadAheadStream delivers a range of its source unchanged while reading it in
 * blocks, whatever sizes the caller asks for. The cases also cover ranges that end before the
 * source, start past their end or promise too much, as well as seeking.
 */
#include <gtest/gtest.h>

#include "archive/ReadAheadStream.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Streams.hpp"

namespace corvane {
namespace {

using test::Sequence;

TEST(ReadAheadStream, DeliversTheSourceBytesWhateverThePieceSizes) {
  const TBytes Source = Sequence(1000);
  for (const int32_t Piece : {1, 3, 7, 64, 999, 5000}) {
    SCOPED_TRACE(Piece);
    TMemoryStream Stream(Source);
    // The arguments are start, end and block size; the pieces fall below, on and above the block
    // of 7.
    TReadAheadStream Reader(Stream, 100, 1000, 7);
    TBytes Read;
    TBytes Buffer(static_cast<size_t>(Piece));
    for (int32_t Got; (Got = Reader.Read(Buffer.data(), Piece)) > 0;) Read.insert(Read.end(), Buffer.begin(), Buffer.begin() + Got);
    EXPECT_EQ(Read, TBytes(Source.begin() + 100, Source.end()));
  }
}

TEST(ReadAheadStream, ReadsTheSourceOncePerBlock) {
  test::TCountingStream Stream(Sequence(1000));
  TReadAheadStream Reader(Stream, 0, 1000, 256);
  uint8_t Buffer[10];
  while (Reader.Read(Buffer, sizeof Buffer) > 0) {
  }
  // Three full blocks make 768 bytes and a fourth brings the last 232. The end is known, so no
  // further read is made to find it.
  EXPECT_EQ(Stream.Reads(), 4);
}

TEST(ReadAheadStream, StopsAtItsEndThoughTheSourceGoesOn) {
  TMemoryStream Stream(Sequence(100));
  // The third argument is an end position, not a length: 90 to 95 gives five bytes.
  TReadAheadStream Reader(Stream, 90, 95);
  uint8_t Buffer[10] = {};
  EXPECT_EQ(Reader.Read(Buffer, 10), 5);
  EXPECT_EQ(Buffer[0], 90);
  EXPECT_EQ(Reader.Read(Buffer, 10), 0);
  EXPECT_EQ(Reader.Size(), 95);
}

TEST(ReadAheadStream, AStartBeyondTheEndReadsNothing) {
  test::TCountingStream Stream(Sequence(10));
  TReadAheadStream Reader(Stream, 20, 10);
  uint8_t Byte = 0;
  EXPECT_EQ(Reader.Read(&Byte, 1), 0);
  // An empty range must not touch the source at all.
  EXPECT_EQ(Stream.Reads(), 0);
}

TEST(ReadAheadStream, ASourceShorterThanPromisedGivesWhatItHas) {
  test::TShortReadStream Stream(Sequence(10), 3);
  TReadAheadStream Reader(Stream, 0, 50);
  uint8_t Buffer[50];
  // The source yields 3, 3, 3 and 1 bytes, and a single Read gathers them all before it gives up.
  EXPECT_EQ(Reader.Read(Buffer, 50), 10);
}

TEST(ReadAheadStream, SeeksInTheSourcesPositionsAndRefusesWrites) {
  TMemoryStream Stream(Sequence(100));
  TReadAheadStream Reader(Stream, 0, 100, 16);
  uint8_t Byte = 0;
  EXPECT_EQ(Reader.Seek(40, soBeginning), 40);
  Reader.Read(&Byte, 1);
  EXPECT_EQ(Byte, 40);
  EXPECT_EQ(Reader.Seek(-1, soEnd), 99);
  Reader.Read(&Byte, 1);
  EXPECT_EQ(Byte, 99);
  // Reading the byte at 99 moved the position to 100, and 100 - 90 = 10. The count follows what
  // the caller has read, not how far ahead the source was read.
  EXPECT_EQ(Reader.Seek(-90, soCurrent), 10);
  Reader.Read(&Byte, 1);
  EXPECT_EQ(Byte, 10);
  EXPECT_EQ(Reader.Write(&Byte, 1), 0);
}

}  // namespace
}  // namespace corvane
