// Every method both ways with the peer tools that know it: their archives read here to the same
// bytes, and what is written here passes their tests. A peer that is not installed skips its case.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/ZipFile.hpp"
#include "platform/Paths.hpp"
#include "tests/support/ArchiveBuilder.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/EngineArchive.hpp"
#include "tests/support/ExpectError.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

// Text that repeats from far back (beyond deflate's 32 KiB, where Deflate64 reaches) and in long
// runs (beyond deflate's 258), noise, and an empty file.
std::vector<std::pair<std::string, TBytes>> SourceFiles() {
  TBytes FarRepeats = MixedData(50000, 3);
  const TBytes Again = FarRepeats;
  FarRepeats.insert(FarRepeats.end(), Again.begin(), Again.end());
  FarRepeats.insert(FarRepeats.end(), 70000, 'r');
  return {
      {"far.bin", FarRepeats},
      {"mixed.bin", MixedData(300000)},
      {"text.txt", BytesOf(std::string(20000, 'a') + "end")},
      {"empty.txt", {}},
  };
}

void WriteSources(const fs::path& Folder) {
  for (const auto& [Name, Data] : SourceFiles()) WriteFileBytes(Folder / Name, Data);
}

struct TPeerCase {
  const char* Case;
  const char* Tool;
  // Run inside the source folder; $ZIP is the archive.
  std::string Command;
  uint16_t Method;  // of every entry with data
};

// Command run by the shell inside the source folder, with $ZIP the archive.
TProcessResult InSources(const TTempFolder& Temp, const std::string& Command) {
  return RunProcess({"sh", "-c", "ZIP=\"$1\" && " + Command, "sh", Temp.Path("peer.zip").string()},
                    {Temp.Path("src"), {}});
}

class PeerMethodArchives : public ::testing::TestWithParam<TPeerCase> {};

TEST_P(PeerMethodArchives, AreReadToIdenticalBytes) {
  const TPeerCase& Peer = GetParam();
  if (!HasTool(Peer.Tool)) GTEST_SKIP() << Peer.Tool << " is not installed";
  TTempFolder Temp;
  WriteSources(Temp.Path("src"));
  const TProcessResult Peered = InSources(Temp, Peer.Command);
  ASSERT_EQ(Peered.ExitCode, 0) << Describe(Peered);

  TZipFile Zip;
  Zip.Open(FromNativePath(Temp.Path("peer.zip").string()), zmRead);
  for (const auto& [Name, Data] : SourceFiles()) {
    SCOPED_TRACE(Name);
    const TZipHeader Header = Zip.GetFileInfo(Zip.IndexOf(FromNativePath(Name)));
    if (!Data.empty()) {
      EXPECT_EQ(Header.CompressionMethod, Peer.Method);
    }
    TBytes Read;
    Zip.Read(FromNativePath(Name), Read);
    EXPECT_EQ(Read, Data);
  }
  Zip.ExtractAll(FromNativePath(Temp.Path("out").string()));
  for (const auto& [Name, Data] : SourceFiles()) EXPECT_EQ(ReadFileBytes(Temp.Path("out") / Name), Data) << Name;
}

std::string PythonWriting(const std::string& Method) {
  return "python3 -c 'import sys,zipfile,os\n"
         "with zipfile.ZipFile(sys.argv[1], \"w\", getattr(zipfile, sys.argv[2])) as z:\n"
         "  [z.write(f) for f in os.listdir(\".\")]' \"$ZIP\" " +
         Method;
}

INSTANTIATE_TEST_SUITE_P(
    Peers, PeerMethodArchives,
    ::testing::Values(
        TPeerCase{"zip_bzip2", "zip", "zip -q -Z bzip2 \"$ZIP\" *", 12},
        TPeerCase{"python_bzip2", "python3", PythonWriting("ZIP_BZIP2"), 12},
        TPeerCase{"python_lzma", "python3", PythonWriting("ZIP_LZMA"), 14},
        TPeerCase{"sevenzip_bzip2", "7zz", "7zz a -bd -tzip -mm=BZip2 \"$ZIP\" . >/dev/null", 12},
        TPeerCase{"sevenzip_lzma", "7zz", "7zz a -bd -tzip -mm=LZMA \"$ZIP\" . >/dev/null", 14},
        TPeerCase{"sevenzip_xz", "7zz", "7zz a -bd -tzip -mm=XZ \"$ZIP\" . >/dev/null", 95},
        TPeerCase{"sevenzip_deflate64", "7zz", "7zz a -bd -tzip -mm=Deflate64 -mx=9 \"$ZIP\" . >/dev/null", 9}),
    [](const auto& Info) { return std::string(Info.param.Case); });

