// Interop: archives other ZIP tools write are read here to identical bytes, and archives written
// here pass their tests. A peer tool that is not installed skips its cases.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/ZipFile.hpp"
#include "platform/Paths.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/ReadPaths.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

// The files every case packs, by relative path.
std::vector<std::pair<std::string, TBytes>> SourceFiles() {
  return {
      {"text.txt", BytesOf(std::string(20000, 'a') + "end")},
      {"mixed.bin", MixedData(300000)},
      {"empty.txt", {}},
      {"nested/deeper/inner.txt", MixedData(5000, 7)},
  };
}

void WriteSources(const fs::path& Folder) {
  for (const auto& [Name, Data] : SourceFiles()) WriteFileBytes(Folder / Name, Data);
}

// Opens Archive, reads each source file's entry into bytes, then extracts everything; small entries
// in one go and through their stream alike.
void ExpectReadsTheSources(const fs::path& Archive, const fs::path& Out) {
  for (const TReadPath Path : {rpWhole, rpStream}) {
    SCOPED_TRACE(ReadPathName(Path));
    const TReadPathScope Scope(Path);
    const fs::path Folder = Out / (Path == rpWhole ? "whole" : "stream");
    TZipFile Zip;
    Zip.Open(FromNativePath(Archive.string()), zmRead);
    for (const auto& [Name, Data] : SourceFiles()) {
      SCOPED_TRACE(Name);
      TBytes Read;
      Zip.Read(FromNativePath(Name), Read);
      EXPECT_EQ(Read, Data);
    }
    Zip.TestAll({});
    Zip.ExtractAll(FromNativePath(Folder.string()));
    for (const auto& [Name, Data] : SourceFiles()) EXPECT_EQ(ReadFileBytes(Folder / Name), Data) << Name;
  }
}

struct TPeerWriter {
  const char* Case;
  const char* Tool;
  // Run inside the source folder; ../peer.zip is the archive to make.
  std::vector<std::string> Argv;
};

class PeerArchives : public ::testing::TestWithParam<TPeerWriter> {};

TEST_P(PeerArchives, AreReadAndExtractedToIdenticalBytes) {
  const TPeerWriter& Peer = GetParam();
  if (!HasTool(Peer.Tool)) GTEST_SKIP() << Peer.Tool << " is not installed";
  TTempFolder Temp;
  WriteSources(Temp.Path("src"));
  const TProcessResult Written = RunProcess(Peer.Argv, {Temp.Path("src"), ""});
  ASSERT_EQ(Written.ExitCode, 0) << Describe(Written);
  ExpectReadsTheSources(Temp.Path("peer.zip"), Temp.Path("out"));
}

INSTANTIATE_TEST_SUITE_P(
    Peers, PeerArchives,
    ::testing::Values(
        TPeerWriter{"zip_deflate", "zip", {"zip", "-q", "-r", "../peer.zip", "."}},
        TPeerWriter{"zip_stored", "zip", {"zip", "-q", "-0", "-r", "../peer.zip", "."}},
        TPeerWriter{"python_deflate",
                    "python3",
                    {"python3", "-c",
                     "import sys,zipfile,os\n"
                     "with zipfile.ZipFile(sys.argv[1], \"w\", zipfile.ZIP_DEFLATED) as z:\n"
                     "  [z.write(os.path.join(d, f), os.path.relpath(os.path.join(d, f))) "
                     "for d, _, fs in os.walk(\".\") for f in fs]",
                     "../peer.zip"}},
        TPeerWriter{"python_stored",
                    "python3",
                    {"python3", "-c",
                     "import sys,zipfile,os\n"
                     "with zipfile.ZipFile(sys.argv[1], \"w\", zipfile.ZIP_STORED) as z:\n"
                     "  [z.write(os.path.join(d, f), os.path.relpath(os.path.join(d, f))) "
                     "for d, _, fs in os.walk(\".\") for f in fs]",
                     "../peer.zip"}},
        TPeerWriter{"sevenzip", "7zz", {"7zz", "a", "-bd", "-tzip", "../peer.zip", "."}}),
    [](const auto& Info) { return std::string(Info.param.Case); });

