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

void WriteArchive(const TCommandLine& Line, const std::vector<TPlannedEntry>& Entries, TStream& Target,
                  const TZipOpenOptions& Options) {
  TProgressLine Progress;
  TZipFile Zip;
  Zip.Open(Target, zmWrite, Options);
  GiveWritingPassword(Line, Zip);
  Zip.SetOnProgress(Progress.Handler());
  AddEntries(Zip, Entries, Line);
  Zip.Close();
}

}  // namespace

// The new archive replaces a file of its name only once it is complete. For "-" it goes to
// standard output as it is made, in one pass: a failed create leaves what it wrote, without a
// directory, and fails.
TExitStatus CreateArchive(const TCommandLine& Line) {
  const std::vector<TPlannedEntry> Entries = PlanOf(Line);
  if (Line.Archive == StandardInputName) {
    WriteArchive(Line, Entries, *StandardOutputStream(), {.WriteForward = true});
    return esSuccess;
  }
  TReplacingFile Target(Line.Archive);
  WriteArchive(Line, Entries, Target.Stream(), {});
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
