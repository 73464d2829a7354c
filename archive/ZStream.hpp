// zlib behind the stream interface: a write-only deflating stream and a read-only inflating one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include <zlib.h>

#include "platform/Exceptions.hpp"
#include "platform/Stream.hpp"

namespace corvane {

class EZLibError : public Exception {
public:
  using Exception::Exception;
};
class EZCompressionError : public EZLibError {
public:
  using EZLibError::EZLibError;
};
class EZDecompressionError : public EZLibError {
public:
  using EZLibError::EZLibError;
};

enum TZCompressionLevel { zcNone, zcFastest, zcDefault, zcMax };
enum TCompressionLevel { clNone, clFastest, clDefault, clMax };

// Return Code when it is 0 or more; raise zlib's text for a negative one.
int CheckDeflateResult(int Code);  // EZCompressionError
int CheckInflateResult(int Code);  // EZDecompressionError

class TCustomZStream : public TStream {
public:
  using TProgressEvent = std::function<void(TCustomZStream& Sender)>;
  static constexpr int32_t BufferSize = 65536;

  ~TCustomZStream() override;
  const TProgressEvent& OnProgress() const { return FOnProgress; }
  void SetOnProgress(TProgressEvent Value) { FOnProgress = std::move(Value); }

  // The 64-bit seek forwards to the 32-bit one; an offset outside its range is an ERangeError.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) final;

  // An adapter, work buffer and all, comes from a small per-thread store of freed ones: reading
  // many small entries makes and frees one adapter for each.
  static void* operator new(size_t Size);
  static void operator delete(void* Block, size_t Size);

protected:
  // zlib's state, out of this thread's pool of them; its block is kept for the next adapter's as
  // the adapters' own blocks are.
  struct TPooledState;

  TCustomZStream(TStream& Stream, std::unique_ptr<TPooledState> State);
  // The position returned is zlib's 64-bit count, so it stays right past 2 GiB.
  virtual int64_t Seek32(int32_t Offset, int Origin) = 0;
  virtual void ReportProgress();
  // Seeks FStream back to FStreamPos when other code moved it.
  void RestorePosition();

  TStream& FStream;
  int64_t FStreamStartPos;
  int64_t FStreamPos;
  TProgressEvent FOnProgress;
  std::unique_ptr<TPooledState> FZState;
  z_stream& FZStream;  // FZState's
  uint8_t FBuffer[BufferSize];
};

class TZCompressionStream final : public TCustomZStream {
public:
  explicit TZCompressionStream(TStream& Dest);
  TZCompressionStream(TStream& Dest, TZCompressionLevel CompressionLevel, int WindowBits);
  TZCompressionStream(TCompressionLevel CompressionLevel, TStream& Dest);
  // Finishes if Finish has not run, swallowing its errors.
  ~TZCompressionStream() override;

  int32_t Read(void* Buffer, int32_t Count) override;  // EZCompressionError
  int32_t Write(const void* Buffer, int32_t Count) override;
  // Completes the compressed data; a failing destination raises the stream write error.
  // Calling it again does nothing.
  void Finish() override;
  float CompressionRate() const;

protected:
  int64_t Seek32(int32_t Offset, int Origin) override;

private:
  bool FFinished = false;
};

class TZDecompressionStream final : public TCustomZStream {
public:
  explicit TZDecompressionStream(TStream& Source);
  TZDecompressionStream(TStream& Source, int WindowBits);
  ~TZDecompressionStream() override;

  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;  // EZDecompressionError

protected:
  int64_t Seek32(int32_t Offset, int Origin) override;

private:
  // Decompresses and discards Count bytes; EReadError when the data ends first.
  void Skip(int64_t Count);
  void SkipToEnd();

  // The source has ended and zlib holds no more output for what it took in.
  bool FDrained = false;
};

}  // namespace corvane
