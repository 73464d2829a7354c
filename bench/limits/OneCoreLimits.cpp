// What one core can do at best with the data of a corpus, working from memory to memory: read
// the files (from the page cache), CRC-32 them, raw deflate them at the default level, and
// inflate the result with the CRC-32 of what comes out, as a reader of an archive does; with zlib
// (inflating in 256 KiB pieces, each CRC-32'd while it is at hand) and with libdeflate (each file
// in one call, into a buffer of its size, then its CRC-32). bench/compare.sh sets each operation
// of corvane-zip beside the better of the two.
//
//   corvane-limits [--rounds N] PATH...   one line per PATH (a file, or a folder taken whole):
//   PATH bytes files read_s crc_s deflate_s inflate_crc_s deflated_bytes
//        libdeflate_crc_s libdeflate_deflate_s libdeflate_inflate_crc_s libdeflate_deflated_bytes
//   (the fastest round of each)
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<unsigned char>;
using TClock = std::chrono::steady_clock;

constexpr int RawDeflate = -15;
constexpr int MemoryLevel = 8;
constexpr size_t InflatePiece = 256 * 1024;
constexpr int LibdeflateLevel = 6;

struct TFigures {
  double Read = 1e300, Crc = 1e300, Deflate = 1e300, Inflate = 1e300;
  double FastCrc = 1e300, FastDeflate = 1e300, FastInflate = 1e300;
};

std::vector<fs::path> FilesOf(const fs::path& Path) {
  if (!fs::is_directory(Path)) return {Path};
  std::vector<fs::path> Files;
  for (const auto& Entry : fs::recursive_directory_iterator(Path))
    if (Entry.is_regular_file()) Files.push_back(Entry.path());
  std::sort(Files.begin(), Files.end());
  return Files;
}

// Into Data as it stands after the first round, so that later rounds time the reading alone.
void ReadFile(const fs::path& File, TBytes& Data) {
  Data.resize(fs::file_size(File));
  std::FILE* In = std::fopen(File.c_str(), "rb");
  if (In == nullptr) throw std::runtime_error("cannot open " + File.string());
  const size_t Got = std::fread(Data.data(), 1, Data.size(), In);
  std::fclose(In);
  if (Got != Data.size()) throw std::runtime_error("cannot read " + File.string());
}

