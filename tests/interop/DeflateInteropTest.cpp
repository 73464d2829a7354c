// What corvane-zip deflates, at each level and on one thread or many, is read by unzip, Python's
// zipfile and 7-Zip, and reads back here byte for byte: files around the size where zlib gives
// way to libdeflate, an empty one, noise, and files cut into pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/codec/deflate/PieceDeflateStream.hpp"
#include "platform/Text.hpp"
#include "tests/support/CorvaneZip.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/EngineArchive.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

constexpr size_t DefaultPiece = 512 * 1024;  // the pieces of a file on more than one thread

struct TSourceFile {
  std::string Name;
  TBytes Data;
};

std::vector<TSourceFile> SourceFiles(bool WithPieceOfOneThread) {
  std::vector<TSourceFile> Files = {
      {"empty.txt", {}},
      {"one.txt", BytesOf("x")},
      {"short.txt", MixedData(700, 1)},
      {"below.txt", MixedData(12 * 1024 - 1, 2)},
      {"from.txt", MixedData(12 * 1024, 3)},
      {"noise.bin", RandomBytes(200000, 4)},
      {"two-pieces.bin", MixedData(2 * DefaultPiece, 5)},
      {"pieces+1.bin", MixedData(3 * DefaultPiece + 1, 6)},
  };
  // One thread deflates a file in pieces of its own above this size.
  if (WithPieceOfOneThread) Files.push_back({"large.bin", MixedData(TPieceDeflateStream::PieceSize + 1, 7)});
  return Files;
}

struct TLevelCase {
  const char* Title;
  std::vector<std::string> Options;
  bool WithPieceOfOneThread;
};

class DeflateInterop : public ::testing::TestWithParam<TLevelCase> {};

TEST_P(DeflateInterop, PeersReadWhatEachLevelWritesAndItReadsBack) {
  const TLevelCase& Case = GetParam();
  TTempFolder Dir;
  const std::vector<TSourceFile> Files = SourceFiles(Case.WithPieceOfOneThread);
  for (const TSourceFile& File : Files) WriteFileBytes(Dir.Path("src/" + File.Name), File.Data);
  for (const char* Threads : {"--threads=1", "--threads=4"}) {
    SCOPED_TRACE(Threads);
    const std::string Archive = Dir.Path(std::string("ours") + Threads + ".zip");
    std::vector<std::string> Args = {"create", Threads, Archive};
    Args.insert(Args.begin() + 1, Case.Options.begin(), Case.Options.end());
    for (const TSourceFile& File : Files) Args.push_back(File.Name);
    const TProcessResult Made = RunTool(Args, {Dir.Path("src"), ""});
    ASSERT_EQ(Made.ExitCode, 0) << Describe(Made);
    for (const std::vector<std::string>& Peer : std::vector<std::vector<std::string>>{
             {"unzip", "-tq", Archive}, {"python3", "-m", "zipfile", "-t", Archive}, {"7zz", "t", Archive},
             {"bsdtar", "-xOf", Archive}}) {
      const TProcessResult Result = RunProcess(Peer);
      EXPECT_EQ(Result.ExitCode, 0) << Describe(Result);
    }
    const TBytes Bytes = ReadFileBytes(Archive);
    for (const TSourceFile& File : Files)
      EXPECT_TRUE(ReadEntry(Bytes, Utf8ToUtf16(File.Name)) == File.Data) << File.Name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, DeflateInterop,
    ::testing::Values(TLevelCase{"Default", {}, true}, TLevelCase{"Fastest", {"--level=1"}, false},
                      TLevelCase{"Nine", {"--level=9"}, false}, TLevelCase{"Ten", {"--level=10"}, false},
                      TLevelCase{"Smallest", {"--level=12"}, false}),
    [](const ::testing::TestParamInfo<TLevelCase>& Info) { return std::string(Info.param.Title); });

}  // namespace
}  // namespace corvane::test
