// The question extract asks about a file already at an entry's place, answered through its seam:
// yes, no, all, none and rename, as unzip asks; a renamed entry is written whole at its new name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cli/CommandLine.hpp"
#include "app/cli/ExistingFiles.hpp"
#include "archive/ZipFile.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

struct TQuestionCase {
  const char* Title;
  // Answers in turn; "<new>" stands for the path of new.txt in the scratch folder, "<b>" for out/b.txt.
  std::vector<std::string> Answers;
  std::vector<std::string> Asked;  // the questions: "a" about out/a.txt and so on, or "new name"
  std::string A, B, C, New;        // what out/a.txt, b.txt, c.txt and new.txt hold after; "-": nothing
};

class ExistingFilesQuestion : public ::testing::TestWithParam<TQuestionCase> {
protected:
  TTempFolder Dir;

  std::string Path(const std::string& Name) { return Dir.Path(Name).string(); }
  std::string Content(const std::string& Name) { return fs::exists(Dir.Path(Name)) ? ReadFile(Dir.Path(Name)) : "-"; }
};

TEST_P(ExistingFilesQuestion, DoesWhatTheAnswersSay) {
  const TQuestionCase& Case = GetParam();
  {
    TZipFile Zip;
    Zip.Open(Dir("a.zip"), zmWrite);
    for (const char* Name : {"a.txt", "b.txt", "c.txt"}) Zip.Add(BytesOf(std::string("archived ") + Name), Utf8ToUtf16(Name));
    Zip.Close();
  }
  for (const char* Name : {"a.txt", "b.txt", "c.txt"}) WriteFile(Dir.Path(std::string("out/") + Name), "mine");

  const auto Expand = [&](const std::string& Word) {
    if (Word == "<new>") return Path("new.txt");
    return Word == "<b>" ? Path("out/b.txt") : Word;
  };
  std::vector<std::string> Asked;
  size_t Next = 0;
  const TAsk Ask = [&](const std::string& Prompt, std::string& Answer) {
    Asked.push_back(Prompt);
    if (Next == Case.Answers.size()) return false;
    Answer = Expand(Case.Answers[Next++]);
    return true;
  };
  std::vector<std::string> Failures;
  TExtractOptions Options;
  Options.OnFailure = [&](int, const std::exception& Error) { Failures.push_back(Error.what()); };
  TZipFile Zip;
  Zip.Open(Dir("a.zip"), zmRead);
  ExtractMindingExisting(Zip, Dir("out"), Options, TCommandLine(), Ask);
  Zip.Close();

  std::vector<std::string> Expected;
  for (const std::string& Prompt : Case.Asked) {
    Expected.push_back(Prompt == "new name"
                           ? "new name: "
                           : "replace " + Path("out/" + Prompt + ".txt") + "? [y]es, [n]o, [A]ll, [N]one, [r]ename: ");
  }
  EXPECT_EQ(Asked, Expected);
  EXPECT_EQ(Failures, std::vector<std::string>{});
  EXPECT_EQ(Content("out/a.txt"), Case.A);
  EXPECT_EQ(Content("out/b.txt"), Case.B);
  EXPECT_EQ(Content("out/c.txt"), Case.C);
  EXPECT_EQ(Content("new.txt"), Case.New);
  for (const auto& Item : fs::directory_iterator(Dir.Path()))
    EXPECT_FALSE(Item.path().filename().string().starts_with(".corvane-")) << Item.path();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ExistingFilesQuestion,
    ::testing::Values(
        TQuestionCase{"YesNoRename", {"y", "n", "r", "<new>"}, {"a", "b", "c", "new name"},
                      "archived a.txt", "mine", "mine", "archived c.txt"},
        TQuestionCase{"AllAtOnce", {"A"}, {"a"}, "archived a.txt", "archived b.txt", "archived c.txt", "-"},
        TQuestionCase{"NoneAtOnce", {"N"}, {"a"}, "mine", "mine", "mine", "-"},
        TQuestionCase{"WordsAndEmptyLines", {"", "maybe", "yes", "no", "all"}, {"a", "a", "a", "b", "c"},
                      "archived a.txt", "mine", "archived c.txt", "-"},
        // A new name that stands is asked about in turn.
        TQuestionCase{"RenameOntoAFileThatStands", {"rename", "", "<b>", "y", "n", "none"},
                      {"a", "new name", "new name", "b", "b", "c"}, "mine", "archived a.txt", "mine", "-"},
        TQuestionCase{"TheTerminalEnds", {"y"}, {"a", "b", "c"}, "archived a.txt", "mine", "mine", "-"}),
    [](const auto& Info) { return std::string(Info.param.Title); });

}  // namespace
}  // namespace corvane::test
