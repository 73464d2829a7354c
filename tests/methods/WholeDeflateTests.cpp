// Deflate in one call: each level reads back, pieces deflated apart join into one stream that
// zlib reads, and the engine's deflating stream makes of its pieces what a piece deflated whole
// makes.
#include <gtest/gtest.h>

#include <algorithm>

#include "archive/codec/MethodTable.hpp"
#include "archive/codec/deflate/DeflatePiece.hpp"
#include "archive/codec/deflate/PieceDeflateStream.hpp"
#include "archive/codec/deflate/WholeDeflate.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Deflate.hpp"
#include "tests/support/ExpectError.hpp"

namespace corvane::test {
namespace {

// The levels the engine offers for deflate, each of which the deflater takes.
const TMethodLevels Levels = *FindMethod(MethodDeflate)->Levels;

// Around the size from which libdeflate rather than zlib deflates, and beyond a block of either.
const size_t Sizes[] = {0, 1, 700, 12287, 12288, 70000, 700000};

TBytes Whole(const TBytes& Data, int Level) {
  TBytes Out;
  DeflateWhole(Data.data(), Data.size(), Level, Out);
  return Out;
}

TEST(WholeDeflate, EachLevelReadsBackAtEachSize) {
  for (const size_t Size : Sizes) {
    for (const TBytes& Data : {MixedData(Size, 3), RandomBytes(Size, 4)}) {
      for (int Level = Levels.Min; Level <= Levels.Max; ++Level) {
        SCOPED_TRACE(std::to_string(Size) + " bytes at level " + std::to_string(Level));
        EXPECT_EQ(ZLibInflate(Whole(Data, Level)), Data);
      }
    }
  }
}

TEST(WholeDeflate, RefusesLevelsOutsideItsOwn) {
  for (const int Level : {Levels.Min - 1, Levels.Max + 1}) {
    TBytes Out;
    ExpectError<EArgumentOutOfRange>([&] { DeflateWhole(nullptr, 0, Level, Out); }, "Argument out of range");
    EXPECT_TRUE(Out.empty());
  }
}

// What is there already stays in front.
TEST(WholeDeflate, AppendsToWhatTheBufferHolds) {
  const TBytes Data = MixedData(30000, 5);
  TBytes Out = {1, 2, 3};
  DeflateWhole(Data.data(), Data.size(), Levels.Default, Out);
  EXPECT_EQ(TBytes(Out.begin(), Out.begin() + 3), (TBytes{1, 2, 3}));
  EXPECT_EQ(ZLibInflate(TBytes(Out.begin() + 3, Out.end())), Data);
}

struct TJoinCase {
  const char* Title;
  TBytes Data;
  size_t PieceSize;
};

// Pieces of text, of noise (stored blocks, ending on a byte), of zeros (one short block) and of
// single bytes (a block that ends anywhere in its last byte).
const TJoinCase JoinCases[] = {
    {"Text", MixedData(3 << 20, 6), 256 * 1024},
    {"Noise", RandomBytes(300000, 7), 65536},
    {"Zeros", TBytes(200000, 0), 70000},
    {"SingleBytes", MixedData(40, 8), 1},
    {"UnevenLastPiece", MixedData(100001, 9), 20000},
};

class JoinedPieces : public ::testing::TestWithParam<TJoinCase> {};

TEST_P(JoinedPieces, AreOneStreamOfTheWholeData) {
  const TJoinCase& Case = GetParam();
  for (const int Level : {Levels.Min, Levels.Default, Levels.Max}) {
    SCOPED_TRACE(Level);
    TBytes Joined;
    for (size_t Done = 0; Done < Case.Data.size();) {
      const size_t Size = std::min(Case.PieceSize, Case.Data.size() - Done);
      const TBytes Piece = DeflatePiece(Case.Data.data() + Done, Size, Level, Done + Size == Case.Data.size());
      Joined.insert(Joined.end(), Piece.begin(), Piece.end());
      Done += Size;
    }
    EXPECT_EQ(ZLibInflate(Joined), Case.Data);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, JoinedPieces, ::testing::ValuesIn(JoinCases),
                         [](const ::testing::TestParamInfo<TJoinCase>& Info) {
                           return std::string(Info.param.Title);
                         });

// A piece that is not the last ends on a byte with an empty stored block, so that anything may
// follow it: here the final block of nothing.
TEST(JoinedPieces, ANotLastPieceEndsWithAnEmptyStoredBlock) {
  for (const size_t Size : Sizes) {
    SCOPED_TRACE(Size);
    const TBytes Data = MixedData(Size, 10);
    TBytes Piece = DeflatePiece(Data.data(), Data.size(), Levels.Default, false);
    ASSERT_GE(Piece.size(), 4u);
    EXPECT_EQ(TBytes(Piece.end() - 4, Piece.end()), (TBytes{0x00, 0x00, 0xFF, 0xFF}));
    const TBytes End = DeflatePiece(nullptr, 0, Levels.Default, true);
    Piece.insert(Piece.end(), End.begin(), End.end());
    EXPECT_EQ(ZLibInflate(Piece), Data);
  }
}

// Written in uneven pieces, data up to a piece comes out as deflated whole; more is cut at
// PieceSize and still reads back.
TEST(PieceDeflateStream, DeflatesUpToAPieceWholeAndMoreInPieces) {
  for (const size_t Size : {size_t{0}, size_t{5000}, size_t{TPieceDeflateStream::PieceSize},
                            size_t{TPieceDeflateStream::PieceSize + 1}}) {
    SCOPED_TRACE(Size);
    const TBytes Data = MixedData(Size, 11);
    TMemoryStream Out;
    TPieceDeflateStream Stream(Out, Levels.Default, 0);
    for (size_t Done = 0; Done < Data.size();) {
      const size_t Step = std::min<size_t>(Data.size() - Done, 1 + Done % 300007);
      Stream.WriteBuffer(Data.data() + Done, static_cast<int64_t>(Step));
      Done += Step;
    }
    Stream.Finish();
    Stream.Finish();  // again: nothing more
    EXPECT_EQ(Stream.Position(), static_cast<int64_t>(Size));
    if (Size <= TPieceDeflateStream::PieceSize) {
      EXPECT_TRUE(Out.Bytes() == Whole(Data, Levels.Default));
    }
    EXPECT_TRUE(ZLibInflate(Out.Bytes()) == Data);
  }
}

}  // namespace
}  // namespace corvane::test
