// Memory streams that misbehave on purpose, and reading a stream to its end.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/Stream.hpp"

namespace corvane::test {

// Reads Stream a buffer at a time until a read returns 0.
TBytes ReadToEnd(TStream& Stream, int32_t BufferSize = 10000);

// Hands out at most MaxPiece bytes per Read call.
class TShortReadStream : public TMemoryStream {
public:
  TShortReadStream(TBytes Bytes, int32_t MaxPiece) : TMemoryStream(std::move(Bytes)), FMaxPiece(MaxPiece) {}
  int32_t Read(void* Buffer, int32_t Count) override {
    return TMemoryStream::Read(Buffer, std::min(Count, FMaxPiece));
  }

private:
  int32_t FMaxPiece;
};

// Counts the Read calls that reach it.
class TCountingStream : public TMemoryStream {
public:
  using TMemoryStream::TMemoryStream;
  int32_t Read(void* Buffer, int32_t Count) override {
    ++FReads;
    return TMemoryStream::Read(Buffer, Count);
  }
  int Reads() const { return FReads; }

private:
  int FReads = 0;
};

// Accepts no written byte, like a full disk.
class TFullStream : public TMemoryStream {
public:
  using TMemoryStream::TMemoryStream;
  int32_t Write(const void*, int32_t) override { return 0; }
};

}  // namespace corvane::test
