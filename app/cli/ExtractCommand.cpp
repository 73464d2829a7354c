/*
 * Extracts an archive from a file or from standard input, the first path being the target folder
 * and the rest the names to choose. Both ways tally their entries, and a single failed entry or a
 * damaged archive makes the exit status a failure.
 */
#include "app/cli/Commands.hpp"
#include "app/cli/EveryEntry.hpp"
#include "app/cli/ExistingFiles.hpp"
#include "app/cli/StreamReading.hpp"
#include "archive/EntryInfo.hpp"
#include "platform/FileStatus.hpp"
#include "platform/Terminal.hpp"

namespace corvane {

TExitStatus ExtractArchive(const TCommandLine& Line) {
  const std::u16string Folder = Line.Paths.empty() ? std::u16string() : Line.Paths.front();
  const std::vector<std::u16string> Names(Line.Paths.begin() + (Line.Paths.empty() ? 0 : 1), Line.Paths.end());
  if (Line.Archive == StandardInputName) {
    // Nobody can be asked with standard input the archive: what stands is replaced, unless
    // --skip-existing keeps it.
    const TEntryTally Tally = ForEveryStreamedEntry(Line, Names, [&](TZipForwardReader& Reader) {
      const TZipHeader& Entry = Reader.Entry();
      const std::u16string Path = ExtractedPathOf(Entry, Folder);
      // An empty path and a folder entry never count as standing, so they reach Extract even with
      // --skip-existing.
      const bool Stands = !Path.empty() && !Entry.FileName.Text().ends_with(u'/') &&
                          FileStatusOf(Path, false).Kind != fkMissing;
      if (Line.Existing != TCommandLine::exKeep || !Stands) Reader.Extract(Folder);
    });
    return Tally.Failed > 0 || Tally.Damaged ? esFailure : esSuccess;
  }
  const TEntryTally Tally = ForEveryEntry(Line, Names, [&](TZipFile& Zip, TExtractOptions& Options) {
    // An empty TAsk means no one can be asked, and existing files are then replaced unless
    // --skip-existing is given.
    ExtractMindingExisting(Zip, Folder, Options, Line, StandardInputIsTerminal() ? TAsk(AskLine) : TAsk());
  });
  return Tally.Failed > 0 || Tally.Damaged ? esFailure : esSuccess;
}

}  // namespace corvane
