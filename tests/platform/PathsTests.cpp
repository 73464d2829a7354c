// Path helpers, folders and the recursive listing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/Paths.hpp"
#include "platform/Stream.hpp"
#include "tests/support/ExpectError.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using test::ExpectError;

// Checks the path helpers in two layers: string functions on UTF-16 paths first, then functions
// that touch the disk, run inside a temporary folder held by the FolderTest fixture. TreeTest
// extends that fixture with a mix of files, folders, links and a pipe for the recursive listing.
// Temp(...) gives the UTF-16 path passed to the code under test, while Temp.Path(...) gives the
// same place to std::filesystem. WithNul inserts a NUL after the first character, so its text must
// not be empty.
std::u16string WithNul(std::u16string Text) {
  Text.insert(Text.begin() + 1, u'\0');
  return Text;
}

struct TSplitCase {
  std::u16string Path, FilePath, FileName;
};

TEST(PathsTest, SplitsAtTheLastSeparator) {
  // The separator stays with the folder part, so FilePath followed by FileName gives the whole
  // path back: "a//b" splits into "a//" and "b".
  const TSplitCase Cases[] = {
      {u"a/b/c.txt", u"a/b/", u"c.txt"},
      {u"c.txt", u"", u"c.txt"},
      {u"a/b/", u"a/b/", u""},
      {u"/", u"/", u""},
      {u"/x", u"/", u"x"},
      {u"", u"", u""},
      {u"a//b", u"a//", u"b"},
      {u"dir\\x", u"", u"dir\\x"},  // not a separator here
  };
  for (const TSplitCase& Case : Cases) {
    EXPECT_EQ(ExtractFilePath(Case.Path), Case.FilePath) << ToNativePath(Case.Path);
    EXPECT_EQ(ExtractFileName(Case.Path), Case.FileName);
  }
}

struct TCombineCase {
  std::u16string Path, Name, Expected;
};

TEST(PathsTest, CombinesWithOneSeparator) {
  // A separator is added only when both parts have text and the folder does not already end in
  // one. Existing separators are kept, so "a//" with "b" stays "a//b".
  const TCombineCase Cases[] = {
      {u"a", u"b", u"a/b"},     {u"a/", u"b", u"a/b"},  {u"", u"b", u"b"},
      {u"a", u"", u"a"},        {u"/", u"b", u"/b"},    {u"a//", u"b", u"a//b"},
      {u"a", u"b/c", u"a/b/c"}, {u"a", u"/b", u"a//b"},  // joined as given: no name replaces the folder
  };
  for (const TCombineCase& Case : Cases) {
    EXPECT_EQ(CombinePath(Case.Path, Case.Name), Case.Expected);
  }
}

TEST(PathsTest, RefusesANulInEitherPart) {
  EXPECT_TRUE(HasInvalidPathChars(WithNul(u"ab")));
  // Only NUL counts as invalid. Characters that other systems forbid, and even the control
  // character 0x01, are accepted.
  EXPECT_FALSE(HasInvalidPathChars(u"a<b>|\"c\x01"));
  ExpectError<EInvalidPath>([] { CombinePath(WithNul(u"ab"), u"c"); }, "Illegal characters in path");
  ExpectError<EInvalidPath>([] { CombinePath(u"a", WithNul(u"bc")); }, "Illegal characters in path");
}

TEST(PathsTest, NativeFormIsUtf8) {
  // The é is one UTF-16 unit but two bytes, C3 A9.
  EXPECT_EQ(ToNativePath(u"/tmp/café"), "/tmp/caf\xC3\xA9");
  EXPECT_EQ(FromNativePath("/tmp/caf\xC3\xA9"), u"/tmp/café");
}

TEST(PathsTest, CurrentDirectoryIsTheProcesssOwn) {
  EXPECT_EQ(CurrentDirectory(), FromNativePath(fs::current_path().string()));
}

class FolderTest : public testing::Test {
protected:
  // The temporary stream closes at the end of the statement, so the file, holding its own name as
  // content, is complete on return. The parent folder must already exist, and a failed open goes
  // unreported here.
  void MakeFile(const std::string& Name) const { std::ofstream(Temp.Path(Name)) << Name; }
  // Name is the folder the message should blame, which can be a parent of the one that was asked
  // for.
  std::string CreateError(const std::string& Name, const std::string& Reason) const {
    return "Cannot create directory \"" + Temp.Path(Name).string() + "\". " + Reason;
  }

