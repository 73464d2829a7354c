#include "archive/codec/deflate/DeflatePiece.hpp"

#include <zlib.h>

#include <array>

#include "archive/codec/deflate/WholeDeflate.hpp"
#include "archive/codec/deflate/ZState.hpp"
#include "archive/ZStream.hpp"

namespace corvane {

namespace {

constexpr int RawDeflate = -15;
// An empty stored block after its three header bits and the padding to the byte: LEN 0, NLEN
// 0xFFFF.
constexpr uint8_t EmptyStoredLengths[] = {0x00, 0x00, 0xFF, 0xFF};
constexpr size_t StoredHeaderBits = 3;
constexpr uInt ScratchSize = 64 * 1024;

// Where the final block's header begins and where the last block ends, in bits from the start.
struct TLastBlock {
  size_t HeaderBit;
  size_t EndBit;
};

bool BitAt(const TBytes& Data, size_t Bit) { return ((Data[Bit / 8] >> (Bit % 8)) & 1) != 0; }

// libdeflate does not say where its blocks begin; zlib, told to stop at the end of each block,
// finds them. What it inflates goes round a small buffer: only its count is looked at.
TLastBlock FindLastBlock(const TBytes& Deflated, size_t InflatedSize) {
  std::array<uint8_t, ScratchSize> Scratch;
  TZState State = TZState::Inflater(RawDeflate);
  z_stream& Z = State.Stream();
  Z.next_in = const_cast<Bytef*>(Deflated.data());  // zlib only reads through next_in
  Z.avail_in = static_cast<uInt>(Deflated.size());
  Z.next_out = Scratch.data();
  Z.avail_out = ScratchSize;
  for (size_t Header = 0;;) {
    const bool Final = BitAt(Deflated, Header);
    // zlib stops after the block's end code, even the final block's, before it looks further.
    int Result = Z_OK;
    do {
      if (Z.avail_out == 0) {
        Z.next_out = Scratch.data();
        Z.avail_out = ScratchSize;
      }
      Result = CheckInflateResult(inflate(&Z, Z_BLOCK));
    } while (Result == Z_OK && (Z.data_type & 128) == 0);
    if (Result != Z_OK) throw EZDecompressionError("data error");
    // data_type's low bits: those of the last byte taken that belong to the next block.
    const size_t End = Z.total_in * 8 - static_cast<size_t>(Z.data_type & 7);
    if (Final) {
      if (Z.total_out != InflatedSize || Deflated.size() * 8 - End >= 8) throw EZDecompressionError("data error");
      return {Header, End};
    }
    Header = End;
  }
}

// The final block made an ordinary one, then an empty stored block, as zlib's sync flush ends.
void MakeJoinable(TBytes& Deflated, size_t InflatedSize) {
  const TLastBlock Last = FindLastBlock(Deflated, InflatedSize);
  Deflated[Last.HeaderBit / 8] &= static_cast<uint8_t>(~(1U << (Last.HeaderBit % 8)));
  const size_t Room = Deflated.size() * 8 - Last.EndBit;
  if (Room > 0) Deflated.back() &= static_cast<uint8_t>(0xFF >> Room);  // the stored header's bits: 0
  if (Room < StoredHeaderBits) Deflated.push_back(0);
  Deflated.insert(Deflated.end(), std::begin(EmptyStoredLengths), std::end(EmptyStoredLengths));
}

}  // namespace

TBytes DeflatePiece(const uint8_t* Data, size_t Size, int Level, bool Last) {
  TBytes Out;
  DeflateWhole(Data, Size, Level, Out);
  if (!Last) MakeJoinable(Out, Size);
  return Out;
}

}  // namespace corvane
