// What one core can do at best with the data of a corpus, zlib working from memory to memory:
// read the files (from the page cache), CRC-32 them, raw deflate them at zlib's default level,
// and inflate the result in 256 KiB pieces, each CRC-32'd while it is at hand, as a reader of
// an archive does. bench/compare.sh sets each operation of corvane-zip beside these.
//
//   corvane-limits [--rounds N] PATH...   one line per PATH (a file, or a folder taken whole):
//   PATH bytes files read_s crc_s deflate_s inflate_crc_s deflated_bytes   (the fastest round)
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

struct TFigures {
  double Read = 1e300, Crc = 1e300, Deflate = 1e300, Inflate = 1e300;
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
    uint64_t Bytes = 0, DeflatedBytes = 0;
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
      if (Crc == 1) std::puts("");  // keeps the CRC loop from being optimised away
    }
    for (size_t I = 0; I < Files.size(); ++I) {
      Bytes += Data[I].size();
      DeflatedBytes += Compressed[I].size();
    }
    std::printf("%s %llu %zu %.4f %.4f %.4f %.4f %llu\n", Path.c_str(), static_cast<unsigned long long>(Bytes),
                Files.size(), Best.Read, Best.Crc, Best.Deflate, Best.Inflate,
                static_cast<unsigned long long>(DeflatedBytes));
  }
  return 0;
}
