/*
 * Reads an archive from standard input in a single pass, handing each chosen entry to the caller's
 * work and counting entries and failures in a tally. The selection object carries the names still
 * unmatched from one entry to the next. Both those names and the state of the directory are
 * settled only when the reader runs out of entries, so their reports come after the loop.
 */
#include "app/cli/StreamReading.hpp"

#include <algorithm>

#include "app/cli/ArchiveReading.hpp"
#include "app/cli/Console.hpp"
#include "app/cli/EntrySelection.hpp"
#include "app/cli/Formatting.hpp"
#include "app/cli/PasswordSource.hpp"
#include "platform/ScratchFile.hpp"

namespace corvane {

namespace {

// The names that choose no entry, known once the entries end.
class TStreamSelection {
public:
  TStreamSelection(const std::vector<std::u16string>& Names, const TCommandLine& Line)
      : FNames(Names), FLine(Line), FUnmatched(Names) {}

  bool Chooses(const TZipHeader& Entry) {
    const TSelection Selection = SelectEntries({Entry}, FNames, FLine.Excludes);
    // A name stays only while no entry so far has matched it: given a and b, an entry that only a
    // matches comes back with b unmatched, so a is erased and b kept.
    std::erase_if(FUnmatched, [&](const std::u16string& Name) {
      return std::find(Selection.Unmatched.begin(), Selection.Unmatched.end(), Name) == Selection.Unmatched.end();
    });
    return Selection.Chosen.front();
  }
  void Report() const { ReportUnmatched(FUnmatched, FNames); }

private:
  // Held by reference, as is the line below, so both must outlive this object; FUnmatched is a
  // copy because it shrinks.
  const std::vector<std::u16string>& FNames;
  const TCommandLine& FLine;
  std::vector<std::u16string> FUnmatched;
};

// What the walk left out or found otherwise in the directory; whether there was any.
bool ReportStreamEnd(const TZipForwardReader& Reader, const std::u16string& LastFailed) {
  const TZipRecovery& Found = Reader.Recovery();
  for (const std::string& Difference : Reader.DirectoryDifferences()) {
    WriteError("warning: " + PrintableText(Utf8ToUtf16(Difference)));
  }
  ReportStop(Found, LastFailed);
  if (!Reader.DirectoryFound()) {
    WriteError("no central directory after the entries; they were read from their local headers");
  }
  return !Reader.DirectoryFound() || !Found.StopFault.empty() || !Reader.DirectoryDifferences().empty();
}

}  // namespace

TEntryTally ForEveryStreamedEntry(const TCommandLine& Line, const std::vector<std::u16string>& Names,
                                  const std::function<void(TZipForwardReader& Reader)>& Work) {
  const std::unique_ptr<TStream> Input = StandardInputStream();
  TZipFile Zip;
  GiveReadingPassword(Line, Zip);
  TZipForwardReader Reader(*Input, Zip);
  TEntryTally Tally;
  TStreamSelection Selection(Names, Line);
  std::u16string LastFailed;
  while (Reader.Next()) {
    if (!Selection.Chooses(Reader.Entry())) continue;
    ++Tally.Entries;
    try {
      Work(Reader);
    } catch (const Exception& Error) {
      // Stays empty if no entry fails; ReportStop gets it once the entries end.
      LastFailed = Reader.Entry().FileName.Text();
      ReportEntryFailure(LastFailed, Error);
      ++Tally.Failed;
    }
  }
  Tally.Damaged = ReportStreamEnd(Reader, LastFailed);
  Selection.Report();
  return Tally;
}

}  // namespace corvane
