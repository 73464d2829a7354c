// corvane-zip killed (SIGKILL) at seeded moments while it creates an archive, adds to one (new
// entries or replacing ones), deletes from one or extracts one: after every kill the archive is
// the old one or the whole new one, byte for byte, for unzip and Python alike, and no extracted
// file holds half an entry.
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
  std::vector<std::string> Base;     // the files of the archive before the command
  std::vector<std::string> Command;  // corvane-zip's arguments, "ARCHIVE" standing for the archive
};

class KillTest : public ::testing::TestWithParam<TKillCase> {
protected:
  TTempFolder Dir;
};

// The archive after a kill is the old one or the new one byte for byte, and Python reads one of
// their entry sets; big.bin is changed once the old archive holds it, so a replacing add has
// something to replace.
TEST_P(KillTest, LeavesTheOldArchiveOrTheWholeNewOne) {
  const TKillCase& Case = GetParam();
  WriteFile(Dir.Path("old.txt"), "the entry that must survive");
  WriteFileBytes(Dir.Path("big.bin"), MixedData(48 << 20, 10));
  std::vector<std::string> Create = {"create", Dir.Path("base.zip").string()};
  Create.insert(Create.end(), Case.Base.begin(), Case.Base.end());
  ASSERT_EQ(RunTool(Create, {Dir.Path(), {}}).ExitCode, 0);
  WriteFileBytes(Dir.Path("big.bin"), MixedData(48 << 20, 11));
  const std::string OldBytes = ReadFile(Dir.Path("base.zip"));
  const std::string Old = PythonNames(Dir.Path("base.zip"));
  ASSERT_NE(Old, "");

  // How long the whole command takes, to spread the kills over it.
  const auto Args = [&](const std::filesystem::path& Archive) {
    std::vector<std::string> Argv = {ToolPath()};
    for (const std::string& Arg : Case.Command) Argv.push_back(Arg == "ARCHIVE" ? Archive.string() : Arg);
    return Argv;
  };
  WriteFile(Dir.Path("timed.zip"), OldBytes);
  const auto Start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunProcess(Args(Dir.Path("timed.zip")), {Dir.Path(), {}}).ExitCode, 0);
  const double Whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  const std::string NewBytes = ReadFile(Dir.Path("timed.zip"));
  const std::string New = PythonNames(Dir.Path("timed.zip"));
  ASSERT_NE(New, "");
  ASSERT_FALSE(NewBytes == OldBytes);

  std::mt19937 Seeds(20261221);
  std::uniform_real_distribution<double> Moment(0.0, Whole * 1.1);
  for (int Point = 0; Point < KillPoints(); ++Point) {
    const double At = Moment(Seeds);
    SCOPED_TRACE("killed at " + std::to_string(At) + " s");
    WriteFile(Dir.Path("a.zip"), OldBytes);
    std::vector<std::string> Killed = {"timeout", "-s", "KILL", std::to_string(At)};
    for (const std::string& Arg : Args(Dir.Path("a.zip"))) Killed.push_back(Arg);
    RunProcess(Killed, {Dir.Path(), {}});
    const std::string Now = ReadFile(Dir.Path("a.zip"));
    EXPECT_TRUE(Now == OldBytes || Now == NewBytes) << Now.size() << " bytes";
    const std::string Names = PythonNames(Dir.Path("a.zip"));
    EXPECT_TRUE(Names == Old || Names == New) << Names;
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
    ::testing::Values(
        TKillCase{"AddOnOneThread", {"old.txt"}, {"add", "--threads", "1", "ARCHIVE", "big.bin"}},
        TKillCase{"AddOnEveryCore", {"old.txt"}, {"add", "ARCHIVE", "big.bin"}},
        TKillCase{"CreateOnOneThread", {"old.txt"}, {"create", "--threads", "1", "ARCHIVE", "big.bin"}},
        TKillCase{"CreateOnEveryCore", {"old.txt"}, {"create", "ARCHIVE", "big.bin"}},
        // The old big.bin goes and the new one comes in the same change.
        TKillCase{"ReplacingAddOnOneThread", {"big.bin", "old.txt"}, {"add", "--threads", "1", "ARCHIVE", "big.bin"}},
        TKillCase{"ReplacingAddOnEveryCore", {"big.bin", "old.txt"}, {"add", "ARCHIVE", "big.bin"}},
        // The first entry goes: everything after it moves.
        TKillCase{"Delete", {"old.txt", "big.bin"}, {"delete", "ARCHIVE", "old.txt"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });
INSTANTIATE_TEST_SUITE_P(Threads, KillExtract, ::testing::Values("1", nullptr), [](const auto& Info) {
  return std::string(Info.param ? "OneThread" : "EveryCore");
});

}  // namespace
}  // namespace corvane::test