// zip writing to a pipe cannot seek back, so it puts CRC and sizes in data descriptors.
TEST(PeerArchives, ZipFromStandardInputWithDataDescriptors) {
  if (!HasTool("zip")) GTEST_SKIP() << "zip is not installed";
  TTempFolder Temp;
  const TBytes Data = MixedData(200000);
  WriteFileBytes(Temp.Path("data"), Data);
  // The shell's pipe is the point: zip must not be able to seek in what it writes.
  const TProcessResult Zipped =
      RunProcess({"sh", "-c", "zip -q - - | cat > stdin.zip"}, {Temp.Path(), Temp.Path("data")});
  ASSERT_EQ(Zipped.ExitCode, 0) << Describe(Zipped);
  TZipFile Zip;
  Zip.Open(Temp("stdin.zip"), zmRead);
  ASSERT_EQ(Zip.FileCount(), 1);
  std::unique_ptr<TStream> Stream;
  TZipHeader Local;
  Zip.Read(0, Stream, Local);
  EXPECT_NE(Local.Flag & 0x0008, 0) << "the case needs a data descriptor";
  Stream.reset();
  TBytes Read;
  Zip.Read(u"-", Read);
  EXPECT_EQ(Read, Data);
  Zip.Extract(u"-", Temp("out"));
  EXPECT_EQ(ReadFileBytes(Temp.Path("out/-")), Data);
}

// Written here: stored and deflated entries, a UTF-8 name, an empty file, nested names.
class OwnArchive : public ::testing::Test {
protected:
  void SetUp() override {
    WriteSources(Temp.Path("src"));
    TZipFile Zip;
    Zip.Open(Temp("own.zip"), zmWrite);
    for (const auto& [Name, Data] : SourceFiles()) {
      Zip.Add(FromNativePath(Temp.Path("src/" + Name).string()), FromNativePath(Name), 8);
    }
    Zip.Add(MixedData(70000, 9), u"stored/caf\u00e9.bin", 0);
    Zip.Add(TBytes{}, u"stored/empty", 0);
    Zip.Close();
  }
  std::string Archive() const { return Temp.Path("own.zip").string(); }

  TTempFolder Temp;
};

TEST_F(OwnArchive, PassesUnzipAndExtractsToIdenticalBytes) {
  if (!HasTool("unzip")) GTEST_SKIP() << "unzip is not installed";
  const TProcessResult Tested = RunProcess({"unzip", "-t", Archive()});
  EXPECT_EQ(Tested.ExitCode, 0) << Describe(Tested);
  EXPECT_NE(Tested.Out.find("No errors detected"), std::string::npos) << Describe(Tested);
  const TProcessResult Extracted = RunProcess({"unzip", "-q", Archive(), "-d", Temp.Path("out")});
  ASSERT_EQ(Extracted.ExitCode, 0) << Describe(Extracted);
  // unzip 6.0 turns the names of MS-DOS-host entries from code page 437 even with bit 11, so the
  // UTF-8 name is checked with Python and 7-Zip.
  for (const auto& [Name, Data] : SourceFiles()) EXPECT_EQ(ReadFileBytes(Temp.Path("out/" + Name)), Data) << Name;
}

TEST_F(OwnArchive, PassesPythonZipfile) {
  if (!HasTool("python3")) GTEST_SKIP() << "python3 is not installed";
  const TProcessResult Tested = RunProcess({"python3", "-m", "zipfile", "-t", Archive()});
  EXPECT_EQ(Tested.ExitCode, 0) << Describe(Tested);
  EXPECT_EQ((Tested.Out + Tested.Err).find("corrupt"), std::string::npos) << Describe(Tested);
  const TProcessResult Named = RunProcess({"python3", "-c",
                                           "import sys,zipfile; n=zipfile.ZipFile(sys.argv[1]).namelist(); "
                                           "sys.exit(\"stored/caf\\u00e9.bin\" not in n)",
                                           Archive()});
  EXPECT_EQ(Named.ExitCode, 0) << "the UTF-8 name is read as such: " << Describe(Named);
}

TEST_F(OwnArchive, PassesSevenZip) {
  if (!HasTool("7zz")) GTEST_SKIP() << "7zz is not installed";
  const TProcessResult Tested = RunProcess({"7zz", "t", Archive()});
  EXPECT_EQ(Tested.ExitCode, 0) << Describe(Tested);
  EXPECT_NE(Tested.Out.find("Everything is Ok"), std::string::npos) << Describe(Tested);
  const TProcessResult Listed = RunProcess({"7zz", "l", Archive()});
  EXPECT_EQ(Listed.ExitCode, 0) << Describe(Listed);
  EXPECT_NE(Listed.Out.find("stored/caf\u00e9.bin"), std::string::npos) << Describe(Listed);
}

}  // namespace
}  // namespace corvane::test
