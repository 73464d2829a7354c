// Archives of the peer ZIP tools open here, and what is written here passes their tests.
#include <gtest/gtest.h>

#include <sstream>

#include "archive/ZipFile.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane {
namespace {

using test::Describe;
using test::HasTool;
using test::RunProcess;
using test::TProcessResult;

// A macro because GTEST_SKIP returns from the function it stands in, which must be the test
// itself. Name has to be a string literal, since it is joined to the text after it.
#define REQUIRE_TOOL(Name) \
  if (!HasTool(Name)) GTEST_SKIP() << Name " is not installed"

// One line per entry: name, compressed size, uncompressed size; then the archive comment.
constexpr const char* ListWithPython = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for i in z.infolist():
        print(f"{i.filename}\t{i.compress_size}\t{i.file_size}")
    print(z.comment.decode("utf-8"))
)";

constexpr const char* WriteWithPython = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("hello.txt", "hello world " * 100, zipfile.ZIP_DEFLATED)
    z.writestr("dir/", "")
    z.writestr("dir/data.bin", bytes(range(256)) * 4, zipfile.ZIP_STORED)
    z.writestr("\u00f1and\u00fa.txt", "utf-8 name", zipfile.ZIP_DEFLATED)
    z.comment = b"made by python"
)";

// What this engine lists, in the same form.
std::string ListHere(const std::u16string& Archive) {
  TZipFile Zip;
  Zip.Open(Archive, zmRead);
  std::ostringstream Lines;
  // The lines follow the order of the directory, as Python's infolist does, and the two listings
  // are compared as whole strings, so a difference in order counts as a failure.
  for (const TZipHeader& Info : Zip.FileInfos())
    Lines << Utf16ToUtf8(Info.FileName.Text()) << '\t' << Info.CompressedSize << '\t' << Info.UncompressedSize
          << '\n';
  // Python's print adds a line end even after an empty comment or one that ends in a line end
  // itself, so one is added here without a condition.
  Lines << Utf16ToUtf8(Zip.Comment()) << '\n';
  Zip.Close();
  return Lines.str();
}

std::string ListByPython(const std::string& Archive) {
  const TProcessResult Result = RunProcess({"python3", "-c", ListWithPython, Archive});
  // ASSERT_EQ would not compile here, as it returns without a value. After a failure the caller
  // goes on with whatever Python printed.
  EXPECT_EQ(Result.ExitCode, 0) << Describe(Result);
  return Result.Out;
}

// Runs unzip and python3 without looking for them first, so a test must call REQUIRE_TOOL for both
// beforehand. 7zz is an extra that is used where it is installed.
void ExpectPeersAccept(const std::string& Archive, bool Empty) {
  const TProcessResult Unzip = RunProcess({"unzip", "-t", Archive});
  if (Empty) {
    EXPECT_EQ(Unzip.ExitCode, 1) << Describe(Unzip);  // unzip's warning for an archive without entries
    EXPECT_NE(Unzip.Out.find("zipfile is empty"), std::string::npos) << Describe(Unzip);
  } else {
    EXPECT_EQ(Unzip.ExitCode, 0) << Describe(Unzip);
  }
  const TProcessResult UnzipList = RunProcess({"unzip", "-l", Archive});
  EXPECT_EQ(UnzipList.ExitCode, Empty ? 1 : 0) << Describe(UnzipList);
  const TProcessResult Python = RunProcess({"python3", "-m", "zipfile", "-t", Archive});
  EXPECT_EQ(Python.ExitCode, 0) << Describe(Python);
  const TProcessResult PythonList = RunProcess({"python3", "-m", "zipfile", "-l", Archive});
  EXPECT_EQ(PythonList.ExitCode, 0) << Describe(PythonList);
  if (HasTool("7zz")) {
    const TProcessResult SevenZip = RunProcess({"7zz", "t", Archive});
    EXPECT_EQ(SevenZip.ExitCode, 0) << Describe(SevenZip);
  }
}

TEST(ZipFileInterop, AnArchiveWrittenByPythonListsTheSameHere) {
  REQUIRE_TOOL("python3");
  test::TTempFolder Temp;
  const std::string Archive = Temp.Path("py.zip").string();
  ASSERT_EQ(RunProcess({"python3", "-c", WriteWithPython, Archive}).ExitCode, 0);
  const std::string Expected = ListByPython(Archive);
  // Makes sure that Python's output is UTF-8 and holds the non-ASCII name, so the comparison below
  // really covers it.
  ASSERT_NE(Expected.find("ñandú.txt"), std::string::npos);
  EXPECT_EQ(ListHere(Temp("py.zip")), Expected);
}

