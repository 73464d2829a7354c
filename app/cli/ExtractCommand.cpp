#include "app/cli/Commands.hpp"
#include "app/cli/ProgressLine.hpp"
#include "archive/ZipFile.hpp"

namespace corvane {

TExitStatus ExtractArchive(const TCommandLine& Line) {
  TProgressLine Progress;
  TZipFile Zip;
  Zip.Open(Line.Archive, zmRead);
  Zip.SetOnProgress(Progress.Handler());
  Zip.ExtractAll(Line.Paths.empty() ? std::u16string() : Line.Paths.front());
  Zip.Close();
  return esSuccess;
}

}  // namespace corvane
