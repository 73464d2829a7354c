// A file written in a folder stands at its name only once placed, whatever stood there before.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/SafePath.hpp"
#include "platform/Text.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

// Checks files that are written first and appear at their name only when Place is called. Each
// test opens a TSafeFolder on a temporary folder, creates a pending file, fills its stream through
// WriteText, and looks at the disk before and after placing. A pending file destroyed without
// Place must leave nothing behind.
void WriteText(TPendingFile& File, const std::string& Text) {
  File.Stream().WriteBuffer(Text.data(), static_cast<int64_t>(Text.size()));
}

TEST(PendingFile, NothingStandsAtTheNameUntilPlacedAndNothingIsLeftWhenDropped) {
  TTempFolder Temp;
  const TSafeFolder Folder(Temp());
  {
    // The inner block ends this object's life without Place, so its destruction has to discard the
    // data. The same name is then used again, which shows that a dropped attempt does not block
    // it.
    TPendingFile File = Folder.CreatePendingFile(u"a.txt");
    WriteText(File, "half");
    EXPECT_EQ(FilesBelow(Temp.Path()), std::vector<std::string>{});
  }
  EXPECT_EQ(FilesBelow(Temp.Path()), std::vector<std::string>{});

  TPendingFile File = Folder.CreatePendingFile(u"a.txt");
  WriteText(File, "whole");
  File.Place();
  EXPECT_EQ(ReadFile(Temp.Path("a.txt")), "whole");
  EXPECT_EQ(FilesBelow(Temp.Path()), std::vector<std::string>{"a.txt"});
}

TEST(PendingFile, ReplacesAFileOrALinkAtItsNameWithoutFollowingTheLink) {
  TTempFolder Temp;
  WriteFile(Temp.Path("old.txt"), "old");
  WriteFile(Temp.Path("elsewhere.txt"), "untouched");
  fs::create_symlink(Temp.Path("elsewhere.txt"), Temp.Path("link.txt"));
  const TSafeFolder Folder(Temp());
  // Before is what a read through the name yields until Place. For link.txt that is the content of
  // elsewhere.txt, because the read follows the link.
  for (const auto& [Name, Before] : {std::pair{"old.txt", "old"}, std::pair{"link.txt", "untouched"}}) {
    TPendingFile File = Folder.CreatePendingFile(Utf8ToUtf16(Name));
    WriteText(File, "new");
    EXPECT_EQ(ReadFile(Temp.Path(Name)), Before) << "replaced only when placed";
    File.Place();
  }
  EXPECT_EQ(ReadFile(Temp.Path("old.txt")), "new");
  // Reading link.txt alone could not tell a replaced link from an overwritten target. This check
  // and the unchanged elsewhere.txt together show that the link itself was replaced.
  EXPECT_FALSE(fs::is_symlink(Temp.Path("link.txt")));
  EXPECT_EQ(ReadFile(Temp.Path("link.txt")), "new");
  EXPECT_EQ(ReadFile(Temp.Path("elsewhere.txt")), "untouched");
  EXPECT_EQ(FilesBelow(Temp.Path()), (std::vector<std::string>{"elsewhere.txt", "link.txt", "old.txt"}));
}

}  // namespace
}  // namespace corvane::test
