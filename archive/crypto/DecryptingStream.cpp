/*
 * Serves plain bytes by pulling ciphertext from the source, decrypting it in the caller's buffer
 * and keeping a copy of the last read. Seek goes back by raising FReplay, which makes the next
 * Read serve the copy's tail first, and goes forwards by reading and discarding. The reader's
 * position is FTaken less FReplay.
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
  // The buffer is full, and FLast must stay as it is because FReplay counts from its end.
  if (FReplay > 0) return Again;
  const int32_t Done = Again + ReadNew(Target + Again, Count - Again);
  // Replayed and new bytes together become the last read: after 4 bytes are handed back, a read of
  // 6 stores those 4 and 2 new ones.
  FLast.assign(Target, Target + Done);
  return Done;
}

int32_t TDecryptingStream::ReadNew(uint8_t* Buffer, int32_t Count) {
  // Capped at the data's end, so that whatever follows the ciphertext stays in the source.
  const auto Wanted = static_cast<int32_t>(std::min<int64_t>(Count, FLength - FTaken));
  int32_t Got = 0;
  while (Got < Wanted) {
    const int32_t Length = FSource.Read(Buffer + Got, Wanted - Got);
    if (Length <= 0) break;
    Got += Length;
  }
  Decrypt(Buffer, static_cast<size_t>(Got));
  FTaken += Got;
  return Got;
}

int32_t TDecryptingStream::Write(const void*, int32_t) { return 0; }

int64_t TDecryptingStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  const auto Position = static_cast<int64_t>(FTaken - static_cast<int64_t>(FReplay));
  const int64_t Target = Origin == soBeginning ? Offset
                         : Origin == soCurrent ? Position + Offset
                                               : FLength + Offset;
  if (Target < Position) {
    const auto Back = static_cast<size_t>(Position - Target);
    if (FReplay + Back > FLast.size()) throw EStreamError("Invalid stream position");
    FReplay += Back;
    return Target;
  }
  std::array<uint8_t, SkipBlockSize> Skipped;
  for (int64_t At = Position; At < Target;) {
    const int32_t Got = Read(Skipped.data(), static_cast<int32_t>(std::min<int64_t>(Target - At, SkipBlockSize)));
    // The data ended first, so the position returned falls short of Target.
    if (Got == 0) break;
    At += Got;
  }
  return FTaken - static_cast<int64_t>(FReplay);
}

void TDecryptingStream::ReadToEnd() {
  std::array<uint8_t, SkipBlockSize> Rest;
  // Handed-back bytes are decrypted already; only ciphertext not yet taken must still pass through
  // Decrypt.
  FReplay = 0;
  while (ReadNew(Rest.data(), SkipBlockSize) > 0) {
  }
}

}  // namespace corvane
