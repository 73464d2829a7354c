/*
 * Inflates raw deflate data from a borrowed stream as the caller asks for it. Read points ISA-L at
 * the caller's buffer and feeds it input through FBuffer, while the state keeps the CRC-32 and the
 * block position from one call to the next. The source is read a buffer at a time and not moved
 * back, so it may end up past the end of the deflate data.
 */
#include "archive/codec/deflate/IsalInflateStream.hpp"

#include <isa-l/igzip_lib.h>

#include "archive/ZStream.hpp"

namespace corvane {

namespace {

constexpr const char* InvalidOperation = "Invalid ZStream operation!";

}  // namespace

TIsalInflateStream::TIsalInflateStream(TStream& Source)
    : FSource(Source), FState(std::make_unique<inflate_state>()),
      FBuffer(std::make_unique_for_overwrite<uint8_t[]>(BufferSize)) {
  // The init clears the whole set-up, crc_flag included, so the flag must be set after it.
  isal_inflate_init(FState.get());
  // Raw deflate, with the gzip trailer's CRC-32 of the output kept but no header or trailer read.
  FState->crc_flag = ISAL_GZIP_NO_HDR;
}

TIsalInflateStream::~TIsalInflateStream() = default;

int32_t TIsalInflateStream::Read(void* Buffer, int32_t Count) {
  inflate_state& State = *FState;
  if (Count <= 0 || State.block_state == ISAL_BLOCK_FINISH) return 0;
  State.next_out = static_cast<uint8_t*>(Buffer);
  State.avail_out = static_cast<uint32_t>(Count);
  while (State.avail_out > 0 && State.block_state != ISAL_BLOCK_FINISH) {
    // FBuffer is refilled only once its input is used up, since next_in points into it. After the
    // source ends the loop still calls ISA-L, which may hold output it had no room for.
    if (State.avail_in == 0 && !FSourceEnded) {
      const int32_t Got = FSource.Read(FBuffer.get(), BufferSize);
      FSourceEnded = Got <= 0;
      State.next_in = FBuffer.get();
      State.avail_in = FSourceEnded ? 0 : static_cast<uint32_t>(Got);
    }
    const uint32_t Room = State.avail_out;
    if (isal_inflate(&State) < 0) throw EZDecompressionError("data error");
    // Once the source has ended, a call that makes nothing means the data ends short.
    if (FSourceEnded && State.avail_out == Room) break;
  }
  // With Count 1000 and 300 bytes of room left, Made is 700.
  const int32_t Made = Count - static_cast<int32_t>(State.avail_out);
  FProduced += Made;
  return Made;
}

int32_t TIsalInflateStream::Write(const void*, int32_t) { throw EZDecompressionError(InvalidOperation); }

int64_t TIsalInflateStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if (Offset == 0 && Origin == soCurrent) return FProduced;
  throw EZDecompressionError(InvalidOperation);
}

uint32_t TIsalInflateStream::Crc() const { return FState->crc; }

}  // namespace corvane
