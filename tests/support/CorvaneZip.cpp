/*
 * Runs the tool as a process of its own, with its path placed before the caller's arguments.
 */
#include "tests/support/CorvaneZip.hpp"

namespace corvane::test {

std::string ToolPath() { return CORVANE_ZIP_PATH; }

TProcessResult RunTool(const std::vector<std::string>& Args, const TProcessOptions& Options) {
  std::vector<std::string> Argv{ToolPath()};
  Argv.insert(Argv.end(), Args.begin(), Args.end());
  return RunProcess(Argv, Options);
}

}  // namespace corvane::test
