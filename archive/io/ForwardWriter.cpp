/*
 * Hands bytes straight to a target and counts those taken, the count being position and size
 * alike.
 */
#include "archive/io/ForwardWriter.hpp"

#include <algorithm>

#include "platform/StreamPosition.hpp"

namespace corvane {

int32_t TForwardWriter::Read(void*, int32_t) { return 0; }

int32_t TForwardWriter::Write(const void* Buffer, int32_t Count) {
  const int32_t Done = std::max(FTarget.Write(Buffer, Count), 0);
  FWritten += Done;
  return Done;
}

int64_t TForwardWriter::Seek(int64_t Offset, TSeekOrigin Origin) {
  // After 10 bytes, 10 from the start or 0 from the end passes.
  if (SeekTarget(Offset, Origin, FWritten, FWritten) != FWritten) RaiseInvalidStreamPosition();
  return FWritten;
}

}  // namespace corvane
