/*
 * Tests the chosen entries, streamed or from a file, and turns the tally into a closing line and
 * an exit status.
 */
#include "app/cli/Commands.hpp"
#include "app/cli/Console.hpp"
#include "app/cli/EveryEntry.hpp"
#include "app/cli/Formatting.hpp"
#include "app/cli/StreamReading.hpp"

namespace corvane {

TExitStatus TestArchive(const TCommandLine& Line) {
  const TEntryTally Tally =
      Line.Archive == StandardInputName
          ? ForEveryStreamedEntry(Line, Line.Paths, [](TZipForwardReader& Reader) { Reader.Test(); })
          : ForEveryEntry(Line, Line.Paths, [](TZipFile& Zip, TExtractOptions& Options) { Zip.TestAll(Options); });
  // Checked before Failed, since damage fails the command even when each entry passed; 5 entries
  // with 1 failed give 4 whole.
  if (Tally.Damaged) {
    WriteOut(CountEntries(Tally.Entries - Tally.Failed) + " whole, read from their local headers\n");
    return esFailure;
  }
  if (Tally.Failed > 0) return esFailure;
  WriteOut("No errors in " + CountEntries(Tally.Entries) + "\n");
  return esSuccess;
}

}  // namespace corvane
