#include "archive/read/EntryTarget.hpp"

#include <algorithm>
#include <atomic>

#include "archive/EntryInfo.hpp"
#include "archive/format/EntryNames.hpp"
#include "archive/format/ZipFormat.hpp"
#include "platform/Paths.hpp"

namespace corvane {

namespace {

// No system keeps a longer link target.
constexpr size_t MaxLinkTarget = 4096;

// Files stay readable and writable by their owner, folders open to them too, whatever the
// archive says.
constexpr uint32_t OwnerFileBits = 0600;
constexpr uint32_t OwnerFolderBits = 0700;

// Not absolute, and no ".." step climbs above the folder the name is taken in.
bool StaysInside(std::u16string_view Name) {
  if (!Name.empty() && Name.front() == u'/') return false;
  if constexpr (PathDelim == u'\\') {
    if (Name.find(u':') != std::u16string_view::npos) return false;  // a drive or a stream name
  }
  int Depth = 0;
  for (const std::u16string_view Step : SplitSteps(Name)) {
    if (Step == u"..") {
      if (--Depth < 0) return false;
    } else if (!Step.empty() && Step != u".") {
      ++Depth;
    }
  }
  return true;
}

// A link's target stays inside when it is relative, its ".." steps all come first and climb no
// higher than the folder the link stands in (Depth steps below the target folder), and the rest
// only descends. A ".." after a name could climb out through a link that name turns out to be.
bool LinkStaysInside(std::u16string_view Target, size_t Depth) {
  if (Target.empty() || Target.front() == u'/' || Target.find(u'\0') != std::u16string_view::npos) return false;
  size_t Climbs = 0;
  bool Descended = false;
  for (const std::u16string_view Step : SplitSteps(Target)) {
    if (Step.empty() || Step == u".") continue;
    if (Step != u"..") {
      Descended = true;
    } else if (Descended || ++Climbs > Depth) {
      return false;
    }
  }
  return true;
}

// The folder the thread's last entry went in, and the call that made it.
struct TLastFolder {
  uint64_t Call = 0;
  std::u16string Root;
  bool Made = false;
  TPathSteps Steps;
  std::shared_ptr<const TSafeFolder> Folder;
};

thread_local TLastFolder LastFolder;
thread_local uint64_t CurrentCall = 0;  // 0: no folder is reused
std::atomic<uint64_t> Calls{0};

}  // namespace

TFolderReuse::TFolderReuse() : FCall(++Calls) {}

TFolderReuse::~TFolderReuse() {
  if (LastFolder.Call == FCall) LastFolder = {};
}

TFolderReuse::TEntryScope::TEntryScope(const TFolderReuse& Reuse) : FOuter(CurrentCall) {
  CurrentCall = Reuse.FCall;
}

TFolderReuse::TEntryScope::~TEntryScope() { CurrentCall = FOuter; }

TEntryTarget::TEntryTarget(const TZipHeader& Central, const std::u16string& Path, bool CreateSubdirs)
    : FCentral(Central), FPath(Path), FCreateSubdirs(CreateSubdirs) {
  const std::u16string Name = PathNameOf(Central);
  if (Name.empty()) return;
  FIsFolder = Name.back() == u'/';
  // Without subfolders only the last step counts, and a folder entry's is empty.
  const std::u16string Relative = CreateSubdirs ? Name : Name.substr(Name.find_last_of(u'/') + 1);
  if (!StaysInside(Relative)) {
    throw EZipException("Entry name leaves the target folder: " + Utf16ToUtf8(Central.FileName.Text()));
  }
  if (HasInvalidPathChars(Name)) throw EInvalidPath();
  for (const std::u16string_view Step : NormalSteps(Relative)) FSteps.emplace_back(Step);
}

std::shared_ptr<const TSafeFolder> TEntryTarget::Place() const {
  const auto StepsEnd = FIsFolder ? FSteps.end() : FSteps.end() - 1;
  TLastFolder& Last = LastFolder;
  if (CurrentCall != 0 && Last.Call == CurrentCall && Last.Made == FCreateSubdirs && Last.Root == FPath &&
      std::equal(Last.Steps.begin(), Last.Steps.end(), FSteps.begin(), StepsEnd)) {
    return Last.Folder;
  }
  if (FCreateSubdirs && !FPath.empty()) ForceDirectories(FPath);
  TPathSteps Folders(FSteps.begin(), StepsEnd);
  auto Folder = std::make_shared<const TSafeFolder>(TSafeFolder(FPath).Below(Folders, FCreateSubdirs));
  if (CurrentCall != 0) Last = {CurrentCall, FPath, FCreateSubdirs, std::move(Folders), Folder};
  return Folder;
}

void TEntryTarget::Write(TEntryReader& Entry, TProgressTally* Progress) const {
  const std::shared_ptr<const TSafeFolder> Held = Place();
  const TSafeFolder& Folder = *Held;
  if (FIsFolder) {
    Folder.SetAttributes(ModifiedTimeOf(FCentral), ModeToSet());
    return;
  }
  // Seen at the target only once the entry has checked out (an AES entry's data is trusted only
  // then): nothing of an entry that fails is left, and a file that stood at the target stays as
  // it was.
  if (!IsLinkEntry(FCentral)) {
    WriteFile(Entry, Progress, Folder);
    return;
  }
  const std::u16string Temporary = WriteLink(Entry, Progress, Folder);
  try {
    Folder.RenameOver(Temporary, FSteps.back());
  } catch (...) {
    Folder.Remove(Temporary);
    throw;
  }
}

void TEntryTarget::WriteFile(TEntryReader& Entry, TProgressTally* Progress, const TSafeFolder& Folder) const {
  TPendingFile File = Folder.CreatePendingFile(FSteps.back());
  const TPlacedTarget Placed{
      [&File](uint64_t Offset, const uint8_t* Data, size_t Count) {
        File.Stream().WriteAt(static_cast<int64_t>(Offset), Data, Count);
      },
      [&File] {
        File.Stream().Seek(0, soBeginning);
        File.Stream().Truncate();
      }};
  Entry.Drain([&](const uint8_t* Data,
                  size_t Count) { File.Stream().WriteBuffer(Data, static_cast<int64_t>(Count)); },
              Progress, &Placed);
  File.Stream().SetAttributes(ModifiedTimeOf(FCentral), ModeToSet());
  File.Place();
}

std::u16string TEntryTarget::WriteLink(TEntryReader& Entry, TProgressTally* Progress,
                                       const TSafeFolder& Folder) const {
  std::string Target;
  bool TooLong = false;
  Entry.Drain(
      [&](const uint8_t* Data, size_t Count) {
        TooLong = TooLong || Target.size() + Count > MaxLinkTarget;
        if (!TooLong) Target.append(reinterpret_cast<const char*>(Data), Count);
      },
      Progress);
  const std::u16string Text = BytesToUtf16(Target);
  if (TooLong || !LinkStaysInside(Text, FSteps.size() - 1)) {
    throw EZipException("Link leads out of the target folder: " + Utf16ToUtf8(FCentral.FileName.Text()));
  }
  const std::u16string Name = Folder.MakeTemporaryLink(Text);
  if (const auto Modified = ModifiedTimeOf(FCentral)) Folder.SetLinkTime(Name, *Modified);
  return Name;
}

// A link has no mode of its own to set.
std::optional<uint32_t> TEntryTarget::ModeToSet() const {
  const std::optional<uint32_t> Mode = UnixModeOf(FCentral);
  if (!Mode || IsLinkEntry(FCentral)) return std::nullopt;
  return (*Mode & UnixPermissions) | (FIsFolder ? OwnerFolderBits : OwnerFileBits);
}

void TEntryTarget::SetFolderAttributes() const {
  if (!FIsFolder || FSteps.empty()) return;
  TSafeFolder(FPath).Below(FSteps, false).SetAttributes(ModifiedTimeOf(FCentral), ModeToSet());
}

std::u16string ExtractedPathOf(const TZipHeader& Central, const std::u16string& Folder) {
  const std::u16string Name = PathNameOf(Central);
  if (!StaysInside(Name)) return {};
  std::u16string Path = Folder;
  for (const std::u16string_view Step : NormalSteps(Name))
    Path = Path.empty() ? std::u16string(Step) : CombinePath(Path, std::u16string(Step));
  return Path == Folder ? std::u16string() : Path;
}

void SetFolderAttributes(const std::vector<const TZipHeader*>& Entries, const std::u16string& Path) {
  std::vector<std::pair<size_t, const TZipHeader*>> Folders;
  for (const TZipHeader* Central : Entries) {
    const std::u16string Name = PathNameOf(*Central);
    if (Name.ends_with(u'/')) Folders.emplace_back(NormalSteps(Name).size(), Central);
  }
  std::stable_sort(Folders.begin(), Folders.end(), [](const auto& A, const auto& B) { return A.first > B.first; });
  for (const auto& [Depth, Central] : Folders) {
    try {
      TEntryTarget(*Central, Path, true).SetFolderAttributes();
    } catch (const std::exception&) {
      // Passed over, as said above.
    }
  }
}

}  // namespace corvane
