/*
 * Checks that TBoundedStream shows only a window of another stream, read-only and in that stream's
 * own positions. Sources that give short reads or end too early stand in for awkward input.
 */
#include <gtest/gtest.h>

#include "archive/io/BoundedStream.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Streams.hpp"

namespace corvane {
namespace {

using test::Sequence;

TEST(BoundedStream, ReadsOnlyItsWindowInTheSourcesPositions) {
  TMemoryStream Source(Sequence(100));
  // Start 20 and length 10 cover positions 20 to 29, so Size is the end position 30, not the
  // length.
  TBoundedStream Window(Source, 20, 10);
  EXPECT_EQ(Window.Position(), 20);
  EXPECT_EQ(Window.Size(), 30);
  uint8_t Buffer[50] = {};
  EXPECT_EQ(Window.Read(Buffer, 50), 10) << "a large ask ends where the window does";
  EXPECT_EQ(Buffer[0], 20);
  EXPECT_EQ(Buffer[9], 29);
  EXPECT_EQ(Window.Read(Buffer, 50), 0) << "the bytes after the window are never handed out";
  Window.Seek(5, soBeginning);
  EXPECT_EQ(Window.Read(Buffer, 1), 0) << "nor those before it";
  // The end is the window's, not the source's: 30 - 3 = 27, which leaves three bytes.
  Window.Seek(-3, soEnd);
  EXPECT_EQ(Window.Read(Buffer, 50), 3);
  EXPECT_EQ(Buffer[0], 27);
}

TEST(BoundedStream, DeliversTheWindowWhateverThePieceSizes) {
  const TBytes Bytes = Sequence(250);
  // The source hands out at most this many bytes per read, from single bytes to more than it
  // holds.
  for (const int32_t Piece : {1, 7, 64, 300}) {
    test::TShortReadStream Source(Bytes, Piece);
    TBoundedStream Window(Source, 100, 120);
    TBytes Read;
    uint8_t Buffer[37];
    for (int32_t Got; (Got = Window.Read(Buffer, sizeof Buffer)) > 0;)
      Read.insert(Read.end(), Buffer, Buffer + Got);
    EXPECT_EQ(Read, TBytes(Bytes.begin() + 100, Bytes.begin() + 220)) << "pieces of " << Piece;
  }
}

TEST(BoundedStream, ASourceShorterThanTheWindowGivesWhatItHas) {
  TMemoryStream Source(Sequence(50));
  // The window reaches to 140 but the source ends at 50, leaving 10 bytes and then a plain end.
  TBoundedStream Window(Source, 40, 100);
  uint8_t Buffer[100];
  EXPECT_EQ(Window.Read(Buffer, 100), 10);
  EXPECT_EQ(Window.Read(Buffer, 100), 0);
}

TEST(BoundedStream, RefusesWritesAndLeavesTheSourceAlone) {
  TMemoryStream Source(Sequence(10));
  TBoundedStream Window(Source, 0, 10);
  EXPECT_EQ(Window.Write("x", 1), 0);
  EXPECT_EQ(Source.Bytes(), Sequence(10));
}

}  // namespace
}  // namespace corvane
