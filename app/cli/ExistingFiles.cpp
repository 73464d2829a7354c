#include "app/cli/ExistingFiles.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <system_error>

#include "app/cli/Formatting.hpp"
#include "archive/EntryInfo.hpp"
#include "platform/FileStatus.hpp"
#include "platform/Paths.hpp"
#include "platform/ReplacingFile.hpp"

namespace corvane {

namespace {

bool Stands(const std::u16string& Path) { return FileStatusOf(Path, false).Kind != fkMissing; }

// A folder of a temporary name beside Path, removed with what is left in it: the entry is
// extracted into it and then moved to Path, so that what stands at Path is replaced only by a
// whole file, and a kill leaves nothing that a folder walk takes for the user's own.
class TScratchFolder {
public:
  explicit TScratchFolder(const std::u16string& Path)
      : FPath(CombinePath(ExtractFilePath(Path), NewTemporaryFileName())) {
    ForceDirectories(FPath);
  }
  ~TScratchFolder() {
    std::error_code Ignored;
    std::filesystem::remove_all(ToNativePath(FPath), Ignored);
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  const std::u16string& Path() const { return FPath; }

private:
  std::u16string FPath;
};

void ExtractTo(TZipFile& Zip, int Index, const std::u16string& Path) {
  const TScratchFolder Scratch(Path);
  Zip.Extract(Index, Scratch.Path(), false);
  const std::u16string Name = Zip.GetFileName(Index);
  const std::u16string Written = CombinePath(Scratch.Path(), Name.substr(Name.find_last_of(u'/') + 1));
  std::error_code Error;
  std::filesystem::rename(ToNativePath(Written), ToNativePath(Path), Error);
  if (Error) throw EInOutError("Cannot write " + Utf16ToUtf8(Path) + ": " + Error.message());
}

// The rule for each entry, the user's answers kept; Ask is empty where there is no one to ask.
class TExistingFiles {
public:
  TExistingFiles(const TCommandLine& Line, const TZipFile& Zip, const std::u16string& Folder, TAsk Ask);

  // Whether the entry at Index is written at its own place. Asked before any entry is begun, in
  // entry order, as ExtractAll's filter is.
  bool AtItsPlace(int Index);
  // Writes the entries given new names there, in entry order, each under a temporary name first
  // as every extracted file is; each that fails goes to OnFailure, and the others go on.
  void ExtractRenamed(TZipFile& Zip, const std::function<void(int Index, const std::exception& Error)>& OnFailure);

private:
  // What the user says of Path: write it (at the path returned) or leave it (none).
  std::optional<std::u16string> Decide(const std::u16string& Path, bool MayRename);
  // The answer to the question about Path; empty once the terminal ended.
  std::string Answer(const std::u16string& Path, bool MayRename);

  TCommandLine::TExisting FRule;
  std::shared_ptr<const std::vector<TZipHeader>> FEntries;
  std::u16string FFolder;
  TAsk FAsk;
  std::optional<bool> FAll;  // once "all" or "none" was given
  std::map<int, std::u16string> FRenamed;
};

}  // namespace

TExistingFiles::TExistingFiles(const TCommandLine& Line, const TZipFile& Zip, const std::u16string& Folder,
                               TAsk Ask)
    : FRule(Line.Existing), FEntries(Zip.SharedFileInfos()), FFolder(Folder), FAsk(std::move(Ask)) {}

bool TExistingFiles::AtItsPlace(int Index) {
  if (FRule == TCommandLine::exReplace || (FRule == TCommandLine::exUnset && !FAsk)) return true;
  const TZipHeader& Entry = (*FEntries)[static_cast<size_t>(Index)];
  const std::u16string Path = ExtractedPathOf(Entry, FFolder);
  if (Path.empty()) return true;  // refused or nothing to write: the extraction says so
  const TFileKind Kind = FileStatusOf(Path, false).Kind;
  const bool IsFolder = Entry.FileName.Text().ends_with(u'/');
  if (Kind == fkMissing || (Kind == fkFolder && IsFolder)) return true;
  if (FRule == TCommandLine::exKeep) return false;
  const std::optional<std::u16string> Target = Decide(Path, !IsFolder);
  if (Target && *Target != Path) FRenamed.emplace(Index, *Target);
  return Target == Path;
}

std::optional<std::u16string> TExistingFiles::Decide(const std::u16string& Path, bool MayRename) {
  for (;;) {
    if (FAll) return *FAll ? std::optional(Path) : std::nullopt;
    const std::string Said = Answer(Path, MayRename);
    if (Said == "A" || Said == "all") {
      FAll = true;
    } else if (Said == "N" || Said == "none") {
      FAll = false;
    } else if (Said == "y" || Said == "yes") {
      return Path;
    } else if (Said.empty() || Said == "n" || Said == "no") {
      return std::nullopt;
    } else if (MayRename && (Said == "r" || Said == "rename")) {
      std::string NewName;
      do {
        if (!FAsk("new name: ", NewName)) return std::nullopt;
      } while (NewName.empty());
      const std::u16string NewPath = FromNativePath(NewName);
      return Stands(NewPath) ? Decide(NewPath, MayRename) : NewPath;
    }
  }
}

std::string TExistingFiles::Answer(const std::u16string& Path, bool MayRename) {
  std::string Said;
  const std::string Prompt = "replace " + PrintableText(Path) + "? [y]es, [n]o, [A]ll, [N]one" +
                             (MayRename ? ", [r]ename: " : ": ");
  do {
    if (!FAsk(Prompt, Said)) return "";
  } while (Said.empty());
  return Said;
}

void TExistingFiles::ExtractRenamed(TZipFile& Zip,
                                    const std::function<void(int Index, const std::exception& Error)>& OnFailure) {
  for (const auto& [Index, Path] : FRenamed) {
    try {
      ExtractTo(Zip, Index, Path);
    } catch (const Exception& Error) {
      OnFailure(Index, Error);
    }
  }
}

void ExtractMindingExisting(TZipFile& Zip, const std::u16string& Folder, TExtractOptions& Options,
                            const TCommandLine& Line, TAsk Ask) {
  TExistingFiles Existing(Line, Zip, Folder, std::move(Ask));
  Options.Filter = [Chosen = Options.Filter, &Existing](int Index) {
    return (!Chosen || Chosen(Index)) && Existing.AtItsPlace(Index);
  };
  Zip.ExtractAll(Folder, Options);
  Existing.ExtractRenamed(Zip, Options.OnFailure);
}

}  // namespace corvane
