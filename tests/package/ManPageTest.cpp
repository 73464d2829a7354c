// The manual pages render without a warning, and corvane-zip's names every command and option
// of the tool's tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/cli/CommandTable.hpp"
#include "tests/package/InstalledTree.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Process.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Pages() {
  if (CORVANE_WINDOW) return {"corvane-zip", "corvane"};
  return {"corvane-zip"};
}

// groff on the page as written, and man on the page as installed, the way lintian runs it.
std::vector<std::vector<std::string>> Renderings(const std::string& Page) {
  const std::string Written = (fs::path(CORVANE_STAGED_DIR) / (Page + ".1")).string();
  const std::string Installed = (InstalledPrefix() / "share/man/man1" / (Page + ".1.gz")).string();
  return {{"groff", "-man", "-Tutf8", "-ww", "-z", Written},
          {"man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", Installed}};
}

class ManPageRendering : public ::testing::TestWithParam<std::string> {};

TEST_P(ManPageRendering, RendersWithoutWarnings) {
  for (const std::vector<std::string>& Argv : Renderings(GetParam())) {
    const TProcessResult Result = RunProcess(Argv);
    EXPECT_EQ(Result.ExitCode, 0) << Describe(Result);
    EXPECT_EQ(Result.Err, "") << Describe(Result);
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, ManPageRendering, ::testing::ValuesIn(Pages()));

// The tags under Heading, up to the next heading, of the page rendered as text: the first word of
// each line indented as a tagged paragraph's tag is.
std::set<std::string> TagsUnder(const std::string& Text, const std::string& Heading) {
  const size_t TagIndent = 7;
  std::set<std::string> Words;
  bool Inside = false;
  for (const std::string& Line : Lines(Text)) {
    if (!Line.empty() && Line[0] != ' ') {
      Inside = Line == Heading;
    } else if (Inside) {
      const size_t Start = Line.find_first_not_of(' ');
      if (Start == TagIndent) Words.insert(Line.substr(Start, Line.find(' ', Start) - Start));
    }
  }
  return Words;
}

TEST(ManPageTest, ToolPageNamesEveryCommandAndOptionOfTheTables) {
  const TProcessResult Page = RunProcess({"groff", "-man", "-Tascii", "-P-cbou",
                                          (fs::path(CORVANE_STAGED_DIR) / "corvane-zip.1").string()});
  ASSERT_EQ(Page.ExitCode, 0) << Describe(Page);
  const std::set<std::string> Described = TagsUnder(Page.Out, "COMMANDS");
  for (const TCommandSpec& Command : CommandTable())
    EXPECT_TRUE(Described.contains(std::string(Command.Name))) << Command.Name;
  const std::set<std::string> Explained = TagsUnder(Page.Out, "OPTIONS");
  for (const TOptionSpec& Option : OptionTable())
    EXPECT_TRUE(Explained.contains(std::string(Option.Name))) << Option.Name;
}

}  // namespace
}  // namespace corvane::test
