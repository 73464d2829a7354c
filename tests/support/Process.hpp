// Running a program as a test runs the peer tools and corvane-zip: argument by argument, no shell.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace corvane::test {

struct TProcessResult {
  std::vector<std::string> Argv;  // what was run
  int ExitCode = -1;              // 128 + the signal's number when a signal ended the program
  std::string Out;
  std::string Err;
};

struct TProcessOptions {
  std::filesystem::path WorkingDir;  // empty: the test's own
  std::filesystem::path StdinFile;   // empty: /dev/null
};

// Runs Argv[0] (looked up in PATH) with LC_ALL=C.UTF-8; 127 when it cannot be started.
TProcessResult RunProcess(const std::vector<std::string>& Argv, const TProcessOptions& Options = {});
// The command, its exit status and its output, for a failure message.
std::string Describe(const TProcessResult& Result);
// Whether a program of that name is on the PATH.
bool HasTool(const std::string& Name);

}  // namespace corvane::test
