/*
 * Finds where an entry's data stops when its sizes come only in the descriptor behind it. Where
 * the end is already known, DescriptorAt matches the bytes there against the sizes and CRC-32
 * found. Where it is not, TDescriptorScan searches: Read hands out the bytes from FHanded to
 * FScanned and calls Advance when the two meet, and Advance either fetches another block or moves
 * FScanned on, asking DescriptorFrom about each candidate. FBytesStart <= FHanded <= FScanned <=
 * FRead holds throughout.
 */
#include "archive/read/DataEnd.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "archive/format/ZipFormat.hpp"
#include "platform/StreamPosition.hpp"

namespace corvane {

namespace {

// 4 bytes of signature and 20 of CRC-32 and 64-bit sizes, 24 in all, which makes Lookahead 28.
constexpr int32_t LongestDescriptor = SignatureSize + DataDescriptorSize(true);
// A descriptor and the signature after it: what must be at hand to judge a place.
constexpr int64_t Lookahead = LongestDescriptor + SignatureSize;
constexpr int32_t ScanBlock = 1 << 16;

uint32_t SignatureIn(const uint8_t* Bytes) {
  TSignatureBytes Signature{};
  std::copy_n(Bytes, SignatureSize, Signature.begin());
  return UnpackSignature(Signature);
}

bool FollowsEntry(uint32_t Signature) {
  return Signature == LocalHeaderSignature || Signature == CentralHeaderSignature ||
         Signature == EndRecordSignature || Signature == Zip64EndRecordSignature;
}

uint32_t CrcOf(uint32_t Crc, const uint8_t* Data, int64_t Count) {
  return static_cast<uint32_t>(crc32_z(Crc, Data, static_cast<size_t>(Count)));
}

}  // namespace

bool RecordOrEnd(TStream& Stream, int64_t Position) {
  TSignatureBytes Bytes{};
  Stream.Seek(Position, soBeginning);
  const int32_t Got = ReadAvailable(Stream, Bytes.data(), SignatureSize);
  return Got == 0 || (Got == SignatureSize && FollowsEntry(UnpackSignature(Bytes)));
}

std::optional<TDataEnd> DescriptorAt(TStream& Stream, int64_t At, const TDataDescriptor& Found, bool CheckCrc) {
  std::array<uint8_t, LongestDescriptor> Bytes{};
  Stream.Seek(At, soBeginning);
  const int32_t Got = ReadAvailable(Stream, Bytes.data(), LongestDescriptor);
  const bool Signed = Got >= SignatureSize && SignatureIn(Bytes.data()) == DataDescriptorSignature;
  // The unsigned reading is tried even after a signature was seen, since an unsigned descriptor's
  // CRC-32 may happen to equal the signature.
  for (const bool WithSignature : {true, false}) {
    if (WithSignature && !Signed) continue;
    const int32_t Skip = WithSignature ? SignatureSize : 0;
    for (const bool Wide : {false, true}) {
      if (Got < Skip + DataDescriptorSize(Wide)) continue;
      const TDataDescriptor Given = UnpackDataDescriptor(Bytes.data() + Skip, Wide);
      if (Given.CompressedSize == Found.CompressedSize && Given.UncompressedSize == Found.UncompressedSize &&
          (!CheckCrc || Given.CRC32 == Found.CRC32))
        return TDataEnd{At + Skip + DataDescriptorSize(Wide), Given};
    }
  }
  return std::nullopt;
}

TDescriptorScan::TDescriptorScan(TStream& Source, int64_t DataStart, bool Stored)
    : FSource(Source), FDataStart(DataStart), FStored(Stored), FBytesStart(DataStart), FRead(DataStart),
      FHanded(DataStart), FScanned(DataStart) {}

// Fills the buffer unless the data ends, as the stored method's readers expect.
int32_t TDescriptorScan::Read(void* Buffer, int32_t Count) {
  auto* Target = static_cast<uint8_t*>(Buffer);
  int32_t Done = 0;
  while (Done < Count) {
    // One call of Advance may do no more than fetch, so the loop comes back here until there are
    // bytes to hand out or FDone is set.
    if (FHanded == FScanned) {
      if (FDone) break;
      Advance();
      continue;
    }
    const auto Got = static_cast<int32_t>(std::min<int64_t>(Count - Done, FScanned - FHanded));
    std::memcpy(Target + Done, At(FHanded), static_cast<size_t>(Got));
    FHanded += Got;
    Done += Got;
  }
  return Done;
}

int32_t TDescriptorScan::Write(const void*, int32_t) { return 0; }

int64_t TDescriptorScan::Seek(int64_t Offset, TSeekOrigin Origin) {
  if (Origin == soEnd || SeekTarget(Offset, Origin, FHanded, FHanded) != FHanded) RaiseInvalidStreamPosition();
  return FHanded;
}

// A descriptor at At, whose data's CRC-32 is CrcBefore.
std::optional<TDataEnd> TDescriptorScan::DescriptorFrom(int64_t At, uint32_t CrcBefore) const {
  if (FRead - At < SignatureSize || SignatureIn(this->At(At)) != DataDescriptorSignature) return std::nullopt;
  // With data from 100 and a signature at 150, the compressed size must read 50; Next is then 166
  // for 32-bit sizes and 174 for 64-bit ones.
  const auto Distance = static_cast<uint64_t>(At - FDataStart);
  for (const bool Wide : {false, true}) {
    const int64_t Next = At + SignatureSize + DataDescriptorSize(Wide);
    if (Next > FRead) continue;
    const TDataDescriptor Given = UnpackDataDescriptor(this->At(At + SignatureSize), Wide);
    if (Given.CompressedSize != Distance) continue;
    // Size and CRC-32 settle stored data by themselves. Other data has no such check, so a known
    // signature must follow, or the source must end exactly at Next.
    if (FStored) {
      if (Given.UncompressedSize != Distance || Given.CRC32 != CrcBefore) continue;
    } else if (Next + SignatureSize <= FRead ? !FollowsEntry(SignatureIn(this->At(Next)))
                                             : !(FSourceEnded && Next == FRead)) {
      continue;
    }
    return TDataEnd{Next, Given};
  }
  return std::nullopt;
}

void TDescriptorScan::Advance() {
  // Reads on while fewer than 28 bytes lie unscanned. With FRead at 1000 and FScanned at 972,
  // Limit comes to 973, so just the place 972 is judged.
  if (FRead - FScanned < Lookahead && !FSourceEnded) {
    // Only what is not handed out yet is kept.
    FBytes.erase(FBytes.begin(), FBytes.begin() + (FHanded - FBytesStart));
    FBytesStart = FHanded;
    const size_t Had = FBytes.size();
    FBytes.resize(Had + ScanBlock);
    FSource.Seek(FRead, soBeginning);
    const int32_t Got = std::max(FSource.Read(FBytes.data() + Had, ScanBlock), 0);
    FBytes.resize(Had + static_cast<size_t>(Got));
    FRead += Got;
    // Only an empty read counts as the end; a short one does not.
    FSourceEnded = Got == 0;
    return;
  }
  // Every place whose descriptor and the signature after it are at hand, or all where the source
  // has ended.
  const int64_t Limit = FSourceEnded ? FRead : FRead - Lookahead + 1;
  uint32_t Crc = FCrc;
  int64_t CrcAt = FScanned;
  for (int64_t Place = FScanned; Place < Limit; ++Place) {
    const auto* Hit = static_cast<const uint8_t*>(std::memchr(At(Place), 'P', static_cast<size_t>(Limit - Place)));
    if (Hit == nullptr) break;
    Place = FBytesStart + (Hit - FBytes.data());
    // The CRC-32 is carried from one candidate to the next, so no byte is summed twice on the way.
    if (FStored) {
      Crc = CrcOf(Crc, At(CrcAt), Place - CrcAt);
      CrcAt = Place;
    }
    if (std::optional<TDataEnd> End = DescriptorFrom(Place, Crc)) {
      // Stopping at the descriptor's first byte lets Read hand out the data before it and then
      // give 0.
      FScanned = Place;
      FEnd = End;
      FDone = true;
      return;
    }
  }
  if (FStored) FCrc = CrcOf(Crc, At(CrcAt), Limit - CrcAt);
  FScanned = Limit;
  // Without a descriptor the remaining bytes are handed out as data too, and FEnd stays empty.
  FDone = FSourceEnded;
}

}  // namespace corvane
