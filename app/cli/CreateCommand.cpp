#include "app/cli/Commands.hpp"
#include "app/cli/EntryPlan.hpp"
#include "app/cli/EntryWriter.hpp"
#include "app/cli/PasswordSource.hpp"
#include "app/cli/ProgressLine.hpp"
#include "archive/ZipFile.hpp"
#include "platform/ReplacingFile.hpp"

namespace corvane {

// The new archive replaces a file of its name only once it is complete.
TExitStatus CreateArchive(const TCommandLine& Line) {
  const std::vector<TPlannedEntry> Entries = PlanEntries(Line.Paths, Line.Archive, Line.Symlinks);
  TReplacingFile Target(Line.Archive);
  {
    TProgressLine Progress;
    TZipFile Zip;
    Zip.Open(Target.Stream(), zmWrite);
    GiveWritingPassword(Line, Zip);
    Zip.SetOnProgress(Progress.Handler());
    AddEntries(Zip, Entries, Line.Method, Line.Level, Line.Threads, Line.Symlinks);
    Zip.Close();
  }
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
