// corvane-zip runs side by side on one archive: readers never refuse each other, a reader during
// an add reads the archive as it was, and two adds never lose an entry.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "tests/support/CorvaneZip.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

// Nothing synchronises the processes, so each round is one more chance for them to overlap in
// another way. The line count expected after the add rounds depends on this number too.
constexpr int Rounds = 20;

class ConcurrencyTest : public testing::Test {
protected:
  TTempFolder Dir;

  void SetUp() override {
    for (int I = 0; I < 40; ++I) WriteFileBytes(Dir.Path("tree/f" + std::to_string(I)), MixedData(100000, I + 1));
    ASSERT_EQ(Run({"create", "a.zip", "tree"}).ExitCode, 0);
  }

  TProcessResult Run(const std::vector<std::string>& Args) { return RunTool(Args, {Dir.Path(), ""}); }
  // std::launch::async gives each run its own thread; a deferred run would not start before get(),
  // and the commands would follow one another. The lambda copies Args because the parameter may be
  // gone when the thread reads it.
  std::future<TProcessResult> Start(std::vector<std::string> Args) {
    return std::async(std::launch::async, [this, Args] { return Run(Args); });
  }
};

TEST_F(ConcurrencyTest, ReadersNeverRefuseEachOther) {
  for (int Round = 0; Round < Rounds; ++Round) {
    std::vector<std::future<TProcessResult>> Runs;
    Runs.push_back(Start({"list", "a.zip"}));
    Runs.push_back(Start({"list", "--tsv", "a.zip"}));
    Runs.push_back(Start({"test", "a.zip"}));
    // All three are started before the first wait, which lets them overlap.
    for (std::future<TProcessResult>& Run : Runs) {
      const TProcessResult Result = Run.get();
      EXPECT_EQ(Result.ExitCode, 0) << Describe(Result);
      EXPECT_EQ(Result.Err, "");
    }
  }
}

// Each list sees the archive before the add or after it, whole either way.
TEST_F(ConcurrencyTest, ListsDuringAnAddReadTheArchiveAsItWas) {
  for (int Round = 0; Round < Rounds; ++Round) {
    const std::string Name = "new" + std::to_string(Round);
    WriteFileBytes(Dir.Path(Name), MixedData(200000, 100 + Round));
    // Not waited for yet, so each test below may open the archive before, during or after the add.
    std::future<TProcessResult> Add = Start({"add", "a.zip", Name});
    std::vector<std::future<TProcessResult>> Lists;
    for (int I = 0; I < 3; ++I) Lists.push_back(Start({"test", "a.zip"}));
    for (std::future<TProcessResult>& List : Lists) {
      const TProcessResult Result = List.get();
      EXPECT_EQ(Result.ExitCode, 0) << Describe(Result);
      EXPECT_EQ(Result.Err, "");
    }
    EXPECT_EQ(Add.get().ExitCode, 0);
  }
  // Each round adds one new name, so 41 + 20 = 61 lines. The 41 are the fixture's 40 files and one
  // line more.
  EXPECT_EQ(Lines(Run({"list", "--tsv", "a.zip"}).Out).size(), 41u + Rounds);
}

TEST_F(ConcurrencyTest, TwoAddsAtOnceLoseNoEntry) {
  for (int Round = 0; Round < Rounds; ++Round) {
    const std::string One = "one" + std::to_string(Round);
    const std::string Two = "two" + std::to_string(Round);
    WriteFile(Dir.Path(One), One);
    WriteFile(Dir.Path(Two), Two);
    std::future<TProcessResult> First = Start({"add", "a.zip", One});
    std::future<TProcessResult> Second = Start({"add", "a.zip", Two});
    // Both adds have ended before the listing is taken, so it shows what the two left together.
    const TProcessResult Results[] = {First.get(), Second.get()};
    const std::string Listing = Run({"list", "--tsv", "a.zip"}).Out;
    for (const TProcessResult& Result : Results) {
      const std::string& File = Result.Argv.back();
      // An add may be refused, but only with the message below; one that reports success must have
      // its entry listed.
      if (Result.ExitCode == 0) {
        // The newline and the tab pin the whole name, so "one1" is not found in the line of
        // "one10".
        EXPECT_NE(Listing.find("\n" + File + "\t"), std::string::npos) << File << " was lost";
      } else {
        EXPECT_EQ(Result.Err, "corvane-zip: Cannot open file \"a.zip\". The file is in use by another process\n");
      }
    }
  }
}

}  // namespace
}  // namespace corvane::test
