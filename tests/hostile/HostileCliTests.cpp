// Every hostile archive through corvane-zip test and extract: one line on standard error, exit
// status 1, and nothing outside the target folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/hostile/HostileArchives.hpp"
#include "tests/support/CorvaneZip.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

// What a failing command writes: its one line, backslashes doubled as the tool prints them, or
// nothing on success.
std::string Reported(const std::string& Message) {
  if (Message.empty()) return "";
  std::string Line = "corvane-zip: ";
  for (const char C : Message) Line += C == '\\' ? std::string("\\\\") : std::string(1, C);
  return Line + "\n";
}

class HostileArchiveTool : public ::testing::TestWithParam<THostileArchive> {
protected:
  TTempFolder Temp;
};

TEST_P(HostileArchiveTool, ReportsOneLineAndWritesNothingOutside) {
  const THostileArchive& Case = GetParam();
  WriteFileBytes(Temp.Path("hostile.zip"), Case.Make());

  const TProcessResult Test = RunTool({"test", "hostile.zip"}, {Temp.Path(), ""});
  EXPECT_EQ(Test.ExitCode, Case.TestLine.empty() ? 0 : 1) << Describe(Test);
  if (!Case.TestLine.empty()) {
    EXPECT_EQ(Test.Out + Test.Err, Reported(Case.TestLine));
  }

  // Each table row fails at one entry at most, the one that its test line names.
  const std::string FailingEntry = Case.TestLine.substr(0, Case.TestLine.find(": "));
  const std::string Failure =
      Case.Open.Class != nullptr ? Case.Open.Message : Named(FailingEntry, Case.Extract.Message);
  const TProcessResult Extract = RunTool({"extract", "hostile.zip", "a/b/target"}, {Temp.Path(), ""});
  EXPECT_EQ(Extract.ExitCode, Failure.empty() ? 0 : 1) << Describe(Extract);
  EXPECT_EQ(Extract.Out + Extract.Err, Reported(Failure));

  std::vector<std::string> Expected = {"hostile.zip"};
  for (const std::string& File : Case.Extracted) Expected.push_back("a/b/target/" + File);
  std::sort(Expected.begin(), Expected.end());
  EXPECT_EQ(FilesBelow(Temp.Path()), Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileArchiveTool, ::testing::ValuesIn(HostileArchives()), [](const auto& Info) {
  std::string Name;
  for (const char C : Info.param.Name) Name += std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
  return Name;
});

}  // namespace
}  // namespace corvane::test
