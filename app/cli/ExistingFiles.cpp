/*
 * Builds the rule that says whether an entry may be written where something already stands.
 * ExistingFileRule settles from the command line and the terminal whether to replace, skip or ask;
 * the function it returns checks the entry's place on disk and puts the question through a
 * TQuestion shared by all its copies.
 */
#include "app/cli/ExistingFiles.hpp"

#include <memory>
#include <optional>

#include "app/cli/Formatting.hpp"
#include "archive/EntryInfo.hpp"
#include "platform/FileStatus.hpp"
#include "platform/Paths.hpp"
#include "platform/Terminal.hpp"

namespace corvane {

namespace {

// The answer for one file, and for all later ones once "all" or "none" was given.
class TQuestion {
public:
  // When no answer can be read the file is kept, and nothing is remembered for later files. Case
  // matters: "A" means all, but "a" is no answer and the question is put again.
  bool Replace(const std::u16string& Path) {
    if (FAll) return *FAll;
    for (;;) {
      std::string Answer;
      if (!AskLine("replace " + PrintableText(Path) + "? [y]es, [n]o, [A]ll, [N]one: ", Answer)) return false;
      if (Answer == "y" || Answer == "yes") return true;
      if (Answer == "n" || Answer == "no") return false;
      if (Answer == "A" || Answer == "all") return *(FAll = true);
      if (Answer == "N" || Answer == "none") return *(FAll = false);
    }
  }

private:
  std::optional<bool> FAll;
};

}  // namespace

std::function<bool(int Index)> ExistingFileRule(const TCommandLine& Line, const TZipFile& Zip,
                                                const std::u16string& Folder) {
  const bool Ask = Line.Existing == TCommandLine::exUnset && StandardInputIsTerminal();
  // An empty function means that everything is replaced, so the caller must test the result before
  // calling it.
  if (Line.Existing == TCommandLine::exReplace || (Line.Existing == TCommandLine::exUnset && !Ask)) return {};
  // Shared because std::function copies what it holds: an "all" given through one copy has to hold
  // for the others.
  auto Question = std::make_shared<TQuestion>();
  const std::shared_ptr<const std::vector<TZipHeader>> Entries = Zip.SharedFileInfos();
  // Captures by value, so the rule has its own Folder and keeps the entry list alive.
  return [=](int Index) {
    const TZipHeader& Entry = (*Entries)[static_cast<size_t>(Index)];
    const std::u16string Path = ExtractedPathOf(Entry, Folder);
    if (Path.empty()) return true;  // refused or nothing to write: the extraction says so
    const TFileKind Kind = FileStatusOf(Path, false).Kind;
    if (Kind == fkMissing || (Kind == fkFolder && Entry.FileName.Text().ends_with(u'/'))) return true;
    // With --skip-existing Ask is false, which gives no without a question.
    return Ask && Question->Replace(Path);
  };
}

}  // namespace corvane
