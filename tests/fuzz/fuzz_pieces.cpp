// Arbitrary piece indexes: read as the data of an index field, parsed for arbitrary sizes, and laid
// over a real entry deflated in pieces (the input XORed onto its true index), which is then read
// by them on two threads. A parsed index always tiles its data; reading by pieces never hands out
// a byte outside the entry, and where it says the entry checked out, the data is the entry's.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "archive/codec/deflate/DeflatePiece.hpp"
#include "archive/format/PieceIndex.hpp"
#include "archive/format/ZipFormat.hpp"
#include "archive/read/PieceRead.hpp"
#include "platform/Stream.hpp"

namespace corvane {
namespace {

constexpr size_t PieceSize = 16 * 1024;
constexpr size_t EntrySize = 19 * PieceSize - 777;

struct TEntry {
  TBytes Original;
  TBytes Stored;
  TBytes IndexData;
  uint32_t Crc = 0;
};

const TEntry& Entry() {
  static const TEntry Made = [] {
    TEntry Result;
    uint32_t State = 20261222;
    for (size_t At = 0; At < EntrySize; ++At) {
      State = State * 1103515245 + 12345;
      // Runs of text-like bytes and noise, so that the pieces differ in length.
      Result.Original.push_back(static_cast<uint8_t>((At / 3000) % 2 == 0 ? 'a' + (State >> 16) % 6
                                                                          : State >> 24));
    }
    std::vector<uint64_t> Lengths;
    for (size_t At = 0; At < EntrySize; At += PieceSize) {
      const size_t Size = std::min(PieceSize, EntrySize - At);
      const TBytes Piece = DeflatePiece(Result.Original.data() + At, Size, 6, At + Size == EntrySize);
      Result.Stored.insert(Result.Stored.end(), Piece.begin(), Piece.end());
      Lengths.push_back(Piece.size());
    }
    const TBytes Field = PieceIndexField(PieceSize, Lengths);
    Result.IndexData.assign(Field.begin() + ExtraFieldHeaderSize, Field.end());
    uint32_t Crc = 0xFFFFFFFF;
    for (const uint8_t Byte : Result.Original) {
      Crc ^= Byte;
      for (int Bit = 0; Bit < 8; ++Bit) Crc = (Crc >> 1) ^ (0xEDB88320 & (0 - (Crc & 1)));
    }
    Result.Crc = ~Crc;
    return Result;
  }();
  return Made;
}

uint64_t U64At(const uint8_t* Data) {
  uint64_t Value = 0;
  std::memcpy(&Value, Data, sizeof Value);
  return Value;
}

void CheckTiles(const TPieceIndex& Index, uint64_t CompressedSize, uint64_t UncompressedSize) {
  if (Index.Units() < 2 || Index.Starts.front() != 0 || Index.Starts.back() != CompressedSize) std::abort();
  for (size_t Unit = 0; Unit < Index.Units(); ++Unit) {
    if (Index.Starts[Unit + 1] <= Index.Starts[Unit]) std::abort();
    const uint64_t Length = Index.UnitLength(Unit, UncompressedSize);
    if (Length == 0 || Length > Index.UnitSize) std::abort();
  }
}

}  // namespace
}  // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace corvane;
  if (Size >= 16) {
    const uint64_t Compressed = U64At(Data);
    const uint64_t Uncompressed = U64At(Data + 8);
    if (const std::optional<TPieceIndex> Index =
            ParsePieceIndex({Data + 16, Size - 16}, Compressed, Uncompressed))
      CheckTiles(*Index, Compressed, Uncompressed);
  }
  const TEntry& Real = Entry();
  TBytes Field(Data, Data + Size);
  for (size_t At = 0; At < std::min(Field.size(), Real.IndexData.size()); ++At) Field[At] ^= Real.IndexData[At];
  const std::optional<TPieceIndex> Index = ParsePieceIndex(Field, Real.Stored.size(), Real.Original.size());
  if (!Index) return 0;
  CheckTiles(*Index, Real.Stored.size(), Real.Original.size());
  TReadOnlyBytesStream Archive(Real.Stored);
  TBytes Out(Real.Original.size());
  const TPiecedEntry Entry{Archive, 0, Real.Original.size(), Real.Crc, *Index};
  const bool Read = ReadByPieces(
      Entry, 2,
      [&](uint64_t Offset, const uint8_t* Bytes, size_t Count) {
        if (Offset > Out.size() || Count > Out.size() - Offset) std::abort();
        std::memcpy(Out.data() + Offset, Bytes, Count);
      },
      nullptr);
  if (Read && Out != Real.Original) std::abort();
  return 0;
}
