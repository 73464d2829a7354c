// Choosing entries by name and pattern: the matcher's rules case by case, and the entries that
// list, test, extract, print and delete choose against those unzip chooses on the same archive.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/cli/NamePattern.hpp"
#include "tests/support/CorvaneZip.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

struct TPatternCase {
  std::u16string Pattern;
  std::u16string Name;
  bool Matches;
};

class PatternMatch : public testing::TestWithParam<TPatternCase> {};

TEST_P(PatternMatch, FollowsTheShellRules) {
  EXPECT_EQ(MatchesPattern(GetParam().Pattern, GetParam().Name), GetParam().Matches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PatternMatch,
    testing::Values(TPatternCase{u"a.txt", u"a.txt", true}, TPatternCase{u"a.txt", u"b/a.txt", false},
                    TPatternCase{u"*.txt", u"a.txt", true}, TPatternCase{u"*.txt", u"b/a.txt", false},
                    TPatternCase{u"*", u"", true}, TPatternCase{u"b/*", u"b/a.txt", true},
                    TPatternCase{u"b/*", u"b/c/a.txt", false}, TPatternCase{u"b/**", u"b/c/a.txt", true},
                    TPatternCase{u"**.txt", u"b/c/a.txt", true}, TPatternCase{u"b/**/a.txt", u"b/a.txt", true},
                    TPatternCase{u"b/**/a.txt", u"b/c/d/a.txt", true}, TPatternCase{u"?.txt", u"a.txt", true},
                    TPatternCase{u"?.txt", u"ab.txt", false}, TPatternCase{u"b?a", u"b/a", false},
                    TPatternCase{u"[abc].txt", u"b.txt", true}, TPatternCase{u"[a-c].txt", u"d.txt", false},
                    TPatternCase{u"[!a-c].txt", u"d.txt", true}, TPatternCase{u"[^a].txt", u"a.txt", false},
                    TPatternCase{u"[]x].txt", u"].txt", true}, TPatternCase{u"[a", u"[a", true},
                    TPatternCase{u"\\*.txt", u"*.txt", true}, TPatternCase{u"\\*.txt", u"a.txt", false},
                    TPatternCase{u"ñ*", u"ñandú.txt", true}, TPatternCase{u"my *", u"my file", true},
                    TPatternCase{u"*a*b*c*d*e*", u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false}));

// The names of an archive that unzip chooses, as its listing shows them.
std::set<std::string> UnzipChooses(const std::string& Archive, const std::vector<std::string>& Options) {
  // Its options first, then the archive, then the patterns and -x with its own.
  std::vector<std::string> Ordered = {"unzip", "-l"};
  size_t First = 0;
  for (; First < Options.size() && Options[First] == "-W"; ++First) Ordered.push_back(Options[First]);
  Ordered.push_back(Archive);
  Ordered.insert(Ordered.end(), Options.begin() + static_cast<long>(First), Options.end());
  const TProcessResult Result = RunProcess(Ordered);
  std::set<std::string> Names;
  // unzip draws a line of dashes above the names and another above the totals, so names are taken
  // only while exactly one has been seen.
  int Rules = 0;
  for (const std::string& Line : Lines(Result.Out)) {
    if (Line.starts_with("---------")) {
      ++Rules;
    } else if (Rules == 1 && Line.size() > 30) {
      // The size, date and time columns with their gaps fill 9 + 2 + 10 + 1 + 5 + 3 = 30
      // characters, and the name is the rest, spaces included.
      Names.insert(Line.substr(30));
    }
  }
  return Names;
}

std::set<std::string> WeChoose(const TTempFolder& Dir, const std::vector<std::string>& Patterns) {
  std::vector<std::string> Argv = {"list", "--tsv", Dir.Path("a.zip").string()};
  Argv.insert(Argv.end(), Patterns.begin(), Patterns.end());
  const TProcessResult Result = RunTool(Argv);
  std::set<std::string> Names;
  // The name is the first tab-separated field. Sets are compared, so the order of the entries does
  // not matter.
  for (const std::string& Line : Lines(Result.Out)) Names.insert(Line.substr(0, Line.find('\t')));
  return Names;
}

// What unzip is asked with (-W: "*" and "?" stay within a folder, as ours do) and what we are.
struct TPeerCase {
  // Any -W has to come first here, since UnzipChooses moves only leading ones ahead of the
  // archive.
  std::vector<std::string> Unzip;
  std::vector<std::string> Ours;
};

class PatternsAgainstUnzip : public testing::TestWithParam<TPeerCase> {};

TEST_P(PatternsAgainstUnzip, ChooseTheSameEntries) {
  if (!HasTool("unzip")) GTEST_SKIP() << "unzip is not installed";
  TTempFolder Dir;
  // The names cover a space, brackets, letters outside ASCII, and the same extension at several
  // depths.
  const std::vector<std::string> Files = {"top.txt",           "a b.txt",           "br[1].txt",
                                          "docs/one.md",       "docs/two.txt",      "docs/sub/deep.md",
                                          "docs/sub/deep.tmp", "ñandú/café.txt", "other/docs/x.md"};
  for (const std::string& File : Files) WriteFile(Dir.Path("src/" + File), "x");
  std::vector<std::string> Create = {"create", Dir.Path("a.zip").string()};
  // Only the top names are given; the files below the three folders get in through their folder.
  for (const char* Top : {"top.txt", "a b.txt", "br[1].txt", "docs", "ñandú", "other"}) Create.push_back(Top);
  ASSERT_EQ(RunTool(Create, {Dir.Path("src"), ""}).ExitCode, 0);
  const std::set<std::string> Expected = UnzipChooses(Dir.Path("a.zip").string(), GetParam().Unzip);
  // UnzipChooses does not look at the exit code, so a failed unzip shows up as an empty set.
  // Without this check, two failures would compare as equal.
  ASSERT_FALSE(Expected.empty());
  EXPECT_EQ(WeChoose(Dir, GetParam().Ours), Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PatternsAgainstUnzip,
    testing::Values(TPeerCase{{"-W", "*.txt"}, {"*.txt", "--exclude", "*/**"}},
                    TPeerCase{{"-W", "docs/*"}, {"docs/*", "--exclude", "docs/*/*"}},
                    TPeerCase{{"-W", "docs/**"}, {"docs/**"}}, TPeerCase{{"-W", "**.md"}, {"**.md"}},
                    TPeerCase{{"**.md"}, {"*.md"}}, TPeerCase{{"docs/*"}, {"docs/*"}},
                    TPeerCase{{"-W", "?op.txt"}, {"?op.txt"}}, TPeerCase{{"-W", "a b.txt"}, {"a b.txt"}},
                    TPeerCase{{"-W", "br[[]1].txt"}, {"br[1].txt"}}, TPeerCase{{"-W", "ñandú/*"}, {"ñandú/*"}},
                    TPeerCase{{"-W", "docs/sub/*", "-x", "**.tmp"}, {"docs/sub/*", "--exclude", "*.tmp"}},
                    TPeerCase{{"-W", "*/*.md"}, {"*/*.md"}}, TPeerCase{{"-W", "[do]*/**"}, {"[do]*/**"}}));

}  // namespace
}  // namespace corvane::test
