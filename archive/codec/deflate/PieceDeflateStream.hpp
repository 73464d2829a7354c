// The engine's own deflating stream: what is written is gathered into pieces of PieceSize, and
// each is deflated in one call by libdeflate and joined to the others as one raw deflate stream
// (DeflatePiece.hpp). Data of up to a piece, which is nearly every file, is deflated whole, so the
// bytes are those a worker makes of the file in memory. Internal to the engine.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Stream.hpp"

namespace corvane {

class TPieceDeflateStream final : public TStream {
public:
  // Inflated at once by a reader that knows where they begin, 4 MiB pieces take a third less time
  // than 16 MiB ones on 15 cores, for 0.02 % more bytes.
  static constexpr int64_t PieceSize = 4 << 20;

  // SizeHint, when not 0, is the size of the data to come, so that no more is held than that.
  TPieceDeflateStream(TStream& Dest, int Level, uint64_t SizeHint);
  // Finishes if Finish has not run, swallowing its errors.
  ~TPieceDeflateStream() override;

  int32_t Read(void* Buffer, int32_t Count) override;  // EZCompressionError
  int32_t Write(const void* Buffer, int32_t Count) override;
  // Only the position, the count of bytes taken in, can be asked for; EZCompressionError otherwise.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  // Deflates and writes what is held as the last piece; again, it does nothing.
  void Finish() override;
  // The compressed length of each piece written, in order.
  const std::vector<uint64_t>& PieceLengths() const { return FLengths; }

private:
  void WritePiece(bool Last);

  TStream& FDest;
  int FLevel;
  TBytes FPiece;
  std::vector<uint64_t> FLengths;
  int64_t FTaken = 0;
  bool FFinished = false;
};

}  // namespace corvane