struct TPeerReader {
  const char* Case;
  const char* Tool;
  const char* Command;  // tests $ZIP
  TZipCompression Method;
  // 7-Zip reports an empty xz stream as data after the end of an entry without any.
  bool WithEmpty = true;
  // With TAddOptions::StoreUnlessSmaller, and files that no method shrinks besides the empty one.
  bool Storing = false;
};

// Noise and a file too small to shrink, stored where that is asked for.
std::vector<std::pair<std::string, TBytes>> UnshrinkableFiles() {
  return {{"noise.bin", RandomBytes(100000, 5)}, {"tiny.txt", BytesOf("bee")}};
}

class PeersRead : public ::testing::TestWithParam<TPeerReader> {};

// Through the batch add on several threads, as corvane-zip adds.
TEST_P(PeersRead, WhatIsWrittenHere) {
  const TPeerReader& Peer = GetParam();
  if (!HasTool(Peer.Tool)) GTEST_SKIP() << Peer.Tool << " is not installed";
  TTempFolder Temp;
  std::vector<std::pair<std::string, TBytes>> Files = SourceFiles();
  const std::vector<std::pair<std::string, TBytes>> Unshrinkable = UnshrinkableFiles();
  if (Peer.Storing) Files.insert(Files.end(), Unshrinkable.begin(), Unshrinkable.end());
  for (const auto& [Name, Data] : Files) WriteFileBytes(Temp.Path("src") / Name, Data);
  {
    TZipFile Zip;
    Zip.Open(FromNativePath(Temp.Path("peer.zip").string()), zmWrite);
    std::vector<TAddItem> Items;
    for (const auto& [Name, Data] : Files) {
      if (Data.empty() && !Peer.WithEmpty) continue;
      Items.push_back(Zip.FileItem(FromNativePath((Temp.Path("src") / Name).string()), FromNativePath(Name),
                                   Peer.Method));
    }
    TAddOptions Options;
    Options.Threads = 4;
    Options.StoreUnlessSmaller = Peer.Storing;
    Zip.Add(Items, Options);
    for (const TZipHeader& Entry : Zip.FileInfos()) {
      const bool Shrinks = Entry.UncompressedSize > 0 && Entry.FileName.Text() != u"noise.bin" &&
                           Entry.FileName.Text() != u"tiny.txt";
      EXPECT_EQ(Entry.CompressionMethod, Shrinks || !Peer.Storing ? Peer.Method : 0)
          << Utf16ToUtf8(Entry.FileName.Text());
    }
    Zip.Close();
  }
  const TProcessResult Peered = InSources(Temp, Peer.Command);
  ASSERT_EQ(Peered.ExitCode, 0) << Describe(Peered);
}

INSTANTIATE_TEST_SUITE_P(
    Peers, PeersRead,
    ::testing::Values(
        TPeerReader{"unzip_bzip2", "unzip", "unzip -tq \"$ZIP\"", 12},
        TPeerReader{"python_bzip2", "python3",
                    "python3 -c 'import sys,zipfile\nassert zipfile.ZipFile(sys.argv[1]).testzip() is None' "
                    "\"$ZIP\"",
                    12},
        TPeerReader{"sevenzip_bzip2", "7zz", "7zz t \"$ZIP\" >/dev/null", 12},
        TPeerReader{"sevenzip_xz", "7zz", "7zz t \"$ZIP\" >/dev/null", 95, false},
        // The empty file stored, as 7-Zip takes it.
        TPeerReader{"sevenzip_xz_storing", "7zz", "7zz t \"$ZIP\" >/dev/null", 95, true, true},
        TPeerReader{"sevenzip_deflate_storing", "7zz", "7zz t \"$ZIP\" >/dev/null", 8, true, true},
        TPeerReader{"unzip_deflate_storing", "unzip", "unzip -tq \"$ZIP\"", 8, true, true},
        TPeerReader{"python_deflate_storing", "python3",
                    "python3 -c 'import sys,zipfile\nassert zipfile.ZipFile(sys.argv[1]).testzip() is None' "
                    "\"$ZIP\"",
                    8, true, true}),
    [](const auto& Info) { return std::string(Info.param.Case); });

}  // namespace
}  // namespace corvane::test
