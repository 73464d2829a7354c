#include "app/cli/Commands.hpp"
#include "app/cli/EveryEntry.hpp"

namespace corvane {

TExitStatus ExtractArchive(const TCommandLine& Line) {
  const std::u16string Folder = Line.Paths.empty() ? std::u16string() : Line.Paths.front();
  const TEntryTally Tally = ForEveryEntry(Line, [&](TZipFile& Zip, const TExtractOptions& Options) {
    Zip.ExtractAll(Folder, Options);
  });
  return Tally.Failed > 0 || Tally.Damaged ? esFailure : esSuccess;
}

}  // namespace corvane
