// Opening and listing an archive of 60,000 entries. CORVANE_BENCH_ARCHIVE names the file to
// build and keep (for comparing with other tools); otherwise a temporary one is used.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/ZipFile.hpp"
#include "archive/format/ZipRecords.hpp"
#include "platform/Paths.hpp"

namespace corvane {
namespace {

// Below 65,535, the most entries the 16-bit counts of a plain end record can hold, so the archive
// needs no ZIP64 records.
constexpr int EntryCount = 60000;

template <size_t N>
void Append(TBytes& Bytes, const std::array<uint8_t, N>& Record) {
  Bytes.insert(Bytes.end(), Record.begin(), Record.end());
}

// Stored entries of a few bytes each under names like those of a source tree.
TBytes ManyEntryArchive() {
  TBytes Bytes;
  std::vector<TZipHeader> Headers;
  Headers.reserve(EntryCount);
  for (int I = 0; I < EntryCount; ++I) {
    TZipHeader Header;
    Header.MadeByVersion = 20;
    Header.RequiredVersion = 20;
    Header.ModifiedDateTime = 0x3F216000;
    // A hundred entries share a folder: entry 12345 is project/module-123/source-file-12345.txt.
    const std::string Name = "project/module-" + std::to_string(I / 100) + "/source-file-" + std::to_string(I) +
                             ".txt";
    Header.FileName = {TBytes(Name.begin(), Name.end()), CP_OEM437};
    Header.FileNameLength = static_cast<uint16_t>(Name.size());
    const std::string Data = "entry " + std::to_string(I);
    // The local header goes out ahead of the data, so the checksum and both sizes have to be known
    // before it is packed.
    Header.CRC32 = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(Data.data()),
                                               static_cast<uInt>(Data.size())));
    Header.CompressedSize = Header.UncompressedSize = static_cast<uint32_t>(Data.size());
    // Taken before the signature is appended, so that it points at the signature: 0 for the first
    // entry, then the length of all that earlier entries wrote.
    Header.LocalHeaderOffset = static_cast<uint32_t>(Bytes.size());
    Append(Bytes, PackSignature(LocalHeaderSignature));
    Append(Bytes, PackLocalHeader(Header));
    Bytes.insert(Bytes.end(), Name.begin(), Name.end());
    Bytes.insert(Bytes.end(), Data.begin(), Data.end());
    // Kept because the central directory repeats each header, now with its offset, after the last
    // entry's data.
    Headers.push_back(std::move(Header));
  }
  TZipEndRecord End;
  // Read before the loop appends the central headers; the size below is what they add to Bytes, so
  // it must be taken before the end record follows.
  End.CentralDirOffset = static_cast<uint32_t>(Bytes.size());
  for (const TZipHeader& Header : Headers) AppendCentralHeader(Bytes, Header);
  End.EntriesOnDisk = End.TotalEntries = EntryCount;
  End.CentralDirSize = static_cast<uint32_t>(Bytes.size() - End.CentralDirOffset);
  Append(Bytes, PackSignature(EndRecordSignature));
  Append(Bytes, PackEndRecord(End));
  return Bytes;
}

// Writes the archive on construction. FFolder is set only for a temporary archive, and its being
// empty is what keeps the destructor from deleting a file the user named.
class TBenchArchive {
public:
  TBenchArchive() {
    if (const char* Given = std::getenv("CORVANE_BENCH_ARCHIVE")) {
      FPath = Given;
    } else {
      std::string Template = (std::filesystem::temp_directory_path() / "corvane-bench-XXXXXX").string();
      // mkdtemp replaces the X's in place, so Template holds the real folder name afterwards.
      if (::mkdtemp(Template.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
      FFolder = Template;
      FPath = FFolder / "60000.zip";
    }
    const TBytes Bytes = ManyEntryArchive();
    TFileStream File(FromNativePath(FPath.string()), fmCreate);
    File.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  }
  ~TBenchArchive() {
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code Ignored;
    if (!FFolder.empty()) std::filesystem::remove_all(FFolder, Ignored);
  }
  std::u16string Path() const { return FromNativePath(FPath.string()); }

private:
  std::filesystem::path FFolder;
  std::filesystem::path FPath;
};

// Built on the first call and shared by both benchmarks; the static's destructor removes a
// temporary archive at exit.
const TBenchArchive& Archive() {
  static const TBenchArchive Built;
  return Built;
}

void BM_OpenAndList60000(benchmark::State& State) {
  // Fetched ahead of the loop so that building the archive is not timed.
  const std::u16string Path = Archive().Path();
  for (auto _ : State) {
    TZipFile Zip;
    Zip.Open(Path, zmRead);
    std::vector<std::u16string> Names = Zip.FileNames();
    benchmark::DoNotOptimize(Names.data());
    Zip.Close();
  }
  State.SetItemsProcessed(State.iterations() * EntryCount);
}
BENCHMARK(BM_OpenAndList60000)->Unit(benchmark::kMillisecond);

// The same work without FileNames, so the gap between the two benchmarks is the cost of listing.
void BM_Open60000(benchmark::State& State) {
  const std::u16string Path = Archive().Path();
  for (auto _ : State) {
    TZipFile Zip;
    Zip.Open(Path, zmRead);
    benchmark::DoNotOptimize(Zip.Mode());
    Zip.Close();
  }
  State.SetItemsProcessed(State.iterations() * EntryCount);
}
BENCHMARK(BM_Open60000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvane
