/*
 * Turns ciphertext into plain bytes read in order, keeping the last FTrailer bytes back. Read
 * first serves what was handed back from FLast, then calls ReadNew, which swaps the held bytes in
 * ahead of the new ones before Decrypt runs, so the trailer is never decrypted. Seek goes back by
 * raising FReplay, within the latest read only, and forwards by reading and dropping.
 */
#include "archive/crypto/DecryptingStream.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/Exceptions.hpp"

namespace corvane {

namespace {

constexpr int32_t SkipBlockSize = 4096;

}  // namespace

int32_t TDecryptingStream::Read(void* Buffer, int32_t Count) {
  auto* Target = static_cast<uint8_t*>(Buffer);
  if (Count <= 0) return 0;
  const auto Again = static_cast<int32_t>(std::min<size_t>(FReplay, static_cast<size_t>(Count)));
  if (Again > 0) {
    std::memcpy(Target, FLast.data() + (FLast.size() - FReplay), static_cast<size_t>(Again));
    FReplay -= static_cast<size_t>(Again);
  }
  // Bytes still handed back mean the buffer is full, and FLast must stay as it is because the next
  // read copies from its end.
  if (FReplay > 0) return Again;
  const int32_t Done = Again + ReadNew(Target + Again, Count - Again);
  FLast.assign(Target, Target + Done);
  return Done;
}

int32_t TDecryptingStream::ReadSource(uint8_t* Buffer, int32_t Count) {
  int32_t Got = 0;
  while (Got < Count) {
    const int32_t Length = FSource.Read(Buffer + Got, Count - Got);
    if (Length <= 0) break;
    Got += Length;
  }
  return Got;
}

// The held bytes come first and the last FTrailer bytes of all are held again: only bytes that
// FTrailer others follow are data.
int32_t TDecryptingStream::ReadNew(uint8_t* Buffer, int32_t Count) {
  if (FHeld.size() < FTrailer) {
    const size_t Had = FHeld.size();
    FHeld.resize(FTrailer);
    FHeld.resize(Had + static_cast<size_t>(ReadSource(FHeld.data() + Had, static_cast<int32_t>(FTrailer - Had))));
    if (FHeld.size() < FTrailer) return 0;
  }
  const int32_t Got = ReadSource(Buffer, Count);
  const auto New = static_cast<size_t>(Got);
  if (FTrailer > 0 && New > 0) {
    TBytes Held(FTrailer);
    // As many bytes go out as came in. With a trailer of 10 and 25 new bytes, the 10 held and the
    // first 15 new go out; with 4 new, 4 held go out and the other 6 stay held ahead of the 4.
    if (New >= FTrailer) {
      std::memcpy(Held.data(), Buffer + New - FTrailer, FTrailer);
      std::memmove(Buffer + FTrailer, Buffer, New - FTrailer);
      std::memcpy(Buffer, FHeld.data(), FTrailer);
    } else {
      std::memcpy(Held.data(), FHeld.data() + New, FTrailer - New);
      std::memcpy(Held.data() + FTrailer - New, Buffer, New);
      std::memcpy(Buffer, FHeld.data(), New);
    }
    FHeld = std::move(Held);
  }
  Decrypt(Buffer, New);
  FTaken += Got;
  return Got;
}

int32_t TDecryptingStream::Write(const void*, int32_t) { return 0; }

int64_t TDecryptingStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  // The end is known only once the data has ended.
  if (Origin == soEnd) throw EStreamError("Invalid stream position");
  const auto Position = static_cast<int64_t>(FTaken - static_cast<int64_t>(FReplay));
  const int64_t Target = Origin == soBeginning ? Offset : Position + Offset;
  if (Target < Position) {
    // With 100 bytes in FLast and none handed back, a seek from 500 to 480 makes FReplay 20, and
    // nothing is decrypted twice.
    const auto Back = static_cast<size_t>(Position - Target);
    if (FReplay + Back > FLast.size()) throw EStreamError("Invalid stream position");
    FReplay += Back;
    return Target;
  }
  std::array<uint8_t, SkipBlockSize> Skipped;
  for (int64_t At = Position; At < Target;) {
    const int32_t Got = Read(Skipped.data(), static_cast<int32_t>(std::min<int64_t>(Target - At, SkipBlockSize)));
    if (Got == 0) break;
    At += Got;
  }
  return FTaken - static_cast<int64_t>(FReplay);
}

void TDecryptingStream::ReadToEnd() {
  std::array<uint8_t, SkipBlockSize> Rest;
  // Bytes handed back were decrypted already, so they can be dropped.
  FReplay = 0;
  while (ReadNew(Rest.data(), SkipBlockSize) > 0) {
  }
}

}  // namespace corvane
