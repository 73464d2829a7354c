#include "archive/io/CachedStream.hpp"

#include <algorithm>
#include <cstring>

#include "platform/StreamPosition.hpp"

namespace corvane {

TCachedStream::TCachedStream(TStream& Source, int32_t BlockSize)
    : FSource(Source),
      FPosition(Source.Position()),
      FSourcePosition(FPosition),
      FBlock(new uint8_t[static_cast<size_t>(BlockSize)]),
      FBlockSize(BlockSize) {}

// A source that answers short ends the read there, as a direct read of it would end.
int32_t TCachedStream::Read(void* Buffer, int32_t Count) {
  auto* Target = static_cast<uint8_t*>(Buffer);
  const int32_t BlockSize = FBlockSize;
  int32_t Done = 0;
  bool SourceShort = false;
  while (Done < Count) {
    const int64_t InBlock = FPosition - FBlockStart;
    if (InBlock >= 0 && InBlock < FBlockLength) {
      const auto Length = static_cast<int32_t>(std::min<int64_t>(Count - Done, FBlockLength - InBlock));
      std::memcpy(Target + Done, FBlock.get() + InBlock, static_cast<size_t>(Length));
      Done += Length;
      FPosition += Length;
      continue;
    }
    const int32_t Wanted = Count - Done;
    if (SourceShort) break;
    if (Wanted >= BlockSize) {
      // A read as large as a block goes straight to the caller, copied once.
      const int32_t Got = ReadSource(Target + Done, Wanted);
      Done += Got;
      FPosition += Got;
      SourceShort = Got < Wanted;
    } else {
      FBlockStart = FPosition;
      FBlockLength = 0;  // a failing read leaves no block behind
      FBlockLength = ReadSource(FBlock.get(), BlockSize);
      SourceShort = FBlockLength < BlockSize;
    }
  }
  return Done;
}

int32_t TCachedStream::Write(const void* Buffer, int32_t Count) {
  Discard();
  const int32_t Done = std::max(SourceAtPosition().Write(Buffer, Count), 0);
  FPosition += Done;
  FSourcePosition = FPosition;
  return Done;
}

int64_t TCachedStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  const int64_t End = Origin == soEnd ? FSource.Size() : 0;  // only a seek from the end needs it
  FPosition = SeekTarget(Offset, Origin, FPosition, End);
  return FPosition;
}

void TCachedStream::Truncate() {
  Discard();
  SourceAtPosition().Truncate();
}

TStream& TCachedStream::SourceAtPosition() {
  if (FSourcePosition != FPosition) FSourcePosition = FSource.Seek(FPosition, soBeginning);
  return FSource;
}

// One read of Source at the view's position.
int32_t TCachedStream::ReadSource(uint8_t* Buffer, int32_t Count) {
  const int32_t Got = std::max(SourceAtPosition().Read(Buffer, Count), 0);
  FSourcePosition += Got;
  return Got;
}

}  // namespace corvane
