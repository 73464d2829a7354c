#include <memory>

#include "app/cli/ArchiveReading.hpp"
#include "app/cli/Commands.hpp"
#include "app/cli/Console.hpp"
#include "app/cli/EntrySelection.hpp"
#include "app/cli/EveryEntry.hpp"
#include "app/cli/PasswordSource.hpp"
#include "app/cli/StreamReading.hpp"

namespace corvane {

namespace {

constexpr int32_t PrintBufferSize = 256 * 1024;

// The entry's bytes as they are read; the stream checks them at their end, after they were
// written, as a pipe can take nothing back.
void PrintData(TStream& Stream) {
  std::string Buffer(PrintBufferSize, '\0');
  for (int32_t Got = 0; (Got = Stream.Read(Buffer.data(), PrintBufferSize)) > 0;)
    WriteOut(std::string_view(Buffer).substr(0, static_cast<size_t>(Got)));
}

void PrintEntry(TZipFile& Zip, int Index) {
  std::unique_ptr<TStream> Stream;
  TZipHeader LocalHeader;
  Zip.Read(Index, Stream, LocalHeader);
  PrintData(*Stream);
}

}  // namespace

// Folders hold no bytes; every other entry chosen is printed in entry order, and one that fails
// is named on standard error while the others go on.
TExitStatus PrintEntries(const TCommandLine& Line) {
  if (Line.Archive == StandardInputName) {
    const TEntryTally Tally = ForEveryStreamedEntry(Line, Line.Paths, [](TZipForwardReader& Reader) {
      if (!Reader.Entry().FileName.Text().ends_with(u'/')) PrintData(Reader.Data());
    });
    return Tally.Failed > 0 || Tally.Damaged ? esFailure : esSuccess;
  }
  TReadingArchive Archive(Line.Archive);
  TZipFile Zip;
  Archive.Open(Zip);
  const std::vector<bool> Chosen = ChooseEntries(Zip, Line.Paths, Line);
  GiveReadingPassword(Line, Zip);
  bool Failed = false;
  for (int Index = 0; Index < Zip.FileCount(); ++Index) {
    if (!Chosen[static_cast<size_t>(Index)] || Zip.GetFileName(Index).ends_with(u'/')) continue;
    try {
      PrintEntry(Zip, Index);
    } catch (const Exception& Error) {
      ReportEntryFailure(Zip.GetFileName(Index), Error);
      Failed = true;
    }
  }
  Failed = ReportDamage(Zip) || Failed;
  Zip.Close();
  return Failed ? esFailure : esSuccess;
}

}  // namespace corvane
