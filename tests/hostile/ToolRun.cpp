/*
 * Runs the tool through one command line that first enters the folder, so relative paths in the
 * arguments resolve there.
 */
#include "tests/hostile/ToolRun.hpp"

#include "tests/entries/EntryTestSupport.hpp"

namespace corvane::test {

TToolRun RunTool(const std::filesystem::path& Folder, const std::string& Arguments) {
  TToolRun Run;
  Run.ExitCode = RunCommand("cd " + Quoted(Folder) + " && " + Quoted(CORVANE_ZIP_PATH) + " " + Arguments, &Run.Output);
  return Run;
}

}  // namespace corvane::test
