/*
 * Drives a codec between a caller's buffer and a block buffer of compressed bytes. Reading refills
 * the block, lets the codec decode from it, and at the method's end seeks the source back over
 * whatever was read too far. Writing collects the codec's output and passes it on when the buffer
 * is full, while finishing drains what the codec still holds. Both directions keep a running count
 * of uncompressed bytes, which is the only position a seek may ask for.
 */
#include "archive/codec/CodecStream.hpp"

#include "archive/ZStream.hpp"

namespace corvane {

namespace {

constexpr const char* InvalidOperation = "Invalid stream operation";

// Zero and negative counts both become 0, so a negative one cannot turn into a huge size_t.
size_t CountOf(int32_t Count) { return Count > 0 ? static_cast<size_t>(Count) : 0; }

}  // namespace

// --- TInputBlock ---

bool TInputBlock::Refill() {
  if (FPos < FEnd) return true;
  if (FSourceEnded) return false;
  RestorePosition();
  const int32_t Got = FSource.Read(FBytes, static_cast<int32_t>(Size));
  FPos = 0;
  FEnd = CountOf(Got);
  // A read of nothing is final: later calls return false without asking the source again.
  FSourceEnded = FEnd == 0;
  FSourcePos += static_cast<int64_t>(FEnd);
  return !FSourceEnded;
}

void TInputBlock::HandBack(size_t Extra) {
  if (Left() + Extra == 0) return;
  // The seek below is relative, so the source must first be where this block left it. With 1000
  // bytes in the block, 600 taken and Extra 5, it goes back 405.
  RestorePosition();
  FSourcePos = FSource.Seek(-static_cast<int64_t>(Left() + Extra), soCurrent);
  FPos = FEnd;
}

void TInputBlock::RestorePosition() {
  if (FSource.Position() != FSourcePos) FSource.Seek(FSourcePos, soBeginning);
}

// --- TDecodingStream ---

int32_t TDecodingStream::Read(void* Buffer, int32_t Count) {
  auto* Out = static_cast<uint8_t*>(Buffer);
  const size_t Room = CountOf(Count);
  size_t Done = 0;
  while (Done < Room && !FEnded) {
    // The result is ignored on purpose: with the source at its end, the codec is still called with
    // empty input to give out what it holds.
    FInput.Refill();
    const TCodecStep Step = Decode(FInput.Data(), FInput.Left(), Out + Done, Room - Done);
    FInput.Take(Step.Consumed);
    Done += Step.Produced;
    if (Step.Ended) {
      FEnded = true;
      FInput.HandBack(Step.Unread);
    } else if (Step.Consumed == 0 && Step.Produced == 0 && FInput.SourceEnded()) {
      FEnded = true;  // cut short: the reader's size check tells
    }
  }
  FProduced += static_cast<int64_t>(Done);
  return static_cast<int32_t>(Done);
}

int32_t TDecodingStream::Write(const void*, int32_t) { throw EZDecompressionError(InvalidOperation); }

int64_t TDecodingStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if ((Origin == soCurrent && Offset == 0) || (Origin == soBeginning && Offset == FProduced)) return FProduced;
  throw EZDecompressionError(InvalidOperation);
}

// --- TEncodingStream ---

int32_t TEncodingStream::Read(void*, int32_t) { throw EZCompressionError(InvalidOperation); }

int32_t TEncodingStream::Write(const void* Buffer, int32_t Count) {
  const auto* In = static_cast<const uint8_t*>(Buffer);
  for (size_t Left = CountOf(Count); Left > 0;) {
    const TCodecStep Step = Encode(In, Left, FBuffer + FFilled, BufferSize - FFilled, false);
    In += Step.Consumed;
    Left -= Step.Consumed;
    FFilled += Step.Produced;
    // Emptied as soon as it is full, so that the next step has room for output.
    if (FFilled == BufferSize) Flush();
  }
  FTaken += static_cast<int64_t>(CountOf(Count));
  return static_cast<int32_t>(CountOf(Count));
}

int64_t TEncodingStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if ((Origin == soCurrent && Offset == 0) || (Origin == soBeginning && Offset == FTaken)) return FTaken;
  throw EZCompressionError(InvalidOperation);
}

void TEncodingStream::Finish() {
  if (FFinished) return;
  // Set before the work, so that a Finish that failed is not tried again by the destructor.
  FFinished = true;
  for (;;) {
    const TCodecStep Step = Encode(nullptr, 0, FBuffer + FFilled, BufferSize - FFilled, true);
    FFilled += Step.Produced;
    if (Step.Ended) break;
    if (FFilled == BufferSize) Flush();
  }
  Flush();
}

void TEncodingStream::FinishQuietly() noexcept {
  try {
    Finish();
  } catch (...) {
    // A destructor must not throw; callers who care call Finish themselves.
  }
}

void TEncodingStream::Flush() {
  FDest.WriteBuffer(FBuffer, static_cast<int64_t>(FFilled));
  FFilled = 0;
}

}  // namespace corvane
