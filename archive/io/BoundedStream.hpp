// A read-only window onto part of a stream. Internal to the engine.
#pragma once

#include <cstdint>

#include "platform/Stream.hpp"

namespace corvane {

// Length bytes of Source from Start, in Source's own positions: a read stops at the window's end
// and outside it reads nothing, so whatever reads through it never sees the bytes that follow.
class TBoundedStream final : public TStream {
public:
  // Source is borrowed; the window's position starts at Start.
  TBoundedStream(TStream& Source, int64_t Start, int64_t Length);

  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;  // refused: 0
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;  // soEnd counts from the window's end
  int64_t Size() override { return FEnd; }
  // Every byte of the window has been read.
  bool Exhausted() const { return FPosition >= FEnd; }

private:
  TStream& FSource;
  int64_t FStart;
  int64_t FEnd;
  int64_t FPosition;
};

}  // namespace corvane
