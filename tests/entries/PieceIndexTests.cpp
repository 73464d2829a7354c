// An entry deflated in pieces carries their index in its central header and is read by it, at
// once; an index that lies is never believed: the entry reads as its stream reads it, and a fault
// of the data is the stream's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <tuple>

#include "archive/ZipFile.hpp"
#include "archive/codec/deflate/PieceDeflateStream.hpp"
#include "archive/format/LittleEndian.hpp"
#include "archive/format/PieceIndex.hpp"
#include "archive/format/ZipFormat.hpp"
#include "archive/read/PieceRead.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/EngineArchive.hpp"
#include "tests/support/ExpectError.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

constexpr int64_t Piece = 64 * 1024;
// Past the size read in one go, and not a whole number of pieces.
const TBytes& Plain() {
  static const TBytes Data = MixedData(1536 * 1024 + 123, 11);
  return Data;
}
const size_t Units = (Plain().size() + Piece - 1) / Piece;

// "big.bin" holding Data, its pieces deflated on Threads threads (1: by the core add, in its own
// pieces).
TBytes PiecedArchive(int Threads, const TBytes& Data = Plain()) {
  TTempFolder Dir;
  WriteFileBytes(Dir.Path("big.bin"), Data);
  return WriteArchive([&](TZipFile& Zip) {
    TAddOptions Options;
    Options.Threads = Threads;
    Options.PieceSize = Piece;
    Zip.Add({Zip.FileItem(Dir("big.bin"), u"big.bin")}, Options);
  });
}

std::string Hex(uint32_t Value) {
  char Text[9];
  std::snprintf(Text, sizeof Text, "%08x", Value);
  return Text;
}

uint32_t U32At(const TBytes& Bytes, size_t At) {
  uint32_t Value = 0;
  TFieldReader(Bytes.data() + At).U32(Value);
  return Value;
}
void PutU32(TBytes& Bytes, size_t At, uint32_t Value) { TFieldWriter(Bytes.data() + At).U32(Value); }

// Where the index field's data begins in the archive: in the central header, the only one.
size_t IndexAt(const TBytes& Archive) {
  const uint8_t Central[] = {'P', 'K', 1, 2};
  const auto Header = std::search(Archive.begin(), Archive.end(), std::begin(Central), std::end(Central));
  const uint8_t Id[] = {ExtraPieceIndex & 0xFF, ExtraPieceIndex >> 8};
  const auto Field = std::search(Header, Archive.end(), std::begin(Id), std::end(Id));
  EXPECT_NE(Field, Archive.end());
  return static_cast<size_t>(Field - Archive.begin()) + ExtraFieldHeaderSize;
}
size_t LengthAt(size_t Index, size_t Unit) { return Index + 5 + 4 * Unit; }

void MoveBytes(TBytes& Archive, size_t Index, size_t From, size_t To, uint32_t Count) {
  PutU32(Archive, LengthAt(Index, From), U32At(Archive, LengthAt(Index, From)) - Count);
  PutU32(Archive, LengthAt(Index, To), U32At(Archive, LengthAt(Index, To)) + Count);
}

struct TLieCase {
  const char* Name;
  std::function<void(TBytes& Archive, size_t Index)> Change;
  bool Parses;  // the index still looks sound before anything is inflated
};

const TLieCase Lies[] = {
    {"sound", [](TBytes&, size_t) {}, true},
    {"past_the_entry", [](TBytes& A, size_t I) { PutU32(A, LengthAt(I, 0), U32At(A, LengthAt(I, 0)) + 100); },
     false},
    {"out_of_order",
     [](TBytes& A, size_t I) {
       const uint32_t First = U32At(A, LengthAt(I, 0));
       PutU32(A, LengthAt(I, 0), U32At(A, LengthAt(I, 1)));
       PutU32(A, LengthAt(I, 1), First);
     },
     true},
    {"overlapping", [](TBytes& A, size_t I) { PutU32(A, LengthAt(I, 3), 0); }, false},
    {"ends_early", [](TBytes& A, size_t I) { MoveBytes(A, I, 2, 3, 3); }, true},
    {"ends_late", [](TBytes& A, size_t I) { MoveBytes(A, I, 3, 2, 3); }, true},
    {"last_ends_early", [](TBytes& A, size_t I) { MoveBytes(A, I, Units - 1, Units - 2, 1); }, true},
    {"unit_size_one_more", [](TBytes& A, size_t I) { PutU32(A, I + 1, U32At(A, I + 1) + 1); }, true},
    {"unit_size_doubled", [](TBytes& A, size_t I) { PutU32(A, I + 1, U32At(A, I + 1) * 2); }, false},
    {"another_version", [](TBytes& A, size_t I) { A[I] = 2; }, false},
};

class PieceIndexLies : public ::testing::TestWithParam<std::tuple<TLieCase, int>> {};

