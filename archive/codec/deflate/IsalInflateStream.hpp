// ISA-L's streaming inflate over raw deflate data, with the CRC-32 of what it makes taken on the
// way: twice zlib's speed for a large entry, in the same small memory. Internal to the engine.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Stream.hpp"

struct inflate_state;

namespace corvane {

class TIsalInflateStream final : public TStream {
public:
  // Reads Source from its position; Source is borrowed.
  explicit TIsalInflateStream(TStream& Source);
  ~TIsalInflateStream() override;

  // Short once the deflate data ends, or once Source ends before it does; damaged data raises
  // EZDecompressionError "data error", as zlib's inflating stream puts it.
  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;  // EZDecompressionError
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;  // only the position; otherwise refused
  // The CRC-32 of everything read so far.
  uint32_t Crc() const;

private:
  static constexpr int32_t BufferSize = 64 * 1024;

  TStream& FSource;
  std::unique_ptr<inflate_state> FState;
  std::unique_ptr<uint8_t[]> FBuffer;
  int64_t FProduced = 0;
  bool FSourceEnded = false;
};

}  // namespace corvane
