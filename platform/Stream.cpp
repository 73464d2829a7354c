/*
 * Builds the common TStream operations on the virtual Read, Write and Seek. The buffer calls
 * repeat short transfers until the whole count has moved, and CopyFrom joins them through a
 * bounded buffer. SeekTarget only computes and checks a position, so a refused seek can leave the
 * old one in place.
 */
#include "platform/Stream.hpp"

#include <algorithm>
#include <limits>

#include "platform/Exceptions.hpp"
#include "platform/StreamPosition.hpp"

namespace corvane {

namespace {

// One Read or Write call moves at most this many bytes.
int32_t CallLength(int64_t Remaining) {
  // For 5,000,000,000 bytes the calls ask for 2,147,483,647 twice, then 705,032,706, if each is
  // met in full.
  return static_cast<int32_t>(std::min<int64_t>(Remaining, std::numeric_limits<int32_t>::max()));
}

}  // namespace

void RaiseInvalidStreamPosition() { throw EStreamError("Invalid stream position"); }

int64_t SeekTarget(int64_t Offset, TSeekOrigin Origin, int64_t Current, int64_t End) {
  int64_t Base = 0;
  switch (Origin) {
    case soBeginning: Base = 0; break;
    case soCurrent: Base = Current; break;
    case soEnd: Base = End; break;
    default: throw EArgumentOutOfRange();
  }
  // Base is never negative, so only a positive Offset can overflow.
  if (Offset > 0 && Base > std::numeric_limits<int64_t>::max() - Offset) RaiseInvalidStreamPosition();
  // A negative Offset cannot overflow, but may land before the start: 10 and -12 give -2, which is
  // refused.
  const int64_t Target = Base + Offset;
  if (Target < 0) RaiseInvalidStreamPosition();
  return Target;
}

TStream::~TStream() = default;

int64_t TStream::Size() {
  const int64_t Pos = Seek(0, soCurrent);
  const int64_t Result = Seek(0, soEnd);
  Seek(Pos, soBeginning);
  return Result;
}

int64_t TStream::Position() { return Seek(0, soCurrent); }

void TStream::SetPosition(int64_t Pos) { Seek(Pos, soBeginning); }

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  if (Count < 0) throw EArgumentOutOfRange();
  auto* Target = static_cast<uint8_t*>(Buffer);
  while (Count > 0) {
    const int32_t Done = Read(Target, CallLength(Count));
    // A short read is normal and the loop goes on; when the stream ends early, the bytes already
    // read stay in Buffer and the position has moved.
    if (Done <= 0) throw EReadError();
    Target += Done;
    Count -= Done;
  }
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  if (Count < 0) throw EArgumentOutOfRange();
  const auto* Source = static_cast<const uint8_t*>(Buffer);
  while (Count > 0) {
    const int32_t Done = Write(Source, CallLength(Count));
    if (Done <= 0) throw EWriteError();
    Source += Done;
    Count -= Done;
  }
}

int64_t TStream::CopyFrom(TStream& Source, int64_t Count) {
  if (Count < 0) throw EArgumentOutOfRange();
  TBytes Buffer(static_cast<size_t>(std::min<int64_t>(Count, MaxCopyBufferSize)));
  for (int64_t Remaining = Count; Remaining > 0;) {
    // A Count of 100,000 is copied as 61,440 and then 38,560 bytes. If Source ends early, the full
    // chunks before that are already written.
    const int32_t Length = static_cast<int32_t>(std::min<int64_t>(Remaining, MaxCopyBufferSize));
    Source.ReadBuffer(Buffer.data(), Length);
    WriteBuffer(Buffer.data(), Length);
    Remaining -= Length;
  }
  return Count;
}

}  // namespace corvane
