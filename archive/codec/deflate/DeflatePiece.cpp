#include "archive/codec/deflate/DeflatePiece.hpp"

#include "archive/codec/deflate/FinalBlock.hpp"
#include "archive/codec/deflate/WholeDeflate.hpp"

namespace corvane {

namespace {

// An empty stored block after its three header bits and the padding to the byte: LEN 0, NLEN
// 0xFFFF.
constexpr uint8_t EmptyStoredLengths[] = {0x00, 0x00, 0xFF, 0xFF};
constexpr size_t StoredHeaderBits = 3;

// The final block made an ordinary one, then an empty stored block, as zlib's sync flush ends.
void MakeJoinable(TBytes& Deflated, size_t InflatedSize) {
  const TFinalBlock Last = FindFinalBlock(Deflated.data(), Deflated.size(), InflatedSize);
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
