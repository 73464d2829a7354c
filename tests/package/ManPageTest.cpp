// The manual pages render without a warning, and corvane-zip's names every command and option
// that `corvane-zip --help` lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/package/InstalledTree.hpp"
#include "tests/support/CorvaneZip.hpp"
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

// The help's commands: the first word of each line under "Commands:"; its options: each word
// starting with "-" at the start of a line under "Options:".
std::pair<std::set<std::string>, std::set<std::string>> HelpNames(const std::string& Help) {
  std::set<std::string> Commands, Options;
  std::set<std::string>* Current = nullptr;
  for (const std::string& Line : Lines(Help)) {
    if (Line == "Commands:") {
      Current = &Commands;
    } else if (Line == "Options:") {
      Current = &Options;
    } else if (!Line.starts_with("  ")) {
      Current = nullptr;
    } else if (Current && Line[2] != ' ') {
      const std::string Word = Line.substr(2, Line.find(' ', 2) - 2);
      if (Current == &Commands || Word.starts_with("-")) Current->insert(Word);
    }
  }
  return {Commands, Options};
}

TEST(ManPageTest, ToolPageNamesEveryCommandAndOptionOfItsHelp) {
  const TProcessResult Help = RunTool({"--help"});
  ASSERT_EQ(Help.ExitCode, 0) << Describe(Help);
  const auto [Commands, Options] = HelpNames(Help.Out);
  EXPECT_EQ(Commands, (std::set<std::string>{"list", "test", "extract", "create", "add"}));
  EXPECT_EQ(Options.size(), 11u) << Help.Out;

  const TProcessResult Page = RunProcess({"groff", "-man", "-Tascii", "-P-cbou",
                                          (fs::path(CORVANE_STAGED_DIR) / "corvane-zip.1").string()});
  ASSERT_EQ(Page.ExitCode, 0) << Describe(Page);
  const std::set<std::string> Described = TagsUnder(Page.Out, "COMMANDS");
  for (const std::string& Command : Commands) EXPECT_TRUE(Described.contains(Command)) << Command;
  const std::set<std::string> Explained = TagsUnder(Page.Out, "OPTIONS");
  for (const std::string& Option : Options) EXPECT_TRUE(Explained.contains(Option)) << Option;
}

}  // namespace
}  // namespace corvane::test
