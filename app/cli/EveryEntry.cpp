/*
 * Runs one piece of work over the chosen entries of an archive and tallies how it went.
 * ForEveryEntry settles the choice before the password, so names that match nothing raise their
 * error first. The filter and failure handler it puts in the options refer to its own locals, so
 * Work must be done with them when it returns.
 */
#include "app/cli/EveryEntry.hpp"

#include <algorithm>

#include "app/cli/ArchiveReading.hpp"
#include "app/cli/Console.hpp"
#include "app/cli/EntrySelection.hpp"
#include "app/cli/Formatting.hpp"
#include "app/cli/PasswordSource.hpp"
#include "app/cli/ProgressLine.hpp"

namespace corvane {

// Each line names the entry once: the engine's messages that name an entry end with its name.
void ReportEntryFailure(const std::u16string& Entry, const std::exception& Error) {
  const std::string Name = Utf16ToUtf8(Entry);
  const std::string Message = Error.what();
  // The suffix is compared on unescaped text and the escaping comes last; an escaped name might no
  // longer match the message's end.
  WriteError(PrintableText(Utf8ToUtf16(Message.ends_with(Name) ? Message : Name + ": " + Message)));
}

TEntryTally ForEveryEntry(const TCommandLine& Line, const std::vector<std::u16string>& Names,
                          const std::function<void(TZipFile& Zip, TExtractOptions& Options)>& Work) {
  TProgressLine Progress;
  TReadingArchive Archive(Line.Archive);
  TZipFile Zip;
  Archive.Open(Zip);
  const std::vector<bool> Chosen = ChooseEntries(Zip, Names, Line);
  GiveReadingPassword(Line, Zip);
  Zip.SetOnProgress(Progress.Handler());
  TEntryTally Tally;
  Tally.Entries = static_cast<int>(std::count(Chosen.begin(), Chosen.end(), true));
  TExtractOptions Options;
  Options.Threads = Line.Threads;
  Options.Filter = [&Chosen](int Index) { return Chosen[static_cast<size_t>(Index)]; };
  Options.OnFailure = [&](int Index, const std::exception& Error) {
    // The progress line goes first, so that the message does not run into it.
    Progress.Clear();
    ReportEntryFailure(Zip.GetFileName(Index), Error);
    ++Tally.Failed;
  };
  Work(Zip, Options);
  Progress.Clear();
  Tally.Damaged = ReportDamage(Zip);
  Zip.Close();
  return Tally;
}

}  // namespace corvane
