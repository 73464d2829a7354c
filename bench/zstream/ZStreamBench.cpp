// The deflate adapters against zlib called directly with the same parameters, memory to memory.
// Each benchmark is fed, or drained, in pieces of the size given as its argument: the archive
// engine's copy buffer (61,440 bytes) and the whole 64 MiB at once. On a shared machine compare
// the fastest of several rounds:
//   --benchmark_repetitions=8 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "archive/ZStream.hpp"
#include "platform/Stream.hpp"
#include "tests/support/Data.hpp"

namespace corvane {
namespace {

constexpr size_t DataSize = size_t{64} << 20;
constexpr int RawWindowBits = -15;
constexpr int MemoryLevel = 8;

const TBytes& Data() {
  static const TBytes Bytes = test::MixedData(DataSize);
  return Bytes;
}

class TDeflater {
public:
  TDeflater() {
    if (deflateInit2(&FZ, Z_DEFAULT_COMPRESSION, Z_DEFLATED, RawWindowBits, MemoryLevel, Z_DEFAULT_STRATEGY) !=
        Z_OK)
      throw std::runtime_error("deflateInit2");
  }
  ~TDeflater() { deflateEnd(&FZ); }
  z_stream& Z() { return FZ; }

private:
  z_stream FZ{};
};

class TInflater {
public:
  TInflater() {
    if (inflateInit2(&FZ, RawWindowBits) != Z_OK) throw std::runtime_error("inflateInit2");
  }
  ~TInflater() { inflateEnd(&FZ); }
  z_stream& Z() { return FZ; }

private:
  z_stream FZ{};
};

// zlib writing straight into Out, which holds deflateBound bytes; returns the compressed size.
size_t DeflateDirect(const TBytes& In, size_t Piece, TBytes& Out) {
  TDeflater Deflater;
  z_stream& Z = Deflater.Z();
  Z.next_out = Out.data();
  Z.avail_out = static_cast<uInt>(Out.size());
  for (size_t Done = 0; Done < In.size(); Done += Piece) {
    Z.next_in = const_cast<Bytef*>(In.data() + Done);
    Z.avail_in = static_cast<uInt>(std::min(Piece, In.size() - Done));
    while (Z.avail_in > 0)
      if (deflate(&Z, Z_NO_FLUSH) != Z_OK) throw std::runtime_error("deflate");
  }
  if (deflate(&Z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate finish");
  return Z.total_out;
}

const TBytes& Compressed() {
  static const TBytes Bytes = [] {
    TBytes Out(compressBound(DataSize) + 1024);
    Out.resize(DeflateDirect(Data(), DataSize, Out));
    return Out;
  }();
  return Bytes;
}

void Report(benchmark::State& State, bool Correct) {
  if (!Correct) State.SkipWithError("wrong result");
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * DataSize));
}

void BM_CompressAdapter(benchmark::State& State) {
  const TBytes& In = Data();
  const auto Piece = static_cast<size_t>(State.range(0));
  TBytes Reserved;
  Reserved.reserve(compressBound(DataSize) + 1024);
  TMemoryStream Dest(std::move(Reserved));
  for (auto _ : State) {
    Dest.Clear();
    TZCompressionStream Compressor(Dest, zcDefault, RawWindowBits);
    for (size_t Done = 0; Done < In.size(); Done += Piece)
      Compressor.WriteBuffer(In.data() + Done, static_cast<int64_t>(std::min(Piece, In.size() - Done)));
    Compressor.Finish();
  }
  Report(State, Dest.Bytes() == Compressed());
}

void BM_CompressZLib(benchmark::State& State) {
  const auto Piece = static_cast<size_t>(State.range(0));
  TBytes Out(compressBound(DataSize) + 1024);
  size_t Size = 0;
  for (auto _ : State) {
    Size = DeflateDirect(Data(), Piece, Out);
    benchmark::DoNotOptimize(Out.data());
  }
  Report(State, Size == Compressed().size() && std::equal(Compressed().begin(), Compressed().end(), Out.begin()));
}

void BM_DecompressAdapter(benchmark::State& State) {
  const auto Piece = static_cast<int32_t>(State.range(0));
  TReadOnlyBytesStream Source(Compressed());
  TBytes Out(DataSize);
  for (auto _ : State) {
    Source.SetPosition(0);
    TZDecompressionStream Decompressor(Source, RawWindowBits);
    for (size_t Done = 0; Done < DataSize; Done += static_cast<size_t>(Piece))
      Decompressor.ReadBuffer(Out.data() + Done, std::min<int64_t>(Piece, static_cast<int64_t>(DataSize - Done)));
    benchmark::DoNotOptimize(Out.data());
  }
  Report(State, Out == Data());
}

void BM_DecompressZLib(benchmark::State& State) {
  const auto Piece = static_cast<size_t>(State.range(0));
  const TBytes& In = Compressed();
  TBytes Out(DataSize);
  for (auto _ : State) {
    TInflater Inflater;
    z_stream& Z = Inflater.Z();
    Z.next_in = const_cast<Bytef*>(In.data());
    Z.avail_in = static_cast<uInt>(In.size());
    int Code = Z_OK;
    for (size_t Done = 0; Code == Z_OK && Done < DataSize; Done += Piece) {
      Z.next_out = Out.data() + Done;
      Z.avail_out = static_cast<uInt>(std::min(Piece, DataSize - Done));
      while (Code == Z_OK && Z.avail_out > 0) Code = inflate(&Z, Z_NO_FLUSH);
    }
    if (Code < 0) throw std::runtime_error("inflate");
    benchmark::DoNotOptimize(Out.data());
  }
  Report(State, Out == Data());
}

void Pieces(benchmark::internal::Benchmark* Bench) {
  Bench->Arg(TStream::MaxCopyBufferSize)->Arg(static_cast<int64_t>(DataSize));
  Bench->Unit(benchmark::kMillisecond)->UseRealTime();
  // Other load only ever slows a round down, so the shortest round is the least disturbed; read
  // its time (the statistic is applied to the throughput column too, where it is the slowest).
  Bench->ComputeStatistics("min", [](const std::vector<double>& Rounds) {
    return *std::min_element(Rounds.begin(), Rounds.end());
  });
}

BENCHMARK(BM_CompressAdapter)->Apply(Pieces);
BENCHMARK(BM_CompressZLib)->Apply(Pieces);
BENCHMARK(BM_DecompressAdapter)->Apply(Pieces);
BENCHMARK(BM_DecompressZLib)->Apply(Pieces);

}  // namespace
}  // namespace corvane
