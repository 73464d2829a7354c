// A read-only view of a stream that fetches it in large blocks, so that reading many small
// records costs one read of the underlying stream per block. Internal to the engine.
#pragma once

#include <cstdint>

#include "platform/Stream.hpp"

namespace corvane {

class TReadAheadStream : public TStream {
public:
  static constexpr int32_t DefaultBlockSize = 1 << 20;

  // Reads Source from Position up to End, which the caller takes from Source's real size.
  // Positions are Source's own; Source is borrowed and moved only by the block reads.
  TReadAheadStream(TStream& Source, int64_t Position, int64_t End, int32_t BlockSize = DefaultBlockSize);

  // As many of Count bytes as lie before End; fewer only where End or Source ends.
  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;  // refused: 0
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return FEnd; }

private:
  bool FillBlock();

  TStream& FSource;
  int64_t FPosition;
  int64_t FEnd;
  int32_t FBlockSize;
  TBytes FBlock;
  int64_t FBlockStart = 0;
};

}  // namespace corvane
