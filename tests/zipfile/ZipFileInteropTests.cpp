// Archives of the peer ZIP tools open here, and what is written here passes their tests.
#include <gtest/gtest.h>

#include <sstream>

#include "archive/ZipFile.hpp"
#include "tests/zipfile/ZipTestSupport.hpp"

namespace corvane {
namespace {

using test::HaveTool;
using test::Quoted;
using test::RunCommand;

#define REQUIRE_TOOL(Name) \
  if (!HaveTool(Name)) GTEST_SKIP() << Name " is not installed"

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
  for (const TZipHeader& Info : Zip.FileInfos())
    Lines << Utf16ToUtf8(Info.FileName.Text()) << '\t' << Info.CompressedSize << '\t' << Info.UncompressedSize << '\n';
  Lines << Utf16ToUtf8(Zip.Comment()) << '\n';
  Zip.Close();
  return Lines.str();
}

std::string ListByPython(const std::string& Archive) {
  const test::TCommandResult Result = RunCommand("python3 -c " + Quoted(ListWithPython) + " " + Quoted(Archive));
  EXPECT_EQ(Result.ExitCode, 0) << Result.Output;
  return Result.Output;
}

void ExpectPeersAccept(const std::string& Archive, bool Empty) {
  const test::TCommandResult Unzip = RunCommand("unzip -t " + Quoted(Archive));
  if (Empty) {
    EXPECT_EQ(Unzip.ExitCode, 1) << Unzip.Output;  // unzip's warning for an archive without entries
    EXPECT_NE(Unzip.Output.find("zipfile is empty"), std::string::npos) << Unzip.Output;
  } else {
    EXPECT_EQ(Unzip.ExitCode, 0) << Unzip.Output;
  }
  const test::TCommandResult UnzipList = RunCommand("unzip -l " + Quoted(Archive));
  EXPECT_EQ(UnzipList.ExitCode, Empty ? 1 : 0) << UnzipList.Output;
  const test::TCommandResult Python = RunCommand("python3 -m zipfile -t " + Quoted(Archive));
  EXPECT_EQ(Python.ExitCode, 0) << Python.Output;
  const test::TCommandResult PythonList = RunCommand("python3 -m zipfile -l " + Quoted(Archive));
  EXPECT_EQ(PythonList.ExitCode, 0) << PythonList.Output;
  if (HaveTool("7zz")) {
    const test::TCommandResult SevenZip = RunCommand("7zz t " + Quoted(Archive));
    EXPECT_EQ(SevenZip.ExitCode, 0) << SevenZip.Output;
  }
}

TEST(ZipFileInterop, AnArchiveWrittenByPythonListsTheSameHere) {
  REQUIRE_TOOL("python3");
  test::TTempFolder Temp;
  const std::string Archive = Temp.Native("py.zip");
  ASSERT_EQ(RunCommand("python3 -c " + Quoted(WriteWithPython) + " " + Quoted(Archive)).ExitCode, 0);
  const std::string Expected = ListByPython(Archive);
  ASSERT_NE(Expected.find("ñandú.txt"), std::string::npos);
  EXPECT_EQ(ListHere(Temp("py.zip")), Expected);
}

TEST(ZipFileInterop, AnArchiveWrittenByZipListsTheSameHereAndSurvivesAnUnchangedRewrite) {
  REQUIRE_TOOL("zip");
  REQUIRE_TOOL("python3");
  test::TTempFolder Temp;
  test::WriteFileBytes(Temp.Native("a.txt"), test::ToBytes(std::string(5000, 'a')));
  std::filesystem::create_directories(Temp.Root() / "sub" / "deeper");
  test::WriteFileBytes(Temp.Native("sub/deeper/b.bin"), TBytes(777, 0x5A));
  test::WriteFileBytes(Temp.Native("sub/empty.txt"), {});
  const std::string Archive = Temp.Native("z.zip");
  const test::TCommandResult Zip = RunCommand("cd " + Quoted(Temp.Root().string()) +
                                              " && echo 'made by zip' | zip -q -r -z z.zip a.txt sub");
  ASSERT_EQ(Zip.ExitCode, 0) << Zip.Output;

  const std::string Expected = ListByPython(Archive);
  EXPECT_EQ(ListHere(Temp("z.zip")), Expected);

  const TBytes Original = test::ReadFileBytes(Archive);
  TZipFile Rewrite;
  Rewrite.Open(Temp("z.zip"), zmReadWrite);
  Rewrite.Close();
  EXPECT_EQ(test::ReadFileBytes(Archive), Original);
}

TEST(ZipFileInterop, EmptyArchivesWrittenHerePassThePeers) {
  REQUIRE_TOOL("unzip");
  REQUIRE_TOOL("python3");
  test::TTempFolder Temp;
  for (const std::u16string Comment : {u"", u"a comment – with UTF-8"}) {
    TZipFile Zip;
    Zip.SetComment(Comment);
    Zip.Open(Temp("empty.zip"), zmWrite);
    Zip.Close();
    ExpectPeersAccept(Temp.Native("empty.zip"), true);
    EXPECT_EQ(ListByPython(Temp.Native("empty.zip")), Utf16ToUtf8(Comment) + "\n");
  }
}

TEST(ZipFileInterop, ADirectoryRewrittenHereWithNewCommentsPassesThePeers) {
  REQUIRE_TOOL("unzip");
  REQUIRE_TOOL("python3");
  test::TTempFolder Temp;
  const std::string Archive = Temp.Native("py.zip");
  ASSERT_EQ(RunCommand("python3 -c " + Quoted(WriteWithPython) + " " + Quoted(Archive)).ExitCode, 0);
  TZipFile Zip;
  Zip.Open(Temp("py.zip"), zmReadWrite);
  Zip.SetComment(u"rewritten");
  Zip.SetFileComment(0, u"entry note");
  Zip.Close();

  ExpectPeersAccept(Archive, false);
  const test::TCommandResult Comment = RunCommand(
      "python3 -c " + Quoted("import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                             "print(z.comment.decode(), z.infolist()[0].comment.decode())") +
      " " + Quoted(Archive));
  EXPECT_EQ(Comment.Output, "rewritten entry note\n");
}

}  // namespace
}  // namespace corvane
