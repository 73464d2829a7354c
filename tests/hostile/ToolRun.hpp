// corvane-zip run in a folder, as the tests of the tool on hostile archives run it.
#pragma once

#include <filesystem>
#include <string>

namespace corvane::test {

struct TToolRun {
  int ExitCode;
  std::string Output;  // standard output and error
};

// The corvane-zip under test with Arguments (shell words), run in Folder.
TToolRun RunTool(const std::filesystem::path& Folder, const std::string& Arguments);

}  // namespace corvane::test
