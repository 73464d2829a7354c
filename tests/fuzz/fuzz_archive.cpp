// Arbitrary bytes opened as an archive in a memory stream: listed, every entry read into bytes
// and through its entry stream, everything extracted into a fresh folder, then the archive
// extended and read back. Only the engine's own exceptions may come out; anything else, and any
// file that appears outside the target folder, is a finding.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "archive/ZipFile.hpp"
#include "platform/Paths.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Entries are handled until their declared sizes add up to this much; many entries may share
// one deflate bomb, and reading them all would only repeat the same work.
constexpr int64_t OutputBudget = 64 << 20;
constexpr int32_t StreamChunk = 7000;  // not a power of two, so reads end mid-block

// A private folder per process, with the target several levels below it: an entry escaping by
// a few ".." steps lands in one of the levels, where CheckAndClear finds it.
class TCage {
public:
  TCage() {
    std::string Template = (fs::temp_directory_path() / "corvane-fuzz-XXXXXX").string();
    if (::mkdtemp(Template.data()) == nullptr) std::abort();
    FRoot = Template;
    FTarget = FRoot;
    for (const char* Level : {"a", "b", "c", "d"}) FTarget /= Level;
    FTarget /= "target";
  }
  ~TCage() {
    std::error_code Ignored;
    fs::remove_all(FRoot, Ignored);
  }
  TCage(const TCage&) = delete;
  TCage& operator=(const TCage&) = delete;

  std::u16string Prepare() {
    fs::create_directories(FTarget);
    return FromNativePath(FTarget.string());
  }

  // Each level must hold exactly the next one; then the target is emptied.
  void CheckAndClear() {
    for (fs::path Level = FTarget; Level != FRoot; Level = Level.parent_path()) {
      for (const auto& Item : fs::directory_iterator(Level.parent_path())) {
        if (Item.path() != Level) {
          std::fprintf(stderr, "extracted outside the target folder: %s\n", Item.path().c_str());
          std::abort();
        }
      }
    }
    fs::remove_all(FTarget);
  }

private:
  fs::path FRoot;
  fs::path FTarget;
};

// What reading an entry may cost at most: its declared size, or what its compressed bytes can
// inflate to, whichever is smaller.
int64_t CostOf(const TZipHeader& Entry, size_t ArchiveSize) {
  constexpr int64_t DeflateRatio = 1032;
  return std::min<int64_t>(Entry.UncompressedSize, DeflateRatio * static_cast<int64_t>(ArchiveSize)) + 1;
}

template <typename TAction>
void Tolerating(TAction&& Action) {
  try {
    Action();
  } catch (const Exception&) {
    // The engine's refusal of damaged input is the expected outcome.
  }
}

void ReadThroughStream(TZipFile& Zip, int Index, int64_t Limit) {
  std::unique_ptr<TStream> Stream;
  TZipHeader LocalHeader;
  Zip.Read(Index, Stream, LocalHeader);
  TBytes Chunk(StreamChunk);
  for (int64_t Done = 0; Done < Limit;) {
    const int32_t Got = Stream->Read(Chunk.data(), StreamChunk);
    if (Got <= 0) break;
    Done += Got;
  }
}

// Target: where to extract to; empty for no extraction.
void ReadEverything(TZipFile& Zip, size_t ArchiveSize, const std::u16string& Target) {
  (void)Zip.FileNames();
  (void)Zip.Comment();
  const std::vector<TZipHeader> Entries = Zip.FileInfos();
  int64_t Spent = 0;
  for (int Index = 0; Index < static_cast<int>(Entries.size()); ++Index) {
    const TZipHeader& Entry = Entries[static_cast<size_t>(Index)];
    Spent += CostOf(Entry, ArchiveSize);
    if (Spent > OutputBudget) break;
    (void)Zip.GetFileComment(Index);
    (void)Zip.IndexOf(Zip.GetFileName(Index));
    Tolerating([&] {
      TBytes Bytes;
      Zip.Read(Index, Bytes);
    });
    Tolerating([&] { ReadThroughStream(Zip, Index, CostOf(Entry, ArchiveSize)); });
    if (!Target.empty()) Tolerating([&] { Zip.Extract(Index, Target, Index % 3 != 2); });
  }
}

// Opened for writing, given one more entry and closed: the directory read from hostile bytes is
// written back, and what comes out must open again or be refused cleanly.
void ExtendAndReread(const uint8_t* Data, size_t Size) {
  TMemoryStream Stream(TBytes(Data, Data + Size));
  TZipFile Zip;
  Zip.Open(Stream, zmReadWrite);
  if (Zip.FileCount() > 0) Zip.SetFileComment(0, u"fuzz");
  Zip.Add(TBytes{'n', 'e', 'w'}, u"new.txt");
  Zip.Close();
  Stream.SetPosition(0);
  Zip.Open(Stream, zmRead);
  ReadEverything(Zip, Stream.Bytes().size(), u"");
  Zip.Close();
}

}  // namespace
}  // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace corvane;
  static TCage Cage;
  {
    TMemoryStream Stream(TBytes(Data, Data + Size));
    TZipFile Zip;
    const std::u16string Target = Cage.Prepare();
    Tolerating([&] {
      Zip.Open(Stream, zmRead);
      ReadEverything(Zip, Size, Target);
      Zip.Close();
    });
    Cage.CheckAndClear();
  }
  Tolerating([&] { ExtendAndReread(Data, Size); });
  return 0;
}
