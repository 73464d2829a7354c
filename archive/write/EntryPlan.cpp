#include "archive/EntryPlan.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>

#include "platform/Exceptions.hpp"
#include "platform/FileStatus.hpp"
#include "platform/Paths.hpp"
#include "platform/Stream.hpp"
#include "platform/Text.hpp"

namespace corvane {

namespace {

std::u16string WithoutTrailingDelims(const std::u16string& Path) {
  const size_t End = Path.find_last_not_of(PathDelim);
  if (End == std::u16string::npos) return Path.substr(0, 1);  // the root, or empty
  return Path.substr(0, End + 1);
}

std::u16string EntryNameOf(std::u16string RelativePath) {
  std::replace(RelativePath.begin(), RelativePath.end(), PathDelim, u'/');
  return RelativePath;
}

std::vector<std::u16string_view> StepsOf(std::u16string_view Name) {
  std::vector<std::u16string_view> Steps;
  for (size_t Start = 0;;) {
    const size_t End = Name.find(u'/', Start);
    Steps.push_back(Name.substr(Start, End - Start));
    if (End == std::u16string_view::npos) return Steps;
    Start = End + 1;
  }
}

// The path as given, as an entry name: "/" between its steps, a leading "/" and "." steps left
// out; a ".." step is refused, as it would lead an extraction out of its folder.
std::u16string StoredPathOf(const std::u16string& Path) {
  std::u16string Name;
  const std::u16string Given = EntryNameOf(Path);
  for (const std::u16string_view Step : StepsOf(Given)) {
    if (Step == u"..") {
      throw EInOutError("\"" + ToNativePath(Path) + "\": a path with a \"..\" step is not stored as given");
    }
    if (Step.empty() || Step == u".") continue;
    Name += (Name.empty() ? u"" : u"/") + std::u16string(Step);
  }
  return Name;
}

// The name a file is stored under: its path as given, or its last component alone.
std::u16string StoredNameOf(const std::u16string& Path, bool JunkPaths) {
  return JunkPaths ? ExtractFileName(Path) : StoredPathOf(Path);
}

// The name a folder's contents go under: its name as StoredNameOf gives it and "/", or nothing.
std::u16string FolderPrefix(const std::u16string& Folder, bool JunkPaths) {
  const std::u16string Name = ExtractFileName(Folder);
  if (Name.empty() || Name == u"." || (JunkPaths && Name == u"..")) return {};
  const std::u16string Stored = StoredNameOf(Folder, JunkPaths);
  return Stored.empty() ? Stored : Stored + u"/";
}

class TArchiveFilter {
public:
  explicit TArchiveFilter(const std::u16string& ArchivePath)
      : FArchivePath(ArchivePath), FArchiveName(ExtractFileName(ArchivePath)) {}

  bool IsArchive(const std::u16string& Path) const {
    if (ExtractFileName(Path) != FArchiveName) return false;  // spares a stat per file
    std::error_code Error;
    return std::filesystem::equivalent(std::filesystem::path(Path), std::filesystem::path(FArchivePath), Error);
  }

private:
  std::u16string FArchivePath;
  std::u16string FArchiveName;
};

void PlanFolder(const std::u16string& Folder, const TArchiveFilter& Filter, const TPlanRules& Rules,
                std::vector<TPlannedEntry>& Plan) {
  const bool Symlinks = Rules.Symlinks;
  const std::u16string Prefix = FolderPrefix(Folder, Rules.JunkPaths);
  if (!Prefix.empty()) Plan.push_back({Folder, Prefix, true});
  const size_t RelativeStart = CombinePath(Folder, u"x").size() - 1;
  for (const TDirEntry& Entry : ListDirectoryTree(Folder, Symlinks)) {
    const bool IsFolder = Entry.IsDirectory && !(Symlinks && Entry.IsLink);
    if (!IsFolder && Filter.IsArchive(Entry.Path)) continue;
    std::u16string Name = Prefix + EntryNameOf(Entry.Path.substr(RelativeStart));
    if (IsFolder) Name += u'/';
    Plan.push_back({Entry.Path, std::move(Name), IsFolder});
  }
}

void PlanFile(const std::u16string& File, const TArchiveFilter& Filter, const TPlanRules& Rules,
              std::vector<TPlannedEntry>& Plan) {
  if (Filter.IsArchive(File)) return;
  // A missing or unreadable file fails before any writing; other readers of it are no hindrance.
  TFileStream Probe(File, fmOpenRead | fmShareDenyWrite);
  Plan.push_back({File, StoredNameOf(File, Rules.JunkPaths), false});
}

bool SameFile(const std::u16string& One, const std::u16string& Other) {
  std::error_code Error;
  return One == Other ||
         std::filesystem::equivalent(std::filesystem::path(One), std::filesystem::path(Other), Error);
}

// One file named twice is stored once; two files that would be stored under one name are refused
// before anything is written.
std::vector<TPlannedEntry> WithoutRepeats(std::vector<TPlannedEntry> Plan) {
  std::map<std::u16string, const TPlannedEntry*> Named;
  std::vector<TPlannedEntry> Kept;
  for (TPlannedEntry& Entry : Plan) {
    const auto [It, New] = Named.emplace(Entry.Name, &Entry);
    if (New) {
      Kept.push_back(Entry);
    } else if (!SameFile(It->second->Source, Entry.Source)) {
      throw EInOutError("\"" + ToNativePath(It->second->Source) + "\" and \"" + ToNativePath(Entry.Source) +
                        "\" would both be stored as \"" + Utf16ToUtf8(Entry.Name) + "\"");
    }
  }
  return Kept;
}

}  // namespace

std::vector<TPlannedEntry> PlanEntries(const std::vector<std::u16string>& Paths,
                                       const std::u16string& ArchivePath, const TPlanRules& Rules) {
  const TArchiveFilter Filter(ArchivePath);
  std::vector<TPlannedEntry> Plan;
  for (const std::u16string& Path : Paths) {
    const std::u16string Trimmed = WithoutTrailingDelims(Path);
    if (Rules.Symlinks && FileStatusOf(Trimmed, false).Kind == fkLink) {
      Plan.push_back({Trimmed, StoredNameOf(Trimmed, Rules.JunkPaths), false});
    } else if (DirectoryExists(Trimmed)) {
      PlanFolder(Trimmed, Filter, Rules, Plan);
    } else {
      PlanFile(Path, Filter, Rules, Plan);
    }
  }
  return WithoutRepeats(std::move(Plan));
}

}  // namespace corvane
