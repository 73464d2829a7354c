// The in-memory stream kinds: TMemoryStream, TBytesStream and TReadOnlyBytesStream.
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "platform/Stream.hpp"
#include "platform/StreamPosition.hpp"

namespace corvane {

namespace {

// Copies what lies between Position and Size, at most Count bytes, and moves Position past it.
// With Size 10 and Position 8, a Count of 5 gives 2 bytes and leaves Position at 10; at or past
// the end the result is 0 and Buffer is untouched.
int32_t ReadAt(const uint8_t* Data, int64_t Size, int64_t& Position, void* Buffer, int32_t Count) {
  if (Count <= 0 || Position >= Size) return 0;
  const auto Done = static_cast<int32_t>(std::min<int64_t>(Count, Size - Position));
  std::memcpy(Buffer, Data + Position, static_cast<size_t>(Done));
  Position += Done;
  return Done;
}

// Grows Bytes as needed, zero-filling any gap left by a seek past the end. A size the vector
// cannot hold is a refusal (0), which the write-all operation reports.
int32_t WriteAt(TBytes& Bytes, int64_t& Position, const void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  const auto MaxSize =
      static_cast<int64_t>(std::min<uint64_t>(Bytes.max_size(), std::numeric_limits<int64_t>::max()));
  // Compared by subtraction, because Position + Count could overflow when Position is near the top
  // of int64_t.
  if (Position > MaxSize - Count) return 0;
  const int64_t End = Position + Count;
  try {
    // With 10 bytes held and Position 12, writing 3 grows the vector to 15 and leaves bytes 10 and
    // 11 zero; a write that ends inside the content keeps the size.
    if (End > static_cast<int64_t>(Bytes.size())) Bytes.resize(static_cast<size_t>(End));
  } catch (const std::bad_alloc&) {
    // A failed resize leaves the bytes as they were and Position has not moved yet, so a refused
    // write changes nothing.
    return 0;
  } catch (const std::length_error&) {
    return 0;
  }
  std::memcpy(Bytes.data() + Position, Buffer, static_cast<size_t>(Count));
  Position = End;
  return Count;
}

}  // namespace

int32_t TMemoryStream::Read(void* Buffer, int32_t Count) {
  return ReadAt(FBytes.data(), Size(), FPosition, Buffer, Count);
}

int32_t TMemoryStream::Write(const void* Buffer, int32_t Count) {
  return WriteAt(FBytes, FPosition, Buffer, Count);
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  FPosition = SeekTarget(Offset, Origin, FPosition, Size());
  return FPosition;
}

// Also lengthens: after a seek past the end, the bytes up to the position are added as zeros.
void TMemoryStream::Truncate() { FBytes.resize(static_cast<size_t>(FPosition)); }

std::unique_ptr<TStream> TMemoryStream::OpenReader() { return std::make_unique<TReadOnlyBytesStream>(FBytes); }

void TMemoryStream::Clear() {
  // The position has to go back to 0 too, or the next write would zero-fill up to the old one.
  FBytes.clear();
  FPosition = 0;
}

int32_t TBytesStream::Read(void* Buffer, int32_t Count) {
  return ReadAt(FBytes.data(), Size(), FPosition, Buffer, Count);
}

int32_t TBytesStream::Write(const void* Buffer, int32_t Count) {
  return WriteAt(FBytes, FPosition, Buffer, Count);
}

int64_t TBytesStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  FPosition = SeekTarget(Offset, Origin, FPosition, Size());
  return FPosition;
}

void TBytesStream::Truncate() { FBytes.resize(static_cast<size_t>(FPosition)); }

std::unique_ptr<TStream> TBytesStream::OpenReader() { return std::make_unique<TReadOnlyBytesStream>(FBytes); }

int32_t TReadOnlyBytesStream::Read(void* Buffer, int32_t Count) {
  return ReadAt(FData, FSize, FPosition, Buffer, Count);
}

int32_t TReadOnlyBytesStream::Write(const void*, int32_t) { return 0; }

int64_t TReadOnlyBytesStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  FPosition = SeekTarget(Offset, Origin, FPosition, FSize);
  return FPosition;
}

std::unique_ptr<TStream> TReadOnlyBytesStream::OpenReader() {
  return std::make_unique<TReadOnlyBytesStream>(FData, static_cast<size_t>(FSize));
}

}  // namespace corvane