TBytes Deflate(const TBytes& Data) {
  z_stream Z{};
  if (deflateInit2(&Z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, RawDeflate, MemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  TBytes Out(deflateBound(&Z, static_cast<uLong>(Data.size())));
  Z.next_in = const_cast<Bytef*>(Data.data());
  Z.avail_in = static_cast<uInt>(Data.size());
  Z.next_out = Out.data();
  Z.avail_out = static_cast<uInt>(Out.size());
  if (deflate(&Z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  Out.resize(Z.total_out);
  deflateEnd(&Z);
  return Out;
}

// Returns the CRC-32 of the data.
unsigned long InflateWithCrc(const TBytes& Compressed, TBytes& Piece) {
  z_stream Z{};
  if (inflateInit2(&Z, RawDeflate) != Z_OK) throw std::runtime_error("inflateInit2");
  Z.next_in = const_cast<Bytef*>(Compressed.data());
  Z.avail_in = static_cast<uInt>(Compressed.size());
  unsigned long Crc = 0;
  for (int Result = Z_OK; Result != Z_STREAM_END;) {
    Z.next_out = Piece.data();
    Z.avail_out = static_cast<uInt>(Piece.size());
    Result = inflate(&Z, Z_NO_FLUSH);
    if (Result != Z_OK && Result != Z_STREAM_END) throw std::runtime_error("inflate");
    Crc = crc32_z(Crc, Piece.data(), Piece.size() - Z.avail_out);
  }
  inflateEnd(&Z);
  return Crc;
}

struct TLibdeflate {
  libdeflate_compressor* Compressor = libdeflate_alloc_compressor(LibdeflateLevel);
  libdeflate_decompressor* Decompressor = libdeflate_alloc_decompressor();
  TLibdeflate() {
    if (Compressor == nullptr || Decompressor == nullptr) throw std::runtime_error("libdeflate_alloc");
  }
  ~TLibdeflate() {
    libdeflate_free_compressor(Compressor);
    libdeflate_free_decompressor(Decompressor);
  }
  TLibdeflate(const TLibdeflate&) = delete;
  TLibdeflate& operator=(const TLibdeflate&) = delete;

  TBytes Deflate(const TBytes& Data) const {
    TBytes Out(libdeflate_deflate_compress_bound(Compressor, Data.size()));
    Out.resize(libdeflate_deflate_compress(Compressor, Data.data(), Data.size(), Out.data(), Out.size()));
    if (Out.empty()) throw std::runtime_error("libdeflate_deflate_compress");
    return Out;
  }

  // Into Out, which holds the file's size; returns the CRC-32 of the data.
  uint32_t InflateWithCrc(const TBytes& Compressed, TBytes& Out) const {
    if (libdeflate_deflate_decompress(Decompressor, Compressed.data(), Compressed.size(), Out.data(), Out.size(),
                                      nullptr) != LIBDEFLATE_SUCCESS)
      throw std::runtime_error("libdeflate_deflate_decompress");
    return libdeflate_crc32(0, Out.data(), Out.size());
  }
};

template <typename TWork>
double Seconds(TWork&& Work) {
  const auto Start = TClock::now();
  Work();
  return std::chrono::duration<double>(TClock::now() - Start).count();
}

}  // namespace

int main(int argc, char** argv) {
  int Rounds = 3;
  std::vector<std::string> Paths;
  for (int I = 1; I < argc; ++I) {
    const std::string Arg = argv[I];
    if (Arg == "--rounds" && I + 1 < argc) {
      Rounds = std::max(1, std::atoi(argv[++I]));
    } else {
      Paths.push_back(Arg);
    }
  }
  for (const std::string& Path : Paths) {
    const std::vector<fs::path> Files = FilesOf(Path);
    std::vector<TBytes> Data(Files.size());
    std::vector<TBytes> Compressed(Files.size());
    std::vector<TBytes> FastCompressed(Files.size());
    const TLibdeflate Libdeflate;
    uint64_t Bytes = 0, DeflatedBytes = 0, FastDeflatedBytes = 0;
    TFigures Best;
    for (int Round = 0; Round < Rounds; ++Round) {
      Best.Read = std::min(Best.Read, Seconds([&] {
                             for (size_t I = 0; I < Files.size(); ++I) ReadFile(Files[I], Data[I]);
                           }));
      unsigned long Crc = 0;
      Best.Crc = std::min(Best.Crc, Seconds([&] {
                            for (const TBytes& File : Data) Crc ^= crc32_z(0, File.data(), File.size());
                          }));
      Best.Deflate = std::min(Best.Deflate, Seconds([&] {
                                for (size_t I = 0; I < Files.size(); ++I) Compressed[I] = Deflate(Data[I]);
                              }));
      TBytes Piece(InflatePiece);
      Best.Inflate = std::min(Best.Inflate, Seconds([&] {
                                for (size_t I = 0; I < Files.size(); ++I)
                                  Crc ^= InflateWithCrc(Compressed[I], Piece);
                              }));
      Best.FastCrc = std::min(Best.FastCrc, Seconds([&] {
                                for (const TBytes& File : Data)
                                  Crc ^= libdeflate_crc32(0, File.data(), File.size());
                              }));
      Best.FastDeflate = std::min(Best.FastDeflate, Seconds([&] {
                                    for (size_t I = 0; I < Files.size(); ++I)
                                      FastCompressed[I] = Libdeflate.Deflate(Data[I]);
                                  }));
      TBytes Whole;
      Best.FastInflate = std::min(Best.FastInflate, Seconds([&] {
                                    for (size_t I = 0; I < Files.size(); ++I) {
                                      Whole.resize(Data[I].size());
                                      Crc ^= Libdeflate.InflateWithCrc(FastCompressed[I], Whole);
                                    }
                                  }));
      if (Crc == 1) std::puts("");  // keeps the CRC loops from being optimised away
    }
    for (size_t I = 0; I < Files.size(); ++I) {
      Bytes += Data[I].size();
      DeflatedBytes += Compressed[I].size();
      FastDeflatedBytes += FastCompressed[I].size();
    }
    std::printf("%s %llu %zu %.4f %.4f %.4f %.4f %llu %.4f %.4f %.4f %llu\n", Path.c_str(),
                static_cast<unsigned long long>(Bytes), Files.size(), Best.Read, Best.Crc, Best.Deflate,
                Best.Inflate, static_cast<unsigned long long>(DeflatedBytes), Best.FastCrc, Best.FastDeflate,
                Best.FastInflate, static_cast<unsigned long long>(FastDeflatedBytes));
  }
  return 0;
}
