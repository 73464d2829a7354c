/*
 * Adapts zlib to the stream interface: compression deflates what is written into a fixed buffer,
 * passed on to the underlying stream when it fills, and decompression refills such a buffer from
 * the underlying stream and inflates into the caller's memory. The shared base holds the zlib
 * state and remembers where the underlying stream was left, so that reading, writing and finishing
 * resume there. Compressed output is complete only after Finish, which the destructor runs if
 * nobody has. Memory for the adapters and their state holders is recycled per thread.
 */
#include "archive/ZStream.hpp"

#include <array>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>

#include "archive/codec/deflate/ZState.hpp"

namespace corvane {

namespace {

constexpr const char* InvalidOperation = "Invalid ZStream operation!";
constexpr int32_t SkipBufferSize = 16384;
constexpr int DefaultWindowBits = 15;

// Indexed by TZCompressionLevel.
constexpr std::array<int, 4> ZLibLevels = {0, 1, Z_DEFAULT_COMPRESSION, 9};

std::string ZLibMessage(int Code) {
  switch (Code) {
    case Z_NEED_DICT: return "need dictionary";
    case Z_ERRNO: return "file error";
    case Z_STREAM_ERROR: return "stream error";
    case Z_DATA_ERROR: return "data error";
    case Z_MEM_ERROR: return "insufficient memory";
    case Z_BUF_ERROR: return "buffer error";
    case Z_VERSION_ERROR: return "incompatible version";
    default: return "unknown error " + std::to_string(Code);
  }
}

// Only negative codes are failures. Z_STREAM_END (1) and Z_NEED_DICT (2) come back to the caller,
// which has to test for them itself.
template <typename E>
int CheckResult(int Code) {
  if (Code < 0) throw E(ZLibMessage(Code));
  return Code;
}

// A negative count becomes 0; cast directly, -1 would turn into 4,294,967,295 bytes.
uInt AsAvail(int32_t Count) { return Count > 0 ? static_cast<uInt>(Count) : 0; }

// Freed adapters of one size, kept for the next one this thread makes.
class TAdapterStore {
public:
  ~TAdapterStore() {
    for (size_t I = 0; I < FCount; ++I) ::operator delete(FBlocks[I]);
  }
  void* Take(size_t Size) { return FCount > 0 && Size == FSize ? FBlocks[--FCount] : nullptr; }
  bool Keep(void* Block, size_t Size) {
    // A store holds one size at a time, so Take need compare only FSize. An empty store accepts a
    // new size; with four blocks held, a fifth is refused and the caller must free it.
    if (FCount == FBlocks.size() || (FCount > 0 && Size != FSize)) return false;
    FSize = Size;
    FBlocks[FCount++] = Block;
    return true;
  }

private:
  std::array<void*, 4> FBlocks{};
  size_t FCount = 0;
  size_t FSize = 0;
};

thread_local TAdapterStore AdapterStore;
thread_local TAdapterStore PooledStateStore;

}  // namespace

int CheckDeflateResult(int Code) { return CheckResult<EZCompressionError>(Code); }
int CheckInflateResult(int Code) { return CheckResult<EZDecompressionError>(Code); }

// --- TCustomZStream ---

struct TCustomZStream::TPooledState {
  explicit TPooledState(TZState Taken) : State(std::move(Taken)) {}

  static void* operator new(size_t Size) {
    void* Block = PooledStateStore.Take(Size);
    return Block != nullptr ? Block : ::operator new(Size);
  }
  static void operator delete(void* Block, size_t Size) {
    if (!PooledStateStore.Keep(Block, Size)) ::operator delete(Block);
  }

  TZState State;
};

void* TCustomZStream::operator new(size_t Size) {
  void* Block = AdapterStore.Take(Size);
  return Block != nullptr ? Block : ::operator new(Size);
}

void TCustomZStream::operator delete(void* Block, size_t Size) {
  if (!AdapterStore.Keep(Block, Size)) ::operator delete(Block);
}

// FZStream refers into the z_stream that FZState owns, so FZState must be initialised before it.
// The position at construction counts as the start of the data and need not be 0.
TCustomZStream::TCustomZStream(TStream& Stream, std::unique_ptr<TPooledState> State)
    : FStream(Stream),
      FStreamStartPos(Stream.Position()),
      FStreamPos(FStreamStartPos),
      FZState(std::move(State)),
      FZStream(FZState->State.Stream()) {}

TCustomZStream::~TCustomZStream() = default;

int64_t TCustomZStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if (Offset < std::numeric_limits<int32_t>::min() || Offset > std::numeric_limits<int32_t>::max())
    throw ERangeError();
  return Seek32(static_cast<int32_t>(Offset), static_cast<int>(Origin));
}

