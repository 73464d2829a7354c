// corvane-zip killed (SIGKILL) at seeded moments while it creates, adds to or extracts an archive:
// after every kill the archive is the old one or the whole new one, for unzip and Python alike,
// and no extracted file holds half an entry.
// CORVANE_KILL_POINTS sets how many moments each case tries (a longer sweep).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/support/CorvaneZip.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

int KillPoints() {
  const char* Asked = std::getenv("CORVANE_KILL_POINTS");
  return Asked != nullptr ? std::atoi(Asked) : 25;
}

// Python's view of an archive: its names, one a line, once its every entry has been read and
// checked; empty when it cannot be opened or an entry is damaged.
std::string PythonNames(const std::filesystem::path& Archive) {
  const TProcessResult Result =
      RunProcess({"python3", "-c",
                  "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
                  "print('\\n'.join(sorted(z.namelist())))",
                  Archive.string()});
  return Result.ExitCode == 0 ? Result.Out : "";
}

struct TKillCase {
  const char* Name;
  const char* Command;  // add or create
  const char* Threads;  // null: one per core
};

class KillTest : public ::testing::TestWithParam<TKillCase> {
protected:
  TTempFolder Dir;
};

TEST_P(KillTest, LeavesTheOldArchiveOrTheWholeNewOne) {
  const TKillCase& Case = GetParam();
  WriteFile(Dir.Path("old.txt"), "the entry that must survive");
  WriteFileBytes(Dir.Path("big.bin"), MixedData(48 << 20, 11));
  ASSERT_EQ(RunTool({"create", Dir.Path("base.zip").string(), "old.txt"}, {Dir.Path(), {}}).ExitCode, 0);
  const std::string Old = PythonNames(Dir.Path("base.zip"));
  ASSERT_EQ(Old, "old.txt\n");

  // How long the whole command takes, to spread the kills over it.
  const auto Args = [&](const std::filesystem::path& Archive) {
    std::vector<std::string> Argv = {ToolPath(), Case.Command};
    if (Case.Threads != nullptr) Argv.insert(Argv.end(), {"--threads", Case.Threads});
    Argv.insert(Argv.end(), {Archive.string(), "big.bin"});
    return Argv;
  };
  WriteFile(Dir.Path("timed.zip"), ReadFile(Dir.Path("base.zip")));
  const auto Start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunProcess(Args(Dir.Path("timed.zip")), {Dir.Path(), {}}).ExitCode, 0);
  const double Whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  const std::string New = PythonNames(Dir.Path("timed.zip"));

  std::mt19937 Seeds(20261221);
  std::uniform_real_distribution<double> Moment(0.0, Whole * 1.1);
  for (int Point = 0; Point < KillPoints(); ++Point) {
    const double At = Moment(Seeds);
    SCOPED_TRACE("killed at " + std::to_string(At) + " s");
    WriteFile(Dir.Path("a.zip"), ReadFile(Dir.Path("base.zip")));
    std::vector<std::string> Killed = {"timeout", "-s", "KILL", std::to_string(At)};
    for (const std::string& Arg : Args(Dir.Path("a.zip"))) Killed.push_back(Arg);
    RunProcess(Killed, {Dir.Path(), {}});
    const std::string Now = PythonNames(Dir.Path("a.zip"));
    EXPECT_TRUE(Now == Old || Now == New) << Now;
    const TProcessResult Unzip = RunProcess({"unzip", "-tq", Dir.Path("a.zip").string()});
    EXPECT_EQ(Unzip.ExitCode, 0) << Describe(Unzip);
  }
}

// Extraction killed anywhere: every file in the folder is whole, the entry it holds or what stood
// there before; what a kill leaves of one being written is a temporary file, named as such.
// Threads for the extraction; null: one per core.
class KillExtract : public ::testing::TestWithParam<const char*> {
protected:
  TTempFolder Dir;
};

TEST_P(KillExtract, LeavesNoHalfFile) {
  const TBytes Big = MixedData(48 << 20, 12);
  WriteFileBytes(Dir.Path("big.bin"), Big);
  WriteFile(Dir.Path("small.txt"), "small");
  ASSERT_EQ(RunTool({"create", Dir.Path("a.zip").string(), "small.txt", "big.bin"}, {Dir.Path(), {}}).ExitCode,
            0);
  std::vector<std::string> Args = {ToolPath(), "extract"};
  if (GetParam() != nullptr) Args.insert(Args.end(), {"--threads", GetParam()});
  Args.insert(Args.end(), {Dir.Path("a.zip").string(), Dir.Path("out").string()});
  const auto Start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunProcess(Args).ExitCode, 0);
  const double Whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();

  std::mt19937 Seeds(20261222);
  std::uniform_real_distribution<double> Moment(0.0, Whole * 1.1);
  for (int Point = 0; Point < KillPoints(); ++Point) {
    const double At = Moment(Seeds);
    SCOPED_TRACE("killed at " + std::to_string(At) + " s");
    std::filesystem::remove_all(Dir.Path("out"));
    MakeFolder(Dir.Path("out"));
    WriteFile(Dir.Path("out/big.bin"), "what stood there before");
    std::vector<std::string> Killed = {"timeout", "-s", "KILL", std::to_string(At)};
    Killed.insert(Killed.end(), Args.begin(), Args.end());
    RunProcess(Killed);
    for (const auto& Item : std::filesystem::directory_iterator(Dir.Path("out"))) {
      const std::string Name = Item.path().filename().string();
      if (Name.starts_with(".corvane-")) continue;  // what the kill left of a file being written
      if (Name == "small.txt") {
        EXPECT_EQ(ReadFile(Item.path()), "small");
      } else {
        ASSERT_EQ(Name, "big.bin");
        const TBytes Now = ReadFileBytes(Item.path());
        EXPECT_TRUE(Now == Big || Now == BytesOf("what stood there before"))
            << "big.bin of " << Now.size() << " bytes";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, KillTest,
    ::testing::Values(TKillCase{"AddOnOneThread", "add", "1"}, TKillCase{"AddOnEveryCore", "add", nullptr},
                      TKillCase{"CreateOnOneThread", "create", "1"},
                      TKillCase{"CreateOnEveryCore", "create", nullptr}),
    [](const auto& Info) { return std::string(Info.param.Name); });
INSTANTIATE_TEST_SUITE_P(Threads, KillExtract, ::testing::Values("1", nullptr), [](const auto& Info) {
  return std::string(Info.param ? "OneThread" : "EveryCore");
});

}  // namespace
}  // namespace corvane::test
