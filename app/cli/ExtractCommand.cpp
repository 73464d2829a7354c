#include "app/cli/Commands.hpp"
#include "archive/ZipFile.hpp"

namespace corvane {

TExitStatus ExtractArchive(const TCommandLine& Line) {
  TZipFile Zip;
  Zip.Open(Line.Archive, zmRead);
  Zip.ExtractAll(Line.Paths.empty() ? std::u16string() : Line.Paths.front());
  Zip.Close();
  return esSuccess;
}

}  // namespace corvane
