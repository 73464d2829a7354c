/*
 * Lends out zlib states and takes them back through a small pool that belongs to the thread.
 * Deflater and Inflater first ask the pool for a state that fits and set up a new one only if
 * there is none; the destructor offers the state back and ends it if the pool is full. Only the
 * pointer to a z_stream moves between owners, so its address holds.
 */
#include "archive/codec/deflate/ZState.hpp"

#include <algorithm>
#include <vector>

#include "archive/ZStream.hpp"

namespace corvane {

namespace {

constexpr int MemoryLevel = 8;
// Enough for the adapters one thread keeps alive at once in practice.
constexpr size_t PoolCapacity = 4;

void End(z_stream& Stream, bool Deflate) {
  if (Deflate) {
    deflateEnd(&Stream);
  } else {
    inflateEnd(&Stream);
  }
}

}  // namespace

class TZStatePool {
public:
  TZStatePool() { FStates.reserve(PoolCapacity); }  // so that keeping a state never allocates
  ~TZStatePool() {
    // Freeing the z_stream alone would leak the memory zlib allocated behind it, so each state is
    // ended first.
    for (TPooled& State : FStates) End(*State.Stream, State.Deflate);
  }

  static TZStatePool& OfThisThread() {
    thread_local TZStatePool Pool;
    return Pool;
  }

  // A pooled state that zlib accepts back, reset to the start of a new stream.
  std::unique_ptr<z_stream> Take(bool Deflate, int Level, int WindowBits) {
    // A deflating state must match in level and window, which deflateReset leaves as they are. An
    // inflating one may have had another window, since inflateReset2 sets the new one.
    const auto Found = std::find_if(FStates.begin(), FStates.end(), [&](const TPooled& State) {
      return State.Deflate == Deflate && (!Deflate || (State.Level == Level && State.WindowBits == WindowBits));
    });
    if (Found == FStates.end()) return nullptr;
    std::unique_ptr<z_stream> Stream = std::move(Found->Stream);
    FStates.erase(Found);
    const int Reset = Deflate ? deflateReset(Stream.get()) : inflateReset2(Stream.get(), WindowBits);
    if (Reset == Z_OK) return Stream;
    // A state that zlib will not reset is ended here, and the null result makes the caller set up
    // a new one.
    End(*Stream, Deflate);
    return nullptr;
  }

  // False when the pool is full.
  bool Keep(std::unique_ptr<z_stream>& Stream, bool Deflate, int Level, int WindowBits) {
    // Returns before the move, so the caller still owns the stream and must end it.
    if (FStates.size() >= PoolCapacity) return false;
    FStates.push_back({std::move(Stream), Deflate, Level, WindowBits});
    return true;
  }

private:
  struct TPooled {
    std::unique_ptr<z_stream> Stream;
    bool Deflate;
    int Level;
    int WindowBits;
  };
  std::vector<TPooled> FStates;
};

TZState TZState::Deflater(int Level, int WindowBits) {
  std::unique_ptr<z_stream> Stream = TZStatePool::OfThisThread().Take(true, Level, WindowBits);
  if (!Stream) {
    // make_unique zeroes the structure, and zlib takes null allocator fields to mean its own
    // defaults.
    Stream = std::make_unique<z_stream>();
    CheckDeflateResult(deflateInit2_(Stream.get(), Level, Z_DEFLATED, WindowBits, MemoryLevel, Z_DEFAULT_STRATEGY,
                                     ZLIB_VERSION, static_cast<int>(sizeof(z_stream))));
  }
  return TZState(std::move(Stream), true, Level, WindowBits);
}

TZState TZState::Inflater(int WindowBits) {
  std::unique_ptr<z_stream> Stream = TZStatePool::OfThisThread().Take(false, 0, WindowBits);
  if (!Stream) {
    Stream = std::make_unique<z_stream>();
    CheckInflateResult(inflateInit2_(Stream.get(), WindowBits, ZLIB_VERSION, static_cast<int>(sizeof(z_stream))));
  }
  return TZState(std::move(Stream), false, 0, WindowBits);
}

TZState::~TZState() {
  // FStream is null in an object that was moved from, which then has nothing to give back.
  if (!FStream || TZStatePool::OfThisThread().Keep(FStream, FDeflate, FLevel, FWindowBits)) return;
  End(*FStream, FDeflate);
}

}  // namespace corvane
