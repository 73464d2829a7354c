#include "app/cli/EveryEntry.hpp"

#include "app/cli/ArchiveReading.hpp"
#include "app/cli/Console.hpp"
#include "app/cli/Formatting.hpp"
#include "app/cli/PasswordSource.hpp"
#include "app/cli/ProgressLine.hpp"

namespace corvane {

TEntryTally ForEveryEntry(const TCommandLine& Line,
                          const std::function<void(TZipFile& Zip, const TExtractOptions& Options)>& Work) {
  TProgressLine Progress;
  TReadingArchive Archive(Line.Archive);
  TZipFile Zip;
  Archive.Open(Zip);
  GiveReadingPassword(Line, Zip);
  Zip.SetOnProgress(Progress.Handler());
  TEntryTally Tally;
  Tally.Entries = Zip.FileCount();
  TExtractOptions Options;
  Options.Threads = Line.Threads;
  // Each line names the entry once: the engine's messages that name an entry end with its name.
  Options.OnFailure = [&](int Index, const std::exception& Error) {
    const std::string Name = Utf16ToUtf8(Zip.GetFileName(Index));
    const std::string Message = Error.what();
    Progress.Clear();
    WriteError(PrintableText(Utf8ToUtf16(Message.ends_with(Name) ? Message : Name + ": " + Message)));
    ++Tally.Failed;
  };
  Work(Zip, Options);
  Progress.Clear();
  Tally.Damaged = ReportDamage(Zip);
  Zip.Close();
  return Tally;
}

}  // namespace corvane
