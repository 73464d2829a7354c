/*
 * Checks which existing file, if any, extracting an entry would replace. Each case gives
 * ReplacedFile an entry name and a small temporary folder tree, and expects a path only for a
 * regular file below the target folder.
 */
#include "ui/ReplaceQuestion.hpp"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/ui/QtPrinters.hpp"
#include "tests/ui/WindowTestSupport.hpp"

namespace corvane {
namespace {

struct TReplaced {
  const char* Case;
  QString Name;
  bool Replaces;
};

class ReplacedFileTest : public ::testing::TestWithParam<TReplaced> {
protected:
  ReplacedFileTest() {
    Folder.mkpath("out/sub");
    // This file does exist, so "../outside.txt" is turned down for where it lies and not for want
    // of a file.
    WriteFile(Temp.filePath("outside.txt"), "beside the folder");
    WriteFile(Folder.filePath("out/a.txt"), "there");
    WriteFile(Folder.filePath("out/sub/b.txt"), "there");
    // Done last: the paths above are relative to the temporary folder, and the tests need "out" as
    // the target.
    Folder.cd("out");
  }
  // Declared before Folder, whose initialiser reads its path.
  QTemporaryDir Temp;
  QDir Folder{Temp.path()};
};

TEST_P(ReplacedFileTest, IsAFileBelowTheFolderOnly) {
  const auto Replaced = ReplacedFile(Folder, GetParam().Name);
  EXPECT_EQ(Replaced.has_value(), GetParam().Replaces);
  if (Replaced) {
    EXPECT_EQ(*Replaced, Folder.filePath(GetParam().Name));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, ReplacedFileTest,
    ::testing::Values(TReplaced{"FileThere", "a.txt", true}, TReplaced{"InASubfolder", "sub/b.txt", true},
                      TReplaced{"NothingThere", "c.txt", false}, TReplaced{"FolderEntry", "sub/", false},
                      TReplaced{"AFolderThere", "sub", false}, TReplaced{"LeadingOut", "../outside.txt", false},
                      TReplaced{"Absolute", "/etc/hostname", false}),
    [](const auto& Info) { return std::string(Info.param.Case); });

}  // namespace
}  // namespace corvane