// Read by its pieces directly: only a sound index gives the data; the others give false and
// nothing is raised.
TEST_P(PieceIndexLies, OnlyASoundIndexReadsByPieces) {
  const auto& [Case, Threads] = GetParam();
  TBytes Archive = PiecedArchive(4);
  const size_t Index = IndexAt(Archive);
  Case.Change(Archive, Index);
  TOpenArchive Open(Archive);
  const TZipHeader Central = Open.Zip.GetFileInfo(0);
  const uint16_t Size = static_cast<uint16_t>(Archive[Index - 2] | Archive[Index - 1] << 8);
  const std::optional<TPieceIndex> Parsed = ParsePieceIndex(
      std::span<const uint8_t>(Archive.data() + Index, Size), Central.CompressedSize, Central.UncompressedSize);
  ASSERT_EQ(Parsed.has_value(), Case.Parses);
  if (!Parsed) return;
  const int64_t DataStart = 30 + int64_t{Archive[26]} + (Archive[27] << 8) + Archive[28] + (Archive[29] << 8);
  TMemoryStream Source(Archive);
  TBytes Data(Plain().size());
  const TPiecedEntry Entry{Source, DataStart, Central.UncompressedSize, Central.CRC32, *Parsed};
  const bool Read = ReadByPieces(
      Entry, Threads,
      [&](uint64_t Offset, const uint8_t* Bytes, size_t Count) {
        ASSERT_LE(Offset + Count, Data.size());
        std::memcpy(Data.data() + Offset, Bytes, Count);
      },
      nullptr);
  EXPECT_EQ(Read, std::string(Case.Name) == "sound");
  if (Read) {
    EXPECT_TRUE(Data == Plain());
  }
}

// Through the archive: whatever the index says, the entry reads right, in bytes, in a test and
// into a file.
TEST_P(PieceIndexLies, TheEntryReadsRightWhateverTheIndexSays) {
  const auto& [Case, Threads] = GetParam();
  TBytes Archive = PiecedArchive(4);
  Case.Change(Archive, IndexAt(Archive));
  TOpenArchive Open(Archive);
  EXPECT_TRUE(Open.ReadBytes(0) == Plain());
  TExtractOptions Options;
  Options.Threads = Threads;
  Open.Zip.TestAll(Options);
  TTempFolder Out;
  Open.Zip.ExtractAll(Out(), Options);
  EXPECT_TRUE(ReadFileBytes(Out.Path("big.bin")) == Plain());
}

INSTANTIATE_TEST_SUITE_P(Table, PieceIndexLies,
                         ::testing::Combine(::testing::ValuesIn(Lies), ::testing::Values(1, 4)),
                         [](const auto& Info) {
                           return std::string(std::get<0>(Info.param).Name) + "_" +
                                  std::to_string(std::get<1>(Info.param)) + "_threads";
                         });

// A CRC-32 that does not match fails as the stream fails, and leaves no file.
TEST(PieceIndex, AWrongCrcFailsAsTheStreamDoes) {
  TBytes Archive = PiecedArchive(4);
  const uint8_t Central[] = {'P', 'K', 1, 2};
  const size_t Header = static_cast<size_t>(
      std::search(Archive.begin(), Archive.end(), std::begin(Central), std::end(Central)) - Archive.begin());
  Archive[Header + 16] ^= 0x01;
  TOpenArchive Open(Archive);
  TTempFolder Out;
  ExpectError<EZipException>([&] { Open.Zip.Extract(0, Out(), true); }, "CRC error in entry big.bin");
  EXPECT_FALSE(Exists(Out.Path("big.bin")));
  const uint32_t Said = Open.Zip.GetFileInfo(0).CRC32;
  ExpectError<EZipException>([&] { Open.Zip.Test(0); }, "CRC-32 mismatch (archive says " + Hex(Said) +
                                                            ", data gives " + Hex(Said ^ 1) + ")");
}

// Both writers index their pieces: the batch's on many threads, the core add's on one.
TEST(PieceIndex, EachWriterIndexesItsPieces) {
  const TBytes Large = MixedData(2 * TPieceDeflateStream::PieceSize + 5, 12);
  for (const int Threads : {1, 4}) {
    SCOPED_TRACE(Threads);
    const TBytes Archive = PiecedArchive(Threads, Large);
    TOpenArchive Open(Archive);
    const TZipHeader Central = Open.Zip.GetFileInfo(0);
    const size_t Index = IndexAt(Archive);
    const uint16_t Size = static_cast<uint16_t>(Archive[Index - 2] | Archive[Index - 1] << 8);
    const std::optional<TPieceIndex> Parsed = ParsePieceIndex(
        std::span<const uint8_t>(Archive.data() + Index, Size), Central.CompressedSize, Central.UncompressedSize);
    ASSERT_TRUE(Parsed.has_value());
    EXPECT_EQ(Parsed->UnitSize, static_cast<uint64_t>(Threads == 1 ? TPieceDeflateStream::PieceSize : Piece));
    EXPECT_TRUE(Open.ReadBytes(0) == Large);
  }
}

// A cancel while the pieces are read ends the extraction and leaves no file.
TEST(PieceIndex, ACancelStopsTheExtraction) {
  TOpenArchive Open(PiecedArchive(4));
  Open.Zip.SetOnProgress([](const TZipProgress& Report) { return Report.Done > 0 ? paAbort : paContinue; });
  TTempFolder Out;
  EXPECT_THROW(Open.Zip.Extract(0, Out(), true), EZipAborted);
  EXPECT_FALSE(Exists(Out.Path("big.bin")));
}

}  // namespace
}  // namespace corvane::test