void TCustomZStream::ReportProgress() {
  if (FOnProgress) FOnProgress(*this);
}

// The underlying stream may have been moved between calls, and going on from there would read or
// write at the wrong place. It is sought only when it has moved.
void TCustomZStream::RestorePosition() {
  if (FStream.Position() != FStreamPos) FStream.Seek(FStreamPos, soBeginning);
}

// --- TZCompressionStream ---

TZCompressionStream::TZCompressionStream(TStream& Dest)
    : TZCompressionStream(Dest, zcDefault, DefaultWindowBits) {}

TZCompressionStream::TZCompressionStream(TCompressionLevel CompressionLevel, TStream& Dest)
    : TZCompressionStream(Dest, static_cast<TZCompressionLevel>(CompressionLevel), DefaultWindowBits) {}

TZCompressionStream::TZCompressionStream(TStream& Dest, TZCompressionLevel CompressionLevel, int WindowBits)
    : TCustomZStream(
          Dest, std::make_unique<TPooledState>(TZState::Deflater(ZLibLevels[CompressionLevel], WindowBits))) {
  FZStream.next_out = FBuffer;
  FZStream.avail_out = BufferSize;
}

TZCompressionStream::~TZCompressionStream() {
  if (FFinished) return;
  try {
    Finish();
  } catch (...) {
    // A destructor must not throw; callers who care call Finish themselves.
  }
}

int32_t TZCompressionStream::Read(void*, int32_t) { throw EZCompressionError(InvalidOperation); }

// Returns once zlib has taken all the input, though output may still sit in FBuffer or inside zlib
// until a later Write or Finish.
int32_t TZCompressionStream::Write(const void* Buffer, int32_t Count) {
  // zlib only reads through next_in; its non-const type predates ZLIB_CONST.
  FZStream.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(Buffer));
  FZStream.avail_in = AsAvail(Count);
  RestorePosition();
  while (FZStream.avail_in > 0) {
    CheckDeflateResult(deflate(&FZStream, Z_NO_FLUSH));
    // Emptying a full buffer at once means that the next deflate call, here or in Finish, starts
    // with output room; without it zlib could make no progress and its Z_BUF_ERROR would be
    // raised.
    if (FZStream.avail_out == 0) {
      FStream.WriteBuffer(FBuffer, BufferSize);
      FZStream.next_out = FBuffer;
      FZStream.avail_out = BufferSize;
      FStreamPos = FStream.Position();
      ReportProgress();
    }
  }
  return static_cast<int32_t>(AsAvail(Count));
}

void TZCompressionStream::Finish() {
  if (FFinished) return;
  // Set before the work, so a Finish that throws is not tried again by a second call or by the
  // destructor.
  FFinished = true;
  FZStream.next_in = nullptr;
  FZStream.avail_in = 0;
  RestorePosition();
  // Z_FINISH returns Z_OK when the buffer fills before the stream's end is written; the buffer is
  // then emptied and the call repeated. The last, partly filled buffer is written after the loop.
  while (CheckDeflateResult(deflate(&FZStream, Z_FINISH)) != Z_STREAM_END) {
    FStream.WriteBuffer(FBuffer, BufferSize - FZStream.avail_out);
    FZStream.next_out = FBuffer;
    FZStream.avail_out = BufferSize;
  }
  if (FZStream.avail_out < static_cast<uInt>(BufferSize))
    FStream.WriteBuffer(FBuffer, BufferSize - FZStream.avail_out);
}

// The percentage saved: 1,000 bytes in and 250 out give 75, and output larger than the input gives
// a negative figure.
float TZCompressionStream::CompressionRate() const {
  if (FZStream.total_in == 0) return 0;
  const double Ratio = static_cast<double>(FZStream.total_out) / static_cast<double>(FZStream.total_in);
  return static_cast<float>((1.0 - Ratio) * 100.0);
}

int64_t TZCompressionStream::Seek32(int32_t Offset, int Origin) {
  if (Offset == 0 && Origin == soCurrent) return static_cast<int64_t>(FZStream.total_in);
  throw EZCompressionError(InvalidOperation);
}

// --- TZDecompressionStream ---

TZDecompressionStream::TZDecompressionStream(TStream& Source)
    : TZDecompressionStream(Source, DefaultWindowBits) {}

TZDecompressionStream::TZDecompressionStream(TStream& Source, int WindowBits)
    : TCustomZStream(Source, std::make_unique<TPooledState>(TZState::Inflater(WindowBits))) {
  FZStream.next_in = FBuffer;
  FZStream.avail_in = 0;
}

