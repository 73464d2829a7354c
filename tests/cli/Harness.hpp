// What the tests of the command-line tool and the interop tests share: a scratch folder, running
// a program, and files and trees on disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempDir {
public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::string& Path() const { return FPath; }
  std::string operator/(const std::string& Name) const { return FPath + "/" + Name; }

private:
  std::string FPath;
};

struct TProcessResult {
  int ExitCode = -1;  // 128 + the signal's number when a signal ended the program
  std::string Out;
  std::string Err;
};

struct TProcessOptions {
  std::string WorkingDir;  // empty: the test's own
  std::string StdinFile;   // empty: /dev/null
};

// Runs Argv[0] (looked up in PATH) with LC_ALL=C.UTF-8; 127 when it cannot be started.
TProcessResult RunProcess(const std::vector<std::string>& Argv, const TProcessOptions& Options = {});
// Argv[0]'s path with the version under test of corvane-zip.
TProcessResult RunTool(const std::vector<std::string>& Args, const TProcessOptions& Options = {});
// The command, its exit status and its output, for a failure message.
std::string Describe(const std::vector<std::string>& Argv, const TProcessResult& Result);

std::string ReadFile(const std::string& Path);
void WriteFile(const std::string& Path, const std::string& Content);  // creates the folders above
void MakeFolder(const std::string& Path);
bool Exists(const std::string& Path);

// Every file and folder below Root, relative, "/"-separated, sorted; folders end in "/".
std::vector<std::string> TreeListing(const std::string& Root);
// Empty when the two trees hold the same folders and files with the same bytes, else the first
// difference.
std::string TreeDifference(const std::string& Expected, const std::string& Actual);

// Deterministic mixed content of Size bytes: text, incompressible noise, runs and zeros.
std::string MixedData(size_t Size, uint32_t Seed);
uint32_t Crc32Of(const std::string& Data);
// Text's lines, without their line ends.
std::vector<std::string> Lines(const std::string& Text);

}  // namespace corvane::test
