#include "archive/io/ForwardStream.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/StreamPosition.hpp"

namespace corvane {

namespace {

// What one read of the source asks for: a pipe gives what it has, up to its own buffer.
constexpr int64_t FetchSize = 1 << 20;

}  // namespace

TForwardStream::TForwardStream(TStream& Source, int64_t Kept) : FSource(Source), FKept(Kept) {}

bool TForwardStream::Fetch() {
  if (FEnded) return false;
  // Dropped once twice as much is kept, so that each byte is moved about once.
  const int64_t Drop = std::min<int64_t>(FPosition - FKept - FStart, static_cast<int64_t>(FBytes.size()));
  if (Drop > FKept) {
    FBytes.erase(FBytes.begin(), FBytes.begin() + Drop);
    FStart += Drop;
  }
  const size_t Had = FBytes.size();
  FBytes.resize(Had + FetchSize);
  const int32_t Got = std::max(FSource.Read(FBytes.data() + Had, static_cast<int32_t>(FetchSize)), 0);
  FBytes.resize(Had + static_cast<size_t>(Got));
  FEnded = Got == 0;
  return !FEnded;
}

int32_t TForwardStream::Read(void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  if (FPosition < FStart) RaiseInvalidStreamPosition();
  // As a file gives it: all that was asked for unless the source ends first.
  while (FPosition + Count > FStart + static_cast<int64_t>(FBytes.size())) {
    if (!Fetch()) break;
  }
  const int64_t Offset = FPosition - FStart;
  if (Offset >= static_cast<int64_t>(FBytes.size())) return 0;
  const auto Got = static_cast<int32_t>(std::min<int64_t>(Count, static_cast<int64_t>(FBytes.size()) - Offset));
  std::memcpy(Buffer, FBytes.data() + Offset, static_cast<size_t>(Got));
  FPosition += Got;
  return Got;
}

int32_t TForwardStream::Write(const void*, int32_t) { return 0; }

int64_t TForwardStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if (Origin == soEnd && !FEnded) RaiseInvalidStreamPosition();
  const int64_t Target = SeekTarget(Offset, Origin, FPosition, Size());
  if (Target < FStart) RaiseInvalidStreamPosition();
  FPosition = Target;
  return FPosition;
}

int64_t TForwardStream::Size() {
  return FEnded ? FStart + static_cast<int64_t>(FBytes.size()) : std::numeric_limits<int64_t>::max();
}

}  // namespace corvane
