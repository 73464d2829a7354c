// The method table holds together: each number has one row, what a tool offers it can write,
// and pieces compressed apart join into data that the method's own decoder reads whole.
#include <gtest/gtest.h>

#include <algorithm>

#include "archive/Methods.hpp"
#include "archive/codec/MethodTable.hpp"
#include "tests/support/Data.hpp"

namespace corvane::test {
namespace {

// Checks the rows of MethodTable() against the two ways of reaching them, FindMethod by number and
// NamedMethods by tool name, and then runs the functions the rows point to. The first two tests
// look only at columns and never compress. The last one takes the rows with a PieceEncoder,
// compresses slices of one buffer separately, joins the results in a memory stream and reads that
// back through the row's Decoder.
TEST(MethodTable, EachNumberHasOneRowAndEachRowWhatItsColumnsNeed) {
  for (const TMethod& Method : MethodTable()) {
    SCOPED_TRACE(Method.Number);
    // Addresses are compared, not contents: if two rows shared a number, the lookup could return
    // only one of them and the other would fail here.
    EXPECT_EQ(FindMethod(Method.Number), &Method);
    EXPECT_FALSE(Method.Name.empty());
    EXPECT_TRUE(Method.Encoder == nullptr || Method.Decoder != nullptr) << "what is written is read";
    // A tool name, a level range or a piece encoder each marks the row as one that writes, so each
    // demands an Encoder, and through the check above a Decoder too.
    const bool Written = !Method.ToolName.empty() || Method.Levels || Method.PieceEncoder != nullptr;
    EXPECT_TRUE(!Written || Method.Encoder != nullptr);
    if (Method.Levels) {
      EXPECT_LE(Method.Levels->Min, Method.Levels->Default);
      EXPECT_LE(Method.Levels->Default, Method.Levels->Max);
    }
  }
}

TEST(MethodTable, AToolNamesTheRowsItCanWrite) {
  std::vector<std::string_view> Names;
  for (const TNamedMethod& Named : NamedMethods()) {
    const TMethod* Method = FindMethod(Named.Number);
    ASSERT_NE(Method, nullptr);
    EXPECT_EQ(Named.Name, Method->ToolName);
    EXPECT_EQ(Named.Levels.has_value(), Method->Levels.has_value());
    Names.push_back(Named.Name);
  }
  // The vectors are compared element by element, so the order of the names is fixed as well as the
  // set; a new writable method has to be added here at its place.
  EXPECT_EQ(Names, (std::vector<std::string_view>{"store", "deflate", "bzip2", "xz", "zstd"}));
  EXPECT_NE(std::find_if(NamedMethods().begin(), NamedMethods().end(),
                         [](const TNamedMethod& Named) { return Named.Number == DefaultCompression; }),
            NamedMethods().end());
}

// Cut at uneven places, the last piece empty or not.
TEST(MethodTable, PiecesCompressedApartReadBackAsOneStream) {
  const TBytes Data = MixedData(300000, 7);
  for (const TMethod& Method : MethodTable()) {
    if (Method.PieceEncoder == nullptr) continue;
    SCOPED_TRACE(Method.Number);
    // Each cut ends one piece and the data's end closes the last. No cuts give a single piece, {1,
    // 70000, 200000} gives 1, 69999, 130000 and 100000 bytes, and {100000, 300000} ends in an
    // empty piece, which must still be encoded because it alone carries the last-piece flag.
    for (const std::vector<size_t>& Cuts : {std::vector<size_t>{}, {1, 70000, 200000}, {100000, 300000}}) {
      TMemoryStream Joined;
      size_t Start = 0;
      for (size_t I = 0; I <= Cuts.size(); ++I) {
        const size_t End = I < Cuts.size() ? Cuts[I] : Data.size();
        TBytes Piece(Data.begin() + static_cast<ptrdiff_t>(Start), Data.begin() + static_cast<ptrdiff_t>(End));
        const TBytes Out = Method.PieceEncoder(Piece, LevelOr(Method, std::nullopt), I == Cuts.size());
        Joined.WriteBuffer(Out.data(), static_cast<int64_t>(Out.size()));
        Start = End;
      }
      Joined.SetPosition(0);
      const std::unique_ptr<TStream> Decoder = Method.Decoder(Joined, TZipHeader());
      TBytes Back(Data.size());
      Decoder->ReadBuffer(Back.data(), static_cast<int64_t>(Back.size()));
      EXPECT_EQ(Back, Data);
    }
  }
}

}  // namespace
}  // namespace corvane::test
