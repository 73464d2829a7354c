// The manual pages render without a warning, and corvane-zip's names every command and option
// of the tool's tables, and every method and its levels as the engine gives them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/cli/CommandTable.hpp"
#include "archive/Methods.hpp"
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
  for (const TCommandRow& Command : CommandTable())
    EXPECT_TRUE(Described.contains(std::string(Command.Name))) << Command.Name;
  const std::set<std::string> Explained = TagsUnder(Page.Out, "OPTIONS");
  for (const TOptionRow& Option : OptionTable())
    EXPECT_TRUE(Explained.contains(std::string(Option.Name))) << Option.Name;
}

// The text of the tagged paragraph whose tag begins with Tag, on one line: the page is rendered
// unhyphenated and wide enough for every paragraph.
std::string ParagraphOf(const std::string& Text, const std::string& Tag) {
  const std::string TagLine = std::string(7, ' ') + Tag;
  std::string Paragraph;
  bool Inside = false;
  for (const std::string& Line : Lines(Text)) {
    if (Line.rfind(TagLine, 0) == 0) {
      Inside = true;
    } else if (Inside) {
      if (Line.empty()) break;
      Paragraph += (Paragraph.empty() ? "" : " ") + Line.substr(Line.find_first_not_of(' '));
    }
  }
  return Paragraph;
}

TEST(ManPageTest, ToolPageNamesEveryMethodWithItsLevels) {
  const TProcessResult Page = RunProcess({"groff", "-man", "-Tascii", "-P-cbou", "-rLL=300n", "-rHY=0",
                                          (fs::path(CORVANE_STAGED_DIR) / "corvane-zip.1").string()});
  ASSERT_EQ(Page.ExitCode, 0) << Describe(Page);
  const std::string Methods = ParagraphOf(Page.Out, "--method ");
  const std::string Levels = ParagraphOf(Page.Out, "--level ");
  for (const TNamedMethod& Method : NamedMethods()) {
    const std::string Name(Method.Name);
    EXPECT_NE(Methods.find(" " + Name), std::string::npos) << Name << " in: " << Methods;
    if (!Method.Levels) continue;
    const std::string Range = std::to_string(Method.Levels->Min) + " to " + std::to_string(Method.Levels->Max) +
                              " for " + Name + " (default " + std::to_string(Method.Levels->Default);
    EXPECT_NE(Levels.find(Range), std::string::npos) << Range << " in: " << Levels;
  }
}

}  // namespace
}  // namespace corvane::test
