/*
 * Serves reads from a fixed stretch of another stream, keeping a position of its own.
 */
#include "archive/io/BoundedStream.hpp"

#include <algorithm>

#include "platform/StreamPosition.hpp"

namespace corvane {

// A negative Length gives an empty window.
TBoundedStream::TBoundedStream(TStream& Source, int64_t Start, int64_t Length)
    : FSource(Source), FStart(Start), FEnd(Start + std::max<int64_t>(Length, 0)), FPosition(Start) {}

int32_t TBoundedStream::Read(void* Buffer, int32_t Count) {
  if (FPosition < FStart || FPosition >= FEnd || Count <= 0) return 0;
  const auto Wanted = static_cast<int32_t>(std::min<int64_t>(Count, FEnd - FPosition));
  // Seeking before each read lets others move the source in between.
  FSource.Seek(FPosition, soBeginning);
  // A failed read counts as 0, so the position never steps back.
  const int32_t Got = std::max(FSource.Read(Buffer, Wanted), 0);
  FPosition += Got;
  return Got;
}

int32_t TBoundedStream::Write(const void*, int32_t) { return 0; }

int64_t TBoundedStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  FPosition = SeekTarget(Offset, Origin, FPosition, FEnd);
  return FPosition;
}

}  // namespace corvane
