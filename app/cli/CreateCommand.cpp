#include "app/cli/ArchiveChange.hpp"
#include "app/cli/Commands.hpp"
#include "archive/EntryPlan.hpp"
#include "app/cli/EntryWriter.hpp"
#include "app/cli/NamesFrom.hpp"
#include "app/cli/PasswordSource.hpp"
#include "app/cli/ProgressLine.hpp"
#include "archive/ZipFile.hpp"
#include "platform/ReplacingFile.hpp"
#include "platform/ScratchFile.hpp"

namespace corvane {

namespace {

std::vector<TPlannedEntry> PlanOf(const TCommandLine& Line) {
  return PlanEntries(PathsToAdd(Line), Line.Archive, {Line.Symlinks, Line.JunkPaths});
}

void WriteArchive(const TCommandLine& Line, const std::vector<TPlannedEntry>& Entries, TStream& Target) {
  TProgressLine Progress;
  TZipFile Zip;
  Zip.Open(Target, zmWrite);
  GiveWritingPassword(Line, Zip);
  Zip.SetOnProgress(Progress.Handler());
  AddEntries(Zip, Entries, Line);
  Zip.Close();
}

}  // namespace

// The new archive replaces a file of its name only once it is complete. For "-" it is made in a
// file of the program's own and then goes to standard output whole, from start to end: a failed
// create writes nothing there.
TExitStatus CreateArchive(const TCommandLine& Line) {
  const std::vector<TPlannedEntry> Entries = PlanOf(Line);
  if (Line.Archive == StandardInputName) {
    const std::unique_ptr<TFileStream> Scratch = CreateScratchFile();
    WriteArchive(Line, Entries, *Scratch);
    Scratch->SetPosition(0);
    StandardOutputStream()->CopyFrom(*Scratch, Scratch->Size());
    return esSuccess;
  }
  TReplacingFile Target(Line.Archive);
  WriteArchive(Line, Entries, Target.Stream());
  Target.CommitSynced();
  return esSuccess;
}

// A failed add leaves the archive as it was, the entries it would replace included.
TExitStatus AddToArchive(const TCommandLine& Line) {
  const std::vector<TPlannedEntry> Planned = PlanOf(Line);
  ChangeArchive(Line, [&](TZipFile& Zip) {
    const std::vector<TPlannedEntry> Entries = Line.Update || Line.Freshen ? NewerOnly(Zip, Planned, Line) : Planned;
    if (Entries.empty()) return false;
    GiveWritingPassword(Line, Zip);
    AddEntries(Zip, Entries, Line);
    return true;
  });
  return esSuccess;
}

}  // namespace corvane
