#include "app/cli/ArchiveChange.hpp"
#include "app/cli/Commands.hpp"
#include "app/cli/EntrySelection.hpp"

namespace corvane {

// Names that choose nothing leave the archive as it was.
TExitStatus DeleteEntries(const TCommandLine& Line) {
  ChangeArchive(Line, [&](TZipFile& Zip) {
    const std::vector<bool> Chosen = ChooseEntries(Zip, Line.Paths, Line);
    std::vector<int> Indices;
    for (size_t I = 0; I < Chosen.size(); ++I) {
      if (Chosen[I]) Indices.push_back(static_cast<int>(I));
    }
    if (Indices.empty()) return false;
    Zip.Delete(Indices);
    return true;
  });
  return esSuccess;
}

}  // namespace corvane
