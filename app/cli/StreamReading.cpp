#include "app/cli/StreamReading.hpp"

#include "app/cli/ArchiveReading.hpp"
#include "app/cli/Console.hpp"
#include "app/cli/EntrySelection.hpp"
#include "app/cli/Formatting.hpp"
#include "app/cli/PasswordSource.hpp"
#include "platform/ScratchFile.hpp"

namespace corvane {

namespace {

bool Chosen(const TZipHeader& Entry, const std::vector<std::u16string>& Names, const TCommandLine& Line) {
  return SelectEntries({Entry}, Names, Line.Excludes).Chosen.front();
}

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
  std::u16string LastFailed;
  while (Reader.Next()) {
    if (!Chosen(Reader.Entry(), Names, Line)) continue;
    ++Tally.Entries;
    try {
      Work(Reader);
    } catch (const Exception& Error) {
      LastFailed = Reader.Entry().FileName.Text();
      ReportEntryFailure(LastFailed, Error);
      ++Tally.Failed;
    }
  }
  Tally.Damaged = ReportStreamEnd(Reader, LastFailed);
  return Tally;
}

}  // namespace corvane