TZDecompressionStream::~TZDecompressionStream() = default;

int32_t TZDecompressionStream::Write(const void*, int32_t) { throw EZDecompressionError(InvalidOperation); }

// Fills Buffer unless the compressed data or the source ends first. A source that stops in the
// middle of the compressed data gives a short count, not an exception.
int32_t TZDecompressionStream::Read(void* Buffer, int32_t Count) {
  const uInt Room = AsAvail(Count);
  FZStream.next_out = static_cast<Bytef*>(Buffer);
  FZStream.avail_out = Room;
  RestorePosition();
  int Result = Z_OK;
  while (FZStream.avail_out > 0 && Result != Z_STREAM_END) {
    bool SourceEnded = false;
    if (FZStream.avail_in == 0) {
      const int32_t Got = FStream.Read(FBuffer, BufferSize);
      SourceEnded = Got <= 0;
      // An earlier call already got everything out of zlib, so inflate need not run again. The
      // source is still asked first, and new data from it clears FDrained.
      if (SourceEnded && FDrained) break;
      if (!SourceEnded) {
        FZStream.next_in = FBuffer;
        FZStream.avail_in = static_cast<uInt>(Got);
        FStreamPos = FStream.Position();
        FDrained = false;
        ReportProgress();
      }
    }
    // zlib may hold output for input it has already taken, so it runs on after the source ends;
    // only then does no progress (Z_BUF_ERROR) mean the end. With input and output room inflate
    // always progresses, so a Z_BUF_ERROR otherwise means a broken stream state and is raised.
    Result = inflate(&FZStream, Z_NO_FLUSH);
    if (SourceEnded && Result == Z_BUF_ERROR) {
      FDrained = true;
      break;
    }
    CheckInflateResult(Result);
    // A preset dictionary is never supplied, so waiting for one would loop forever.
    if (Result == Z_NEED_DICT) throw EZDecompressionError(ZLibMessage(Z_NEED_DICT));
  }
  if (Result == Z_STREAM_END && FZStream.avail_in > 0) {
    // Hand back what was read past the compressed data, so the source stands right after it.
    FStreamPos = FStream.Seek(-static_cast<int64_t>(FZStream.avail_in), soCurrent);
    // Those bytes belong to the source again; still counted here, they would be handed back a
    // second time by the next Read.
    FZStream.avail_in = 0;
  }
  return static_cast<int32_t>(Room - FZStream.avail_out);
}

int64_t TZDecompressionStream::Seek32(int32_t Offset, int Origin) {
  const int64_t Produced = static_cast<int64_t>(FZStream.total_out);
  // Rewinding starts over: inflateReset sets total_out back to 0, and the buffered input is
  // dropped because it does not belong to the start of the data.
  if (Origin == soBeginning && Offset == 0) {
    CheckInflateResult(inflateReset(&FZStream));
    FZStream.next_in = FBuffer;
    FZStream.avail_in = 0;
    FDrained = false;
    FStream.Seek(FStreamStartPos, soBeginning);
    FStreamPos = FStreamStartPos;
    return 0;
  }
  // Moving forward decompresses and discards. An offset of 0 skips nothing, so it just asks for
  // the position.
  if (Origin == soCurrent && Offset >= 0) {
    Skip(Offset);
  } else if (Origin == soBeginning && Offset > Produced) {
    Skip(Offset - Produced);
  } else if (Origin == soBeginning && Offset < Produced) {
    // Going back would mean decompressing again from the start; the position stays.
  } else if (Origin == soEnd && Offset == 0) {
    SkipToEnd();
  } else {
    throw EZDecompressionError(InvalidOperation);
  }
  return static_cast<int64_t>(FZStream.total_out);
}

// Count must not be negative. For 40,000 bytes it reads two pieces of 16,384 and then the
// remaining 7,232.
void TZDecompressionStream::Skip(int64_t Count) {
  std::array<uint8_t, SkipBufferSize> Scratch;
  for (int64_t Piece = 0; Piece < Count / SkipBufferSize; ++Piece) ReadBuffer(Scratch.data(), SkipBufferSize);
  ReadBuffer(Scratch.data(), Count % SkipBufferSize);
}

void TZDecompressionStream::SkipToEnd() {
  std::array<uint8_t, SkipBufferSize> Scratch;
  // A short count does not end the loop, only 0 does; damaged data met on the way still raises.
  while (Read(Scratch.data(), SkipBufferSize) != 0) {
  }
}

}  // namespace corvane
