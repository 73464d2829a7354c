#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/Commands.hpp"
#include "app/cli/Console.hpp"
#include "app/cli/EntryThreads.hpp"
#include "app/cli/Formatting.hpp"
#include "app/cli/ProgressLine.hpp"
#include "archive/ZipFile.hpp"
#include "platform/BlockPipe.hpp"

namespace corvane {

namespace {

constexpr TZipCompression StoredMethod = 0;
constexpr int32_t ReadBufferSize = 256 * 1024;
constexpr uint64_t MinimumAsk = 4096;

struct TEntryData {
  uint64_t Size = 0;
  uint32_t Crc = 0;
};

// Told the count of each read; may be empty.
using TOnRead = std::function<void(int32_t Count)>;

// One byte past the declared size tells that the data goes on, so a deflate bomb costs no more
// than the size it declares. A stored entry's stream runs on into whatever follows the entry, so
// the central directory's compressed size bounds it too.
uint64_t ReadLimit(const TZipHeader& Entry) {
  const uint64_t PastDeclared = uint64_t{Entry.UncompressedSize} + 1;
  const auto Method = static_cast<TZipCompression>(Entry.CompressionMethod);
  return Method == StoredMethod ? std::min<uint64_t>(Entry.CompressedSize, PastDeclared) : PastDeclared;
}

// Blocks read into one buffer and checksummed on the reading thread.
class TPlainBlocks {
public:
  explicit TPlainBlocks(std::vector<uint8_t>& Buffer) : FBuffer(Buffer) {}
  uint8_t* Block() { return FBuffer.data(); }
  size_t BlockSize() const { return FBuffer.size(); }
  void Pass(size_t Count) { FCrc = static_cast<uint32_t>(crc32_z(FCrc, FBuffer.data(), Count)); }
  uint32_t Crc() { return FCrc; }

private:
  std::vector<uint8_t>& FBuffer;
  uint32_t FCrc = 0;
};

// Blocks checksummed on a thread of their own while the next one is decompressed.
class TPipedBlocks {
public:
  TPipedBlocks()
      : FPipe([this](const uint8_t* Data, size_t Count) { FCrc = static_cast<uint32_t>(crc32_z(FCrc, Data, Count)); }) {}
  uint8_t* Block() { return FPipe.Block(); }
  size_t BlockSize() const { return FPipe.BlockSize(); }
  void Pass(size_t Count) { FPipe.Pass(Count); }
  uint32_t Crc() {
    FPipe.Finish();
    return FCrc;
  }

private:
  uint32_t FCrc = 0;
  TBlockPipe FPipe;
};

// A short read that completes the declared size ends the entry: asking once more would make the
// decompressor fetch a block of whatever follows the entry only to find nothing for it.
// A stream that ends by itself (any method but stored) is asked for at least MinimumAsk bytes:
// zlib decodes several times faster with room for a long match, and what comes past the limit
// is not counted.
template <class TBlocks>
TEntryData ReadToEnd(TStream& Stream, uint64_t Limit, uint64_t DeclaredSize, bool EndsByItself, TBlocks& Blocks,
                     const TOnRead& OnRead) {
  TEntryData Data;
  while (Data.Size < Limit) {
    const uint64_t Left = Limit - Data.Size;
    const uint64_t Ask = EndsByItself ? std::max(Left, MinimumAsk) : Left;
    const auto Wanted = static_cast<int32_t>(std::min<uint64_t>(Blocks.BlockSize(), Ask));
    const int32_t Count = Stream.Read(Blocks.Block(), Wanted);
    if (Count <= 0) break;
    const auto Counted = static_cast<int32_t>(std::min<uint64_t>(static_cast<uint64_t>(Count), Left));
    Blocks.Pass(static_cast<size_t>(Counted));
    Data.Size += static_cast<uint64_t>(Counted);
    if (OnRead) OnRead(Counted);
    if (Count < Wanted && Data.Size >= DeclaredSize) break;
  }
  Data.Crc = Blocks.Crc();
  return Data;
}

// Reads the entry's data to its end: an entry large enough is checksummed beside its reading.
TEntryData ReadEntry(TStream& Stream, const TZipHeader& Entry, bool Stored, std::vector<uint8_t>& Buffer,
                     const TOnRead& OnRead) {
  if (TBlockPipe::WorthFor(Entry.UncompressedSize)) {
    TPipedBlocks Blocks;
    return ReadToEnd(Stream, ReadLimit(Entry), Entry.UncompressedSize, !Stored, Blocks, OnRead);
  }
  TPlainBlocks Blocks(Buffer);
  return ReadToEnd(Stream, ReadLimit(Entry), Entry.UncompressedSize, !Stored, Blocks, OnRead);
}

// Empty when the entry is sound, else what is wrong with it.
std::string CheckEntry(TZipFile& Zip, int Index, const TZipHeader& Entry, std::vector<uint8_t>& Buffer,
                       const TOnRead& OnRead) {
  const auto Method = static_cast<TZipCompression>(Entry.CompressionMethod);
  if (!TZipFile::IsCompressionRegistered(Method)) {
    return "unsupported compression method " + std::to_string(Entry.CompressionMethod) + " (" +
           Utf16ToUtf8(CompressionMethodName(Method)) + ")";
  }
  try {
    std::unique_ptr<TStream> Stream;
    TZipHeader LocalHeader;
    Zip.Read(Index, Stream, LocalHeader);
    const TEntryData Data = ReadEntry(*Stream, Entry, Method == StoredMethod, Buffer, OnRead);
    if (Data.Size != Entry.UncompressedSize) {
      const std::string Found = Data.Size > Entry.UncompressedSize ? "more" : std::to_string(Data.Size);
      return "size mismatch (archive says " + std::to_string(Entry.UncompressedSize) + " bytes, data gives " +
             Found + ")";
    }
    if (Data.Crc != Entry.CRC32) {
      return "CRC-32 mismatch (archive says " + FormatCrc32(Entry.CRC32) + ", data gives " +
             FormatCrc32(Data.Crc) + ")";
    }
    return {};
  } catch (const Exception& Error) {
    return Error.Message();
  }
}

}  // namespace

TExitStatus TestArchive(const TCommandLine& Line) {
  TProgressLine Progress;
  TFileStream Archive(Line.Archive, SharedRead);
  TZipFile Zip;
  Zip.Open(Archive, zmRead);
  const std::vector<TZipHeader> Entries = Zip.FileInfos();
  const int Threads = ThreadsFor(Entries.size(), Line.Threads);

  std::vector<std::string> Faults;
  if (Threads > 1) {
    Faults.resize(Entries.size());
    // Faults are kept by entry, so that they are reported in order as one thread finds them.
    ForEachEntryAtOnce(Line.Archive, Zip, Entries, Threads, Progress,
                       [&](TZipFile& Reader, size_t Index, std::atomic<int64_t>& Done) {
                         thread_local std::vector<uint8_t> Buffer(ReadBufferSize);
                         Faults[Index] = CheckEntry(Reader, static_cast<int>(Index), Entries[Index], Buffer,
                                                    [&](int32_t Count) { Done += Count; });
                       });
  } else {
    std::vector<uint8_t> Buffer(ReadBufferSize);
    int64_t Done = 0;
    int64_t Total = 0;
    size_t Index = 0;
    TOnRead OnRead;  // worked out only where the line can be drawn
    if (Progress.Shown()) {
      for (const TZipHeader& Entry : Entries) Total += Entry.UncompressedSize;
      OnRead = [&](int32_t Count) {
        Done += Count;
        Progress.Update({Entries[Index].FileName.Text(), Done, Total});
      };
    }
    for (; Index < Entries.size(); ++Index) Faults.push_back(CheckEntry(Zip, static_cast<int>(Index), Entries[Index], Buffer, OnRead));
  }
  Zip.Close();

  int Damaged = 0;
  for (size_t Index = 0; Index < Entries.size(); ++Index) {
    if (Faults[Index].empty()) continue;
    Progress.Clear();
    WriteError(PrintableText(Entries[Index].FileName.Text()) + ": " + Faults[Index]);
    ++Damaged;
  }
  if (Damaged > 0) return esFailure;
  WriteOut("No errors in " + CountEntries(static_cast<int64_t>(Entries.size())) + "\n");
  return esSuccess;
}

}  // namespace corvane
