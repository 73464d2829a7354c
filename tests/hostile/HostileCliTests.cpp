// Every hostile archive through corvane-zip test and extract: one line on standard error (or,
// read from its local headers, a first line that says so), exit status 1, and nothing outside
// the target folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/ZipFile.hpp"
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

// Whether the engine reads the archive from its local headers, for want of a directory.
bool ReadFromLocalHeaders(const TBytes& Bytes) {
  TMemoryStream Stream(Bytes);
  TZipFile Zip;
  try {
    Zip.Open(Stream, zmRead, {.FromLocalHeaders = true});
  } catch (const Exception&) {
    return false;
  }
  return Zip.Recovery().FromLocalHeaders;
}

// Refused for its directory, an archive with local headers is read from them: test and extract
// say so first, go on, and fail; still nothing is written outside the target folder.
void ExpectReadFromLocalHeaders(const THostileArchive& Case, const TTempFolder& Temp) {
  const std::string Notice = Reported("no readable central directory (" + Case.Open.Message +
                                      "); the entries are read from their local headers");
  for (const std::vector<std::string>& Command :
       {std::vector<std::string>{"test", "hostile.zip"}, std::vector<std::string>{"extract", "hostile.zip", "a/b/target"}}) {
    const TProcessResult Result = RunTool(Command, {Temp.Path(), ""});
    EXPECT_EQ(Result.ExitCode, 1) << Describe(Result);
    EXPECT_TRUE(Result.Err.starts_with(Notice)) << Describe(Result);
  }
  for (const std::string& File : FilesBelow(Temp.Path()))
    EXPECT_TRUE(File == "hostile.zip" || File.starts_with("a/b/target/")) << File;
}

TEST_P(HostileArchiveTool, ReportsOneLineAndWritesNothingOutside) {
  const THostileArchive& Case = GetParam();
  const TBytes Bytes = Case.Make();
  WriteFileBytes(Temp.Path("hostile.zip"), Bytes);
  if (Case.Open.Class != nullptr && ReadFromLocalHeaders(Bytes)) {
    ExpectReadFromLocalHeaders(Case, Temp);
    return;
  }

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