  test::TTempFolder Temp;
};

TEST_F(FolderTest, ForceDirectoriesCreatesEveryMissingFolder) {
  ForceDirectories(Temp("a/b/c"));
  EXPECT_TRUE(fs::is_directory(Temp.Path("a/b/c")));
  ForceDirectories(Temp("a/b/c"));  // already there
  ForceDirectories(Temp("x//y/"));
  EXPECT_TRUE(fs::is_directory(Temp.Path("x/y")));
  // The folder a exists from the first call, so the ".." has something to step out of and the
  // result is p/q.
  ForceDirectories(Temp("a/../p/./q"));
  EXPECT_TRUE(fs::is_directory(Temp.Path("p/q")));
  ForceDirectories(u"");  // the current folder
}

TEST_F(FolderTest, ForceDirectoriesReportsAFileInTheWay) {
  MakeFile("f");
  ExpectError<EInOutError>([&] { ForceDirectories(Temp("f")); }, CreateError("f", "File exists"));
  // The walk stops at f, the first part that is not a folder, so the message names f and not
  // f/g/h. The check below shows that the file was left in place.
  ExpectError<EInOutError>([&] { ForceDirectories(Temp("f/g/h")); }, CreateError("f", "File exists"));
  EXPECT_TRUE(fs::is_regular_file(Temp.Path("f")));
}

TEST_F(FolderTest, ForceDirectoriesRefusesANul) {
  // A C string ends at its first NUL, so an unchecked path would name some shorter folder and not
  // the one given.
  ExpectError<EInvalidPath>([&] { ForceDirectories(WithNul(Temp("d"))); }, "Illegal characters in path");
}

TEST_F(FolderTest, ExistenceTellsFilesFromFolders) {
  MakeFile("file");
  fs::create_directory(Temp.Path() / "dir");
  // A link is judged by what it points to, so this one must count as a folder and not as a file.
  fs::create_directory_symlink(Temp.Path() / "dir", Temp.Path() / "dirlink");
  struct TCase {
    const char* Name;
    bool IsFile, IsFolder;
  } const Cases[] = {
      {"file", true, false},
      {"dir", false, true},
      {"dirlink", false, true},
      {"missing", false, false},
  };
  for (const TCase& Case : Cases) {
    EXPECT_EQ(FileExists(Temp(Case.Name)), Case.IsFile) << Case.Name;
    EXPECT_EQ(DirectoryExists(Temp(Case.Name)), Case.IsFolder) << Case.Name;
  }
  EXPECT_FALSE(FileExists(WithNul(Temp("file"))));
  EXPECT_FALSE(DirectoryExists(u""));
}

TEST_F(FolderTest, DeleteFileRemovesAFileAndIgnoresAMissingOne) {
  MakeFile("gone");
  DeleteFile(Temp("gone"));
  EXPECT_FALSE(fs::exists(Temp.Path("gone")));
  DeleteFile(Temp("gone"));
}

TEST_F(FolderTest, DeleteFileLeavesAFolderAndSaysSo) {
  fs::create_directory(Temp.Path() / "dir");
  ExpectError<EInOutError>([&] { DeleteFile(Temp("dir")); },
                           "Cannot delete file \"" + Temp.Path("dir").string() + "\". Is a directory");
  EXPECT_TRUE(fs::is_directory(Temp.Path("dir")));
}

class TreeTest : public FolderTest {
protected:
  void SetUp() override {
    // Parents come before their children because create_directory makes a single level, and
    // MakeFile needs the folders to be there.
    for (const char* Dir : {"tree", "tree/a", "tree/a/sub", "tree/empty"}) fs::create_directory(Temp.Path(Dir));
    for (const char* File : {"tree/b.txt", "tree/B.txt", "tree/.hidden", "tree/caf\xC3\xA9.txt", "tree/a/z.txt",
                             "tree/a/sub/deep.txt"}) {
      MakeFile(File);
    }
    fs::create_directory_symlink(Temp.Path() / "tree/a", Temp.Path() / "tree/linkdir");
    fs::create_symlink(Temp.Path() / "tree/b.txt", Temp.Path() / "tree/linkfile");
    // Nothing is created at the target, so this link leads nowhere. Neither it nor the pipe below
    // appears in the expected listings.
    fs::create_symlink(Temp.Path() / "nowhere", Temp.Path() / "tree/dangling");
    // A named pipe is neither a regular file nor a folder, which gives the listing an entry of a
    // kind it has to leave out.
    ASSERT_EQ(::mkfifo(Temp.Path("tree/pipe").c_str(), 0600), 0);
  }

