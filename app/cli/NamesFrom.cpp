/*
 * Appends the names read from a file to the operands, reading the whole file before splitting it.
 */
#include "app/cli/NamesFrom.hpp"

#include <algorithm>
#include <memory>

#include "app/cli/InputFile.hpp"
#include "platform/Paths.hpp"

namespace corvane {

std::vector<std::u16string> PathsToAdd(const TCommandLine& Line) {
  std::vector<std::u16string> Paths = Line.Paths;
  if (Line.NamesFrom.empty()) return Paths;
  const std::string All = ReadAll(*OpenInputFile(Line.NamesFrom));
  const char End = Line.NulSeparated ? '\0' : '\n';
  for (size_t Start = 0; Start < All.size();) {
    // Without a last line end find gives npos, which becomes the size, so the final name is still
    // taken and the loop ends.
    const size_t Stop = std::min(All.find(End, Start), All.size());
    std::string Name = All.substr(Start, Stop - Start);
    if (!Line.NulSeparated && Name.ends_with('\r')) Name.pop_back();
    if (!Name.empty()) Paths.push_back(FromNativePath(Name));
    Start = Stop + 1;
  }
  return Paths;
}

}  // namespace corvane
