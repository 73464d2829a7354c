// Reading entries: the entry stream, whole entries into bytes, extraction into files, tests, and
// many entries at once.
#include <algorithm>
#include <cstring>
#include <limits>
#include <set>
#include <string_view>
#include <utility>

#include "archive/ZipFile.hpp"
#include "archive/core/ZipState.hpp"
#include "archive/format/EntryNames.hpp"
#include "archive/format/ZipRecords.hpp"
#include "archive/io/CachedStream.hpp"
#include "archive/read/EntryReader.hpp"
#include "archive/read/EntryStream.hpp"
#include "archive/read/EntryTarget.hpp"
#include "archive/run/EntryRunner.hpp"
#include "archive/run/ProgressTally.hpp"
#include "platform/Paths.hpp"
#include "platform/ReplacingFile.hpp"

namespace corvane {

namespace {

constexpr size_t FirstByteArraySize = 4096;
// Deflate makes at most this many bytes of one.
constexpr uint64_t MostInflated = 1032;

int32_t CallLength(size_t Room) {
  return static_cast<int32_t>(std::min<size_t>(Room, std::numeric_limits<int32_t>::max()));
}

// Whether every file entry leads to a path of its own that no other entry needs as a folder, so
// that extracting the entries in any order leaves what extracting them in turn leaves.
bool TargetsApart(const std::vector<TZipHeader>& Entries, const std::vector<int>& Chosen) {
  std::set<std::u16string> Files;
  std::set<std::u16string> Folders;
  for (const int Index : Chosen) {
    const std::u16string Name = PathNameOf(Entries[static_cast<size_t>(Index)]);
    const std::vector<std::u16string_view> Steps = NormalSteps(Name);
    std::u16string Path;
    for (size_t I = 0; I < Steps.size(); ++I) {
      if (I > 0) Path += u'/';
      Path += Steps[I];
      if (I + 1 == Steps.size() && !Name.ends_with(u'/')) {
        if (!Files.insert(Path).second) return false;
      } else {
        Folders.insert(Path);
      }
    }
  }
  return std::none_of(Folders.begin(), Folders.end(), [&](const std::u16string& Folder) {
    return Files.contains(Folder);
  });
}

// A local header whose arrays keep their room from entry to entry on a thread; an entry read
// meanwhile on the same thread (from a progress report) gets one of its own.
class TLocalHeaderLease {
public:
  TLocalHeaderLease() : FOwn(!Leased) { Leased = true; }
  ~TLocalHeaderLease() {
    if (FOwn) Leased = false;
  }
  TLocalHeaderLease(const TLocalHeaderLease&) = delete;
  TLocalHeaderLease& operator=(const TLocalHeaderLease&) = delete;
  TZipHeader& Header() { return FOwn ? Spare : FFresh; }

private:
  static thread_local TZipHeader Spare;
  static thread_local bool Leased;
  const bool FOwn;
  TZipHeader FFresh;
};

thread_local TZipHeader TLocalHeaderLease::Spare;
thread_local bool TLocalHeaderLease::Leased = false;

}  // namespace

const TZipHeader& TZipFile::ReadLocalHeader(int Index, TZipHeader& LocalHeader, int64_t& DataStart) {
  CheckReadable();
  if (Index < 0 || static_cast<size_t>(Index) >= FState->Files->size()) {
    throw EZipException("The specified file was not found");
  }
  const TZipHeader& Central = (*FState->Files)[static_cast<size_t>(Index)];
  FState->Stream->Seek(FState->StartFileData + AsPosition(Central.LocalHeaderOffset), soBeginning);

  // Signature and fixed part in one read, then name and extra field in another: these are plain
  // reads, and a local header cut short reads as zeros for the checks on the data to report.
  TZipHeader Header;
  if (!ReadLocalFixed(*FState->Stream, Header)) throw EZipException("Invalid Zip Local Header signature");
  // The header is made anew, taking over LocalHeader's arrays, which keep their room: a caller
  // that passes the same one for every entry allocates nothing per entry.
  TBytes Variable = std::move(LocalHeader.FileName.Bytes);
  TBytes Extra = std::move(LocalHeader.ExtraField);
  LocalHeader = std::move(Header);
  // Name and extra field land in the name's bytes, which then give up the extra field's part.
  Variable.resize(size_t{LocalHeader.FileNameLength} + LocalHeader.ExtraFieldLength);
  FState->Stream->Read(Variable.data(), static_cast<int32_t>(Variable.size()));
  Extra.assign(Variable.begin() + LocalHeader.FileNameLength, Variable.end());
  Variable.resize(LocalHeader.FileNameLength);
  LocalHeader.FileName.Bytes = std::move(Variable);
  LocalHeader.ExtraField = std::move(Extra);
  LocalHeader.FileName.CodePage = TextCodePage(Central.MadeByVersion, LocalHeader.Flag);
  ApplyZip64Field(LocalHeader, LocalHeader.ExtraField,
                  {.UncompressedSize = LocalHeader.UncompressedSize == Zip64Escape32,
                   .CompressedSize = LocalHeader.CompressedSize == Zip64Escape32});
  DataStart = FState->Stream->Position();
  return Central;
}

void TZipFile::Read(int Index, std::unique_ptr<TStream>& Stream, TZipHeader& LocalHeader) {
  TZipHeader Header;
  int64_t DataStart = 0;
  const TZipHeader& Central = ReadLocalHeader(Index, Header, DataStart);
  auto Entry = std::make_unique<TEntryStream>(*FState->Stream, DataStart, Central, Header, *this, fsStream);
  LocalHeader = std::move(Header);
  Stream = std::move(Entry);
}

void TZipFile::Read(const std::u16string& FileName, std::unique_ptr<TStream>& Stream, TZipHeader& LocalHeader) {
  Read(IndexOf(FileName), Stream, LocalHeader);
}

// Read through the stream, the array grows only as data arrives, to twice what came at most, so a
// size claimed by a damaged archive costs nothing; read in one go, it is bounded.
void TZipFile::Read(int Index, TBytes& Bytes) {
  Bytes.clear();
  TZipHeader LocalHeader;
  int64_t DataStart = 0;
  const TZipHeader& Central = ReadLocalHeader(Index, LocalHeader, DataStart);
  TEntryReader Reader(*FState->Stream, DataStart, Central, LocalHeader, *this, fsBytes);
  if (const std::optional<std::span<const uint8_t>> Whole = Reader.Whole()) {
    Bytes.assign(Whole->begin(), Whole->end());
    return;
  }
  TEntryStream& Entry = Reader.Stream();
  const auto Declared = static_cast<size_t>(Entry.DeclaredSize());
  // Room for the data at once only where the stored bytes could make it all.
  if (Reader.Pieced() && Central.UncompressedSize / MostInflated <= Central.CompressedSize) {
    Bytes.resize(Declared);
    const auto Put = [&Bytes](uint64_t Offset, const uint8_t* Data, size_t Count) {
      std::memcpy(Bytes.data() + Offset, Data, Count);
    };
    if (Reader.ReadPieces(Put, nullptr)) return;
    Bytes.clear();
  }
  TBytes Data;
  size_t Filled = 0;
  while (Filled < Declared) {
    if (Filled == Data.size()) Data.resize(std::min(std::max(Data.size() * 2, FirstByteArraySize), Declared));
    const int32_t Got = Entry.Read(Data.data() + Filled, CallLength(Data.size() - Filled));
    if (Got == 0) break;
    Filled += static_cast<size_t>(Got);
  }
  Data.resize(Filled);
  Entry.Verify();
  Bytes = std::move(Data);
}

void TZipFile::Read(const std::u16string& FileName, TBytes& Bytes) { Read(IndexOf(FileName), Bytes); }

void TZipFile::Extract(int Index, const std::u16string& Path, bool CreateSubdirs) {
  TLocalHeaderLease Lease;
  TZipHeader& LocalHeader = Lease.Header();
  int64_t DataStart = 0;
  const TZipHeader& Central = ReadLocalHeader(Index, LocalHeader, DataStart);
  TEntryReader Entry(*FState->Stream, DataStart, Central, LocalHeader, *this, fsFile);
  const TProgressTally::TCall Call(FState->Progress.get(), Central.UncompressedSize);
  const TEntryTarget Target(Central, Path, CreateSubdirs);
  if (Target.Empty()) return;  // it would name the target folder itself
  if (FState->Progress) FState->Progress->StartEntry(Central.FileName.Text());
  Target.Write(Entry, FState->Progress.get());
}

void TZipFile::Extract(const std::u16string& FileName, const std::u16string& Path, bool CreateSubdirs) {
  Extract(IndexOf(FileName), Path, CreateSubdirs);
}

void TZipFile::ExtractAll(const std::u16string& Path) {
  TExtractOptions InTurn;
  InTurn.Threads = 1;
  ExtractAll(Path, InTurn);
}

// A folder's time is set again once everything is written, deepest first, since every entry
// written inside it changed it.
void TZipFile::ExtractAll(const std::u16string& Path, const TExtractOptions& Options) {
  const TFolderReuse Reuse;
  const std::vector<int> Chosen = RunEntries(Options, true, [&Path, &Reuse](TZipFile& Reader, int Index) {
    const TFolderReuse::TEntryScope Scope(Reuse);
    Reader.Extract(Index, Path, true);
  });
  std::vector<const TZipHeader*> Extracted;
  for (const int Index : Chosen) Extracted.push_back(&(*FState->Files)[static_cast<size_t>(Index)]);
  SetFolderAttributes(Extracted, Path);
}

void TZipFile::Test(int Index) {
  TLocalHeaderLease Lease;
  TZipHeader& LocalHeader = Lease.Header();
  int64_t DataStart = 0;
  const TZipHeader& Central = ReadLocalHeader(Index, LocalHeader, DataStart);
  TEntryReader Entry(*FState->Stream, DataStart, Central, LocalHeader, *this, fsTest);
  const TProgressTally::TCall Call(FState->Progress.get(), Central.UncompressedSize);
  if (FState->Progress) FState->Progress->StartEntry(Central.FileName.Text());
  Entry.Drain(nullptr, FState->Progress.get());
}

// The entries first, then the end records, whose fault no entry shows.
void TZipFile::TestAll(const TExtractOptions& Options) {
  RunEntries(Options, false, [](TZipFile& Reader, int Index) { Reader.Test(Index); });
  if (!FState->DirectoryFault.empty()) throw EZipException(FState->DirectoryFault);
}

// Extractions go at once only where their targets are apart, and only a stream that gives
// readers of its own can be read at once; otherwise the entries are done in turn here.
std::vector<int> TZipFile::RunEntries(const TExtractOptions& Options, bool Extracting, const TEntryWork& Work) {
  CheckReadable();
  if (Options.Threads < 0) throw EArgumentOutOfRange();
  struct TPieceThreads {
    int& Threads;
    const int Before;
    ~TPieceThreads() { Threads = Before; }
  } const PieceThreads{FState->PieceThreads, std::exchange(FState->PieceThreads, Options.Threads)};
  const std::shared_ptr<const std::vector<TZipHeader>> Entries = FState->Files;
  std::vector<int> Chosen;
  int64_t Total = 0;
  for (int Index = 0; Index < static_cast<int>(Entries->size()); ++Index) {
    if (Options.Filter && !Options.Filter(Index)) continue;
    Chosen.push_back(Index);
    Total += (*Entries)[static_cast<size_t>(Index)].UncompressedSize;
  }
  const TProgressTally::TCall Call(FState->Progress.get(), Total);
  const int Threads = ThreadsFor(Chosen.size(), Options.Threads);
  const bool AtOnce = Threads > 1 && FState->Mode == zmRead && (!Extracting || TargetsApart(*Entries, Chosen));
  if (AtOnce) {
    if (const std::unique_ptr<TStream> Probe = FState->Stream->OpenReader()) {
      RunEntriesAtOnce(*this, *FState->Stream, *Entries, Chosen, Threads, FState->Progress.get(), Options, Work);
      return Chosen;
    }
  }
  for (const int Index : Chosen) {
    try {
      Work(*this, Index);
    } catch (const EZipAborted&) {
      throw;
    } catch (const std::exception& Error) {
      if (!Options.OnFailure) throw;
      Options.OnFailure(Index, Error);
    }
  }
  return Chosen;
}

void TZipFile::ExtractZipFile(const std::u16string& ZipFileName, const std::u16string& Path) {
  TZipFile Zip;
  Zip.Open(ZipFileName, zmRead);
  Zip.ExtractAll(Path);
  Zip.Close();
}

}  // namespace corvane