  // Names relative to tree/, a trailing '/' marking a folder.
  std::vector<std::string> Relative(const std::vector<TDirEntry>& Entries, const std::u16string& Dir) const {
    std::vector<std::string> Names;
    for (const TDirEntry& Entry : Entries) {
      // Entries must begin with the folder as given before the next line strips it by length. Dir
      // therefore needs its trailing '/', or the names would start with one.
      EXPECT_EQ(Entry.Path.substr(0, Dir.size()), Dir);
      Names.push_back(ToNativePath(Entry.Path.substr(Dir.size())) + (Entry.IsDirectory ? "/" : ""));
    }
    return Names;
  }
};

TEST_F(TreeTest, ListsEveryDepthInByteOrderWithEachFolderFollowedByItsContents) {
  // Names compare by byte value: '.' is 0x2E, 'B' is 0x42 and 'a' is 0x61, so capitals come before
  // small letters. The link linkdir is listed as a folder but not entered; otherwise
  // "linkdir/sub/" would follow it. Not entering links also keeps a link to a parent from causing
  // endless descent.
  const std::vector<std::string> Expected = {
      ".hidden", "B.txt",           "a/",     "a/sub/",   "a/sub/deep.txt", "a/z.txt",
      "b.txt",   "caf\xC3\xA9.txt", "empty/", "linkdir/", "linkfile",
  };
  EXPECT_EQ(Relative(ListDirectoryTree(Temp("tree")), Temp("tree/")), Expected);
  // A trailing separator on the root must not be doubled in the resulting paths.
  EXPECT_EQ(Relative(ListDirectoryTree(Temp("tree/")), Temp("tree/")), Expected);
}

TEST_F(TreeTest, ListFilesRecursiveKeepsOnlyTheFiles) {
  std::vector<std::u16string> Files;
  // The order matches the full listing with its folders left out. The link to b.txt counts as a
  // file.
  for (const char* Name :
       {".hidden", "B.txt", "a/sub/deep.txt", "a/z.txt", "b.txt", "caf\xC3\xA9.txt", "linkfile"}) {
    Files.push_back(Temp(std::string("tree/") + Name));
  }
  EXPECT_EQ(ListFilesRecursive(Temp("tree")), Files);
}

TEST_F(TreeTest, DescendsBelowANameThatIsNotUtf8) {
  fs::create_directory(Temp.Path("odd"));
  // The byte 0xFF never occurs in UTF-8, yet Unix file systems commonly allow it in a name.
  fs::create_directory(Temp.Path("odd/\xFF"));
  MakeFile("odd/\xFF/inner.txt");
  const std::vector<TDirEntry> Entries = ListDirectoryTree(Temp("odd"));
  // The two entries are the oddly named folder and the file inside it, so index 1 below is the
  // file.
  ASSERT_EQ(Entries.size(), 2u);
  // The stray byte travels as a lone surrogate, which gives the same bytes back to the system.
  EXPECT_EQ(Entries[1].Path, Temp("odd") + u"/\xDCFF/inner.txt");
  EXPECT_EQ(ToNativePath(Entries[1].Path), Temp.Path("odd/\xFF/inner.txt").string());
  TFileStream Inner(Entries[1].Path, fmOpenRead);
}

TEST_F(TreeTest, AFolderThatCannotBeListedIsAnError) {
  ExpectError<EInOutError>([&] { ListDirectoryTree(Temp("missing")); },
                           "Cannot list directory \"" + Temp.Path("missing").string() +
                               "\". No such file or directory");
  // A root that is not a folder raises here too, so callers can tell it from a folder that holds
  // no files.
  ExpectError<EInOutError>([&] { ListFilesRecursive(Temp("tree/b.txt")); },
                           "Cannot list directory \"" + Temp.Path("tree/b.txt").string() + "\". Not a directory");
}

}  // namespace
}  // namespace corvane
