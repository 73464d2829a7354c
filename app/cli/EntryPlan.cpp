/*
 * Turns the paths given into a flat list of entries to write, with the source path, the name in
 * the archive and whether it is a folder. A folder's own entry comes before what lies below it. An
 * archive met while walking a folder, or named as a file, is left out so that it is not stored
 * into itself. Nothing is written here, and a named file that cannot be opened raises before a
 * plan is returned.
 */
#include "app/cli/EntryPlan.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/FileStatus.hpp"
#include "platform/Paths.hpp"
#include "platform/Stream.hpp"

namespace corvane {

namespace {

// With "/" as PathDelim, "a/b//" gives "a/b", "//" gives "/" and an empty path stays empty.
std::u16string WithoutTrailingDelims(const std::u16string& Path) {
  const size_t End = Path.find_last_not_of(PathDelim);
  if (End == std::u16string::npos) return Path.substr(0, 1);  // the root, or empty
  return Path.substr(0, End + 1);
}

// ZIP names separate folders with "/", whatever the system's delimiter is.
std::u16string EntryNameOf(std::u16string RelativePath) {
  std::replace(RelativePath.begin(), RelativePath.end(), PathDelim, u'/');
  return RelativePath;
}

// The name a folder's contents go under: its own name and "/", or nothing.
std::u16string FolderPrefix(const std::u16string& Folder) {
  const std::u16string Name = ExtractFileName(Folder);
  if (Name.empty() || Name == u"." || Name == u"..") return {};
  return Name + u"/";
}

class TArchiveFilter {
public:
  explicit TArchiveFilter(const std::u16string& ArchivePath)
      : FArchivePath(ArchivePath), FArchiveName(ExtractFileName(ArchivePath)) {}

  bool IsArchive(const std::u16string& Path) const {
    if (ExtractFileName(Path) != FArchiveName) return false;  // spares a stat per file
    std::error_code Error;
    // Compares the files themselves, so "a.zip" and "./a.zip" match. Where the archive does not
    // exist yet, the result is false and, with Error passed, nothing is raised.
    return std::filesystem::equivalent(std::filesystem::path(Path), std::filesystem::path(FArchivePath), Error);
  }

private:
  std::u16string FArchivePath;
  std::u16string FArchiveName;
};

void PlanFolder(const std::u16string& Folder, const TArchiveFilter& Filter, bool Symlinks,
                std::vector<TPlannedEntry>& Plan) {
  const std::u16string Prefix = FolderPrefix(Folder);
  if (!Prefix.empty()) Plan.push_back({Folder, Prefix, true});
  // The length of Folder with its delimiter: for "src", "src/x" has 5 characters, so the start is
  // 4, and "src/a/b.c" leaves "a/b.c". Going through CombinePath suits the root as well, which
  // ends in its delimiter already.
  const size_t RelativeStart = CombinePath(Folder, u"x").size() - 1;
  for (const TDirEntry& Entry : ListDirectoryTree(Folder, Symlinks)) {
    // A link kept as a link is a plain entry even when it leads to a folder, so it gets no
    // trailing "/".
    const bool IsFolder = Entry.IsDirectory && !(Symlinks && Entry.IsLink);
    if (!IsFolder && Filter.IsArchive(Entry.Path)) continue;
    std::u16string Name = Prefix + EntryNameOf(Entry.Path.substr(RelativeStart));
    if (IsFolder) Name += u'/';
    Plan.push_back({Entry.Path, std::move(Name), IsFolder});
  }
}

void PlanFile(const std::u16string& File, const TArchiveFilter& Filter, std::vector<TPlannedEntry>& Plan) {
  if (Filter.IsArchive(File)) return;
  // A missing or unreadable file fails before any writing; other readers of it are no hindrance.
  TFileStream Probe(File, fmOpenRead | fmShareDenyWrite);
  Plan.push_back({File, ExtractFileName(File), false});
}

}  // namespace

std::vector<TPlannedEntry> PlanEntries(const std::vector<std::u16string>& Paths,
                                       const std::u16string& ArchivePath, bool Symlinks) {
  const TArchiveFilter Filter(ArchivePath);
  std::vector<TPlannedEntry> Plan;
  for (const std::u16string& Path : Paths) {
    const std::u16string Trimmed = WithoutTrailingDelims(Path);
    // Asked before the folder test, so that a link to a folder is stored and not walked. The path
    // is trimmed because a trailing delimiter can make the system follow the link.
    if (Symlinks && FileStatusOf(Trimmed, false).Kind == fkLink) {
      Plan.push_back({Trimmed, ExtractFileName(Trimmed), false});
    } else if (DirectoryExists(Trimmed)) {
      PlanFolder(Trimmed, Filter, Symlinks, Plan);
    } else {
      PlanFile(Path, Filter, Plan);
    }
  }
  return Plan;
}

}  // namespace corvane
