// The bash completion as installed, sourced by bash and asked as bash asks it: it offers every
// command and each command's options as the tool's tables give them, and for the operands the
// archive's entries, folders, archives or files.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/cli/CommandTable.hpp"
#include "archive/Methods.hpp"
#include "tests/package/InstalledTree.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

using TWords = std::set<std::string>;

// Asking for the path already triggers the install, because InstalledPrefix runs it on first use.
std::string Script() { return (InstalledPrefix() / "share/bash-completion/completions/corvane-zip").string(); }
std::string Tool() { return (InstalledPrefix() / "bin/corvane-zip").string(); }

class Completion : public ::testing::Test {
protected:
  // GoogleTest builds a new fixture for each test, so files one test writes here never turn up
  // among the names offered in another.
  TTempFolder Dir;

  // COMPREPLY for the words typed, the last one the word at the cursor, run in Dir.
  TWords Complete(const std::vector<std::string>& Words) {
    // After the command string, bash takes the next argument as $0, here the script, and the rest
    // as "$@", the typed words. COMP_WORDS counts from 0, so the last word is at $# - 1: for
    // "corvane-zip" "de", $# is 2 and COMP_CWORD is 1.
    std::vector<std::string> Argv = {"bash", "-c",
                                     "source \"$0\" && COMP_WORDS=(\"$@\") && COMP_CWORD=$(($# - 1)) && _corvane_zip "
                                     "&& printf '%s\\n' \"${COMPREPLY[@]}\"",
                                     Script()};
    Argv.insert(Argv.end(), Words.begin(), Words.end());
    const TProcessResult Result = RunProcess(Argv, {Dir.Path(), {}});
    EXPECT_EQ(Result.ExitCode, 0) << Describe(Result);
    // Whatever a completion writes to standard error would land in the middle of the user's
    // prompt, so silence is part of the contract.
    EXPECT_EQ(Result.Err, "") << Describe(Result);
    // A set compares without regard to order, and it also hides a name offered twice.
    TWords Offered;
    // With an empty COMPREPLY printf still prints one bare newline; skipping empty lines turns
    // that into an empty set.
    for (const std::string& Line : Lines(Result.Out))
      if (!Line.empty()) Offered.insert(Line);
    return Offered;
  }
};

TEST_F(Completion, BashReadsTheScriptAndItCompletesTheTool) {
  const TProcessResult Syntax = RunProcess({"bash", "-n", Script()});
  EXPECT_EQ(Syntax.ExitCode, 0) << Describe(Syntax);
  // The expected line ties the command to _corvane_zip, the function that Complete calls by name;
  // renaming it in the script means changing both.
  const TProcessResult Registered = RunProcess({"bash", "-c", "source \"$0\" && complete -p corvane-zip", Script()});
  EXPECT_EQ(Registered.Out, "complete -F _corvane_zip corvane-zip\n") << Describe(Registered);
}

TEST_F(Completion, OffersEveryCommandOfTheTable) {
  TWords Commands;
  for (const TCommandRow& Command : CommandTable()) Commands.insert(std::string(Command.Name));
  EXPECT_EQ(Complete({"corvane-zip", ""}), Commands);
  EXPECT_EQ(Complete({"corvane-zip", "de"}), TWords{"delete"});
  // The 2 is the value of --threads and not a command, so the next word is still completed as one.
  EXPECT_EQ(Complete({"corvane-zip", "--threads", "2", "pr"}), TWords{"print"});
}

TEST_F(Completion, OffersEachCommandItsOwnOptions) {
  TWords Everywhere;
  for (const TOptionRow& Option : OptionTable())
    if (Option.Everywhere) Everywhere.insert(std::string(Option.Name));
  for (const TCommandRow& Command : CommandTable()) {
    SCOPED_TRACE(Command.Name);
    TWords Options = Everywhere;
    Options.insert(Command.Options.begin(), Command.Options.end());
    EXPECT_EQ(Complete({"corvane-zip", std::string(Command.Name), "a.zip", "-"}), Options);
  }
  // With no command typed yet, only the options that hold everywhere can be offered.
  EXPECT_EQ(Complete({"corvane-zip", "-"}), Everywhere);
}

TEST_F(Completion, OffersWhatEachOperandAndValueNames) {
  WriteFile(Dir.Path("docs/read me.txt"), "read me");
  WriteFile(Dir.Path("data.bin"), "data");
  // Run inside Dir so that the entries get relative names such as docs/read me.txt, which the
  // cases below expect.
  ASSERT_EQ(RunProcess({Tool(), "create", "a.zip", "docs", "data.bin"}, {Dir.Path(), {}}).ExitCode, 0);
  // Empty and in capitals: it is offered as an archive for its extension in either case, not for
  // its content.
  WriteFile(Dir.Path("B.ZIP"), "");
  WriteFile(Dir.Path("notes.txt"), "");

  EXPECT_EQ(Complete({"corvane-zip", "list", ""}), (TWords{"a.zip", "B.ZIP", "docs"}));
  // Cases that expect entry names give the tool by its full path. The entry with a space must come
  // back as one word, not two.
  EXPECT_EQ(Complete({Tool(), "print", "a.zip", "d"}), (TWords{"data.bin", "docs/", "docs/read me.txt"}));
  EXPECT_EQ(Complete({Tool(), "delete", "a.zip", "data.bin", "docs/r"}), TWords{"docs/read me.txt"});
  EXPECT_EQ(Complete({"corvane-zip", "extract", "a.zip", ""}), TWords{"docs"});
  // The folder out is taken and --overwrite is no operand, so the word at the cursor names an
  // entry again.
  EXPECT_EQ(Complete({Tool(), "extract", "a.zip", "out", "--overwrite", "da"}), TWords{"data.bin"});
  EXPECT_EQ(Complete({"corvane-zip", "add", "a.zip", "n"}), TWords{"notes.txt"});
  EXPECT_EQ(Complete({"corvane-zip", "repair", "a.zip", ""}), (TWords{"a.zip", "B.ZIP", "docs"}));
  EXPECT_EQ(Complete({"corvane-zip", "add", "--names-from", "no"}), TWords{"notes.txt"});
  TWords Methods;
  for (const TNamedMethod& Method : NamedMethods()) Methods.insert(std::string(Method.Name));
  EXPECT_EQ(Complete({"corvane-zip", "create", "--method", ""}), Methods);
  EXPECT_EQ(Complete({"corvane-zip", "create", "--level", ""}), TWords{});
}

}  // namespace
}  // namespace corvane::test
