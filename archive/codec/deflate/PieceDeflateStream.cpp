/*
 * Gathers written bytes in FPiece and sends them on as separately deflated pieces that join into
 * one stream. Write passes on a full piece only when more data follows, and Finish sends the
 * remainder as the last, so exactly one piece is marked final.
 */
#include "archive/codec/deflate/PieceDeflateStream.hpp"

#include <algorithm>

#include "archive/codec/deflate/DeflatePiece.hpp"
#include "archive/ZStream.hpp"

namespace corvane {

namespace {

constexpr const char* InvalidOperation = "Invalid ZStream operation!";

}  // namespace

TPieceDeflateStream::TPieceDeflateStream(TStream& Dest, int Level, uint64_t SizeHint)
    : FDest(Dest), FLevel(Level) {
  FPiece.reserve(static_cast<size_t>(std::min<uint64_t>(SizeHint, PieceSize)));
}

TPieceDeflateStream::~TPieceDeflateStream() {
  if (FFinished) return;
  try {
    Finish();
  } catch (...) {
    // A destructor must not throw; callers who care call Finish themselves.
  }
}

int32_t TPieceDeflateStream::Read(void*, int32_t) { throw EZCompressionError(InvalidOperation); }

int32_t TPieceDeflateStream::Write(const void* Buffer, int32_t Count) {
  const auto* Bytes = static_cast<const uint8_t*>(Buffer);
  for (int32_t Left = std::max(Count, 0); Left > 0;) {
    // A full piece waits for more data: only then is it known not to be the last.
    if (FPiece.size() == PieceSize) WritePiece(false);
    // With 4 bytes of room and 10 left, this takes 4; the next turn writes the full piece and
    // keeps the other 6.
    const auto Taken =
        static_cast<int32_t>(std::min<int64_t>(Left, PieceSize - static_cast<int64_t>(FPiece.size())));
    FPiece.insert(FPiece.end(), Bytes, Bytes + Taken);
    Bytes += Taken;
    Left -= Taken;
  }
  FTaken += std::max(Count, 0);
  return std::max(Count, 0);
}

int64_t TPieceDeflateStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if (Offset == 0 && Origin == soCurrent) return FTaken;
  throw EZCompressionError(InvalidOperation);
}

void TPieceDeflateStream::Finish() {
  if (FFinished) return;
  // Set before the write, so that if it throws, the destructor does not try again and write a
  // second time.
  FFinished = true;
  // Runs even when FPiece is empty, because the stream still needs a final block.
  WritePiece(true);
}

void TPieceDeflateStream::WritePiece(bool Last) {
  const TBytes Deflated = DeflatePiece(FPiece.data(), FPiece.size(), FLevel, Last);
  FDest.WriteBuffer(Deflated.data(), static_cast<int64_t>(Deflated.size()));
  FLengths.push_back(Deflated.size());
  // Clearing keeps the capacity, so the next piece fills the same memory.
  FPiece.clear();
}

}  // namespace corvane
