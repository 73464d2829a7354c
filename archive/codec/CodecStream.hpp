// The frame that the library codecs share behind the stream interface: compressed bytes read
// from a source in blocks or written to a destination in blocks, the codec itself one step at
// a time. Internal to the engine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Stream.hpp"

namespace corvane {

// What one step of a codec did with the bytes it was shown.
struct TCodecStep {
  size_t Consumed = 0;
  size_t Produced = 0;
  bool Ended = false;  // the method's own end: nothing more comes out
  // With Ended: bytes taken in this step or before that lie past the end, to be handed back.
  size_t Unread = 0;
};

// Compressed bytes from a source's position on, a block at a time; what was read past the
// method's end goes back, so the source stands right after the compressed data.
class TInputBlock {
public:
  explicit TInputBlock(TStream& Source) : FSource(Source), FSourcePos(Source.Position()) {}

  const uint8_t* Data() const { return FBytes + FPos; }
  size_t Left() const { return FEnd - FPos; }
  bool SourceEnded() const { return FSourceEnded; }
  void Take(size_t Count) { FPos += Count; }
  // Reads the next block once this one is used up; false when the source has ended.
  bool Refill();
  // Hands back what is left of this block and Extra bytes before it.
  void HandBack(size_t Extra);

  static constexpr size_t Size = 65536;

private:
  // Seeks the source back where this block left it, when other code moved it.
  void RestorePosition();

  TStream& FSource;
  int64_t FSourcePos;
  uint8_t FBytes[Size];
  size_t FPos = 0;
  size_t FEnd = 0;
  bool FSourceEnded = false;
};

// A read-only stream of decompressed data. Read returns 0 at the method's end or once the
// source ends with nothing more to decode; damaged data raises EZDecompressionError.
class TDecodingStream : public TStream {
public:
  int32_t Read(void* Buffer, int32_t Count) final;
  int32_t Write(const void* Buffer, int32_t Count) final;  // EZDecompressionError
  // Tells the position (bytes handed out so far); any other seek is an EZDecompressionError.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) final;

protected:
  explicit TDecodingStream(TStream& Source) : FInput(Source) {}
  // Decodes what it can of In into Out. With no input left (In empty) it hands out what it still
  // holds; a step that moves nothing then ends the data.
  virtual TCodecStep Decode(const uint8_t* In, size_t InSize, uint8_t* Out, size_t OutSize) = 0;

private:
  TInputBlock FInput;
  int64_t FProduced = 0;
  bool FEnded = false;
};

// A write-only stream that compresses into a destination at its position. Finish completes the
// data; the destructor of each codec finishes if Finish has not run, swallowing its errors.
class TEncodingStream : public TStream {
public:
  int32_t Read(void* Buffer, int32_t Count) final;  // EZCompressionError
  int32_t Write(const void* Buffer, int32_t Count) final;
  // Tells the position (bytes taken so far); any other seek is an EZCompressionError.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) final;
  // A failing destination raises the stream write error. Calling it again does nothing.
  void Finish() override;

protected:
  explicit TEncodingStream(TStream& Dest) : FDest(Dest) {}
  void FinishQuietly() noexcept;
  // Compresses what it can of In into Out; with Finishing, In holds the last input and the step
  // reports Ended once everything is out.
  virtual TCodecStep Encode(const uint8_t* In, size_t InSize, uint8_t* Out, size_t OutSize, bool Finishing) = 0;

private:
  void Flush();

  TStream& FDest;
  int64_t FTaken = 0;
  size_t FFilled = 0;
  bool FFinished = false;
  static constexpr size_t BufferSize = 65536;
  uint8_t FBuffer[BufferSize];
};

}  // namespace corvane
