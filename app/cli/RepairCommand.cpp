#include "app/cli/ArchiveReading.hpp"
#include "app/cli/Commands.hpp"
#include "app/cli/Console.hpp"
#include "app/cli/Formatting.hpp"
#include "archive/ZipFile.hpp"
#include "platform/ReplacingFile.hpp"

namespace corvane {

// The archive's bytes go into OUT as they are, and the engine, opening them from their local
// headers for writing, ends them after the last whole entry with a directory of the whole ones.
// OUT replaces a file of its name only once it is complete.
TExitStatus RepairArchive(const TCommandLine& Line) {
  const std::u16string& Out = Line.Paths.front();
  TReadingArchive Archive(Line.Archive);
  TZipFile Zip;
  Archive.Open(Zip);
  ReportDamage(Zip);
  Zip.Close();
  TReplacingFile Target(Out);
  TStream& Source = Archive.Stream();
  Source.SetPosition(0);
  Target.Stream().CopyFrom(Source, Source.Size());
  Target.Stream().SetPosition(0);
  Zip.Open(Target.Stream(), zmReadWrite, {.FromLocalHeaders = true});
  const int Count = Zip.FileCount();
  Zip.Close();
  Target.CommitSynced();
  WriteOut(CountEntries(Count) + " written to " + PrintableText(Out) + "\n");
  return esSuccess;
}

}  // namespace corvane
