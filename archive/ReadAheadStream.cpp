/*
 * Serves small reads from one block of the source held in memory. Read copies from that block
 * while the position lies inside it and otherwise calls FillBlock; Seek moves only the position,
 * so stepping back within the block costs no source read.
 */
#include "archive/ReadAheadStream.hpp"

#include <algorithm>
#include <cstring>

#include "platform/StreamPosition.hpp"

namespace corvane {

TReadAheadStream::TReadAheadStream(TStream& Source, int64_t Position, int64_t End, int32_t BlockSize)
    : FSource(Source), FPosition(Position), FEnd(End), FBlockSize(BlockSize) {}

int32_t TReadAheadStream::Read(void* Buffer, int32_t Count) {
  auto* Target = static_cast<uint8_t*>(Buffer);
  int32_t Done = 0;
  while (Done < Count) {
    const int64_t InBlock = FPosition - FBlockStart;
    // InBlock is negative after a seek to before the block; an empty FBlock, as at the start,
    // fails the second test at any position.
    if ((InBlock < 0 || InBlock >= static_cast<int64_t>(FBlock.size())) && !FillBlock()) break;
    const int64_t Offset = FPosition - FBlockStart;
    const int32_t Piece =
        static_cast<int32_t>(std::min<int64_t>(Count - Done, static_cast<int64_t>(FBlock.size()) - Offset));
    std::memcpy(Target + Done, FBlock.data() + Offset, static_cast<size_t>(Piece));
    Done += Piece;
    FPosition += Piece;
  }
  return Done;
}

int32_t TReadAheadStream::Write(const void*, int32_t) { return 0; }

int64_t TReadAheadStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  FPosition = SeekTarget(Offset, Origin, FPosition, FEnd);
  return FPosition;
}

// Loads the block that starts at the current position; false when nothing is left to read.
bool TReadAheadStream::FillBlock() {
  FBlock.clear();
  FBlockStart = FPosition;
  if (FPosition >= FEnd) return false;
  // Block size 1000, position 2300 and FEnd 2500 give a block of 200 bytes.
  FBlock.resize(static_cast<size_t>(std::min<int64_t>(FBlockSize, FEnd - FPosition)));
  FSource.Seek(FPosition, soBeginning);
  size_t Filled = 0;
  while (Filled < FBlock.size()) {
    const int32_t Got = FSource.Read(FBlock.data() + Filled, static_cast<int32_t>(FBlock.size() - Filled));
    if (Got <= 0) break;
    Filled += static_cast<size_t>(Got);
  }
  // Cut to what arrived, so Read hands out no bytes the source did not give.
  FBlock.resize(Filled);
  return Filled > 0;
}

}  // namespace corvane
