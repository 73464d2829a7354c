#include "app/cli/Commands.hpp"
#include "app/cli/EntryPlan.hpp"
#include "app/cli/EntryWriter.hpp"
#include "app/cli/PasswordSource.hpp"
#include "app/cli/ProgressLine.hpp"
#include "archive/ZipFile.hpp"
#include "platform/ReplacingFile.hpp"
#include "platform/ScratchFile.hpp"

namespace corvane {

namespace {

void WriteArchive(const TCommandLine& Line, const std::vector<TPlannedEntry>& Entries, TStream& Target) {
  TProgressLine Progress;
  TZipFile Zip;
  Zip.Open(Target, zmWrite);
  GiveWritingPassword(Line, Zip);
  Zip.SetOnProgress(Progress.Handler());
  AddEntries(Zip, Entries, Line.Method, Line.Level, Line.Threads, Line.Symlinks);
  Zip.Close();
}

}  // namespace

// The new archive replaces a file of its name only once it is complete. For "-" it is made in a
// file of the program's own and then goes to standard output whole, from start to end: a failed
// create writes nothing there.
TExitStatus CreateArchive(const TCommandLine& Line) {
  const std::vector<TPlannedEntry> Entries = PlanEntries(Line.Paths, Line.Archive, Line.Symlinks);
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

// A failed add leaves the archive as it was: the engine changes an archive opened by name
// atomically.
TExitStatus AddToArchive(const TCommandLine& Line) {
  const std::vector<TPlannedEntry> Entries = PlanEntries(Line.Paths, Line.Archive, Line.Symlinks);
  TProgressLine Progress;
  TZipFile Zip;
  Zip.Open(Line.Archive, zmReadWrite);
  GiveWritingPassword(Line, Zip);
  Zip.SetOnProgress(Progress.Handler());
  try {
    AddEntries(Zip, Entries, Line.Method, Line.Level, Line.Threads, Line.Symlinks);
  } catch (...) {
    Zip.Discard();
    throw;
  }
  Zip.Close();
  return esSuccess;
}

}  // namespace corvane