TEST(ZipFileInterop, AnArchiveWrittenByZipListsTheSameHereAndSurvivesAnUnchangedRewrite) {
  REQUIRE_TOOL("zip");
  REQUIRE_TOOL("python3");
  test::TTempFolder Temp;
  // The inputs differ on purpose: 5000 equal letters that compress well, a file two folders down
  // and an empty file.
  test::WriteFileBytes(Temp.Path("a.txt"), test::BytesOf(std::string(5000, 'a')));
  std::filesystem::create_directories(Temp.Path() / "sub" / "deeper");
  test::WriteFileBytes(Temp.Path("sub/deeper/b.bin"), TBytes(777, 0x5A));
  test::WriteFileBytes(Temp.Path("sub/empty.txt"), {});
  const std::string Archive = Temp.Path("z.zip").string();
  test::WriteFile(Temp.Path("comment.txt"), "made by zip\n");
  // With -z, zip takes the archive comment from its standard input, which comment.txt supplies.
  // Running in the temporary folder keeps the entry names relative, as in sub/deeper/b.bin.
  const TProcessResult Zip =
      RunProcess({"zip", "-q", "-r", "-z", "z.zip", "a.txt", "sub"}, {Temp.Path(), Temp.Path("comment.txt")});
  ASSERT_EQ(Zip.ExitCode, 0) << Describe(Zip);

  const std::string Expected = ListByPython(Archive);
  EXPECT_EQ(ListHere(Temp("z.zip")), Expected);

  const TBytes Original = test::ReadFileBytes(Archive);
  TZipFile Rewrite;
  // Nothing is changed between Open and Close, so the file must stay the same byte for byte,
  // including what zip puts into its records beyond the names and sizes compared above.
  Rewrite.Open(Temp("z.zip"), zmReadWrite);
  Rewrite.Close();
  EXPECT_EQ(test::ReadFileBytes(Archive), Original);
}

TEST(ZipFileInterop, EmptyArchivesWrittenHerePassThePeers) {
  REQUIRE_TOOL("unzip");
  REQUIRE_TOOL("python3");
  test::TTempFolder Temp;
  for (const std::u16string Comment : {u"", u"a comment – with UTF-8"}) {
    // A new object for each round, as a comment stays with its object. Both rounds write to the
    // same path, so the second also replaces an existing archive.
    TZipFile Zip;
    Zip.SetComment(Comment);
    Zip.Open(Temp("empty.zip"), zmWrite);
    Zip.Close();
    ExpectPeersAccept(Temp.Path("empty.zip").string(), true);
    // Without entries the listing is just the comment line, so for the empty comment it is a lone
    // line end.
    EXPECT_EQ(ListByPython(Temp.Path("empty.zip").string()), Utf16ToUtf8(Comment) + "\n");
  }
}

TEST(ZipFileInterop, ADirectoryRewrittenHereWithNewCommentsPassesThePeers) {
  REQUIRE_TOOL("unzip");
  REQUIRE_TOOL("python3");
  test::TTempFolder Temp;
  const std::string Archive = Temp.Path("py.zip").string();
  ASSERT_EQ(RunProcess({"python3", "-c", WriteWithPython, Archive}).ExitCode, 0);
  TZipFile Zip;
  Zip.Open(Temp("py.zip"), zmReadWrite);
  // The archive comment shrinks from 14 bytes to 9 and the first entry gains one of 10, so the end
  // record moves 10 bytes back and the file grows by 5. The peers then have to find the directory
  // and its records again.
  Zip.SetComment(u"rewritten");
  Zip.SetFileComment(0, u"entry note");
  Zip.Close();

  ExpectPeersAccept(Archive, false);
  const TProcessResult Comment = RunProcess({"python3", "-c",
                                             "import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                                             "print(z.comment.decode(), z.infolist()[0].comment.decode())",
                                             Archive});
  // Err is added so that a Python error fails the comparison and shows up in its message.
  EXPECT_EQ(Comment.Out + Comment.Err, "rewritten entry note\n");
}

}  // namespace
}  // namespace corvane
