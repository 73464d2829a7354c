// A stream written once from start to end, such as a pipe, as the archive object writes it.
// Internal to the engine.
#pragma once

#include <cstdint>

#include "platform/Stream.hpp"

namespace corvane {

// Writes straight through to Target, which is never seeked, read or asked its position: the
// position here counts the bytes written, and a seek elsewhere than to it raises EStreamError
// "Invalid stream position".
class TForwardWriter final : public TStream {
public:
  explicit TForwardWriter(TStream& Target) : FTarget(Target) {}

  int32_t Read(void* Buffer, int32_t Count) override;  // refused: 0
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return FWritten; }

private:
  TStream& FTarget;
  int64_t FWritten = 0;
};

}  // namespace corvane
