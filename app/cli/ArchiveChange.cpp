/*
 * Opens the archive for reading and writing, hands it to the caller's function and ends with Close
 * or Discard, whichever way that function leaves.
 */
#include "app/cli/ArchiveChange.hpp"

#include "app/cli/ProgressLine.hpp"

namespace corvane {

void ChangeArchive(const TCommandLine& Line, const std::function<bool(TZipFile& Zip)>& Change) {
  TProgressLine Progress;
  TZipFile Zip;
  Zip.Open(Line.Archive, zmReadWrite);
  Zip.SetOnProgress(Progress.Handler());
  bool Changed = false;
  try {
    Changed = Change(Zip);
  } catch (...) {
    Zip.Discard();
    throw;
  }
  if (Changed) {
    Zip.Close();
  } else {
    Zip.Discard();
  }
}

}  // namespace corvane
