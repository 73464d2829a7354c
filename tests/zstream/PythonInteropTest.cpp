// Raw deflate is exchanged with Python's zlib in both directions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "archive/ZStream.hpp"
#include "platform/Stream.hpp"
#include "tests/zstream/MixedData.hpp"
#include "tests/zstream/ZStreamTestSupport.hpp"

namespace corvane {
namespace {

using testing::CompressThroughAdapter;
using testing::MixedData;
using testing::RawWindowBits;
using testing::ReadToEnd;

namespace fs = std::filesystem;

// A folder of its own for one exchange, removed afterwards.
class TScratchFolder {
public:
  TScratchFolder()
      : FPath(fs::temp_directory_path() / ("corvane-zstream-" + std::to_string(std::random_device{}()))) {
    fs::create_directories(FPath);
  }
  ~TScratchFolder() {
    std::error_code Ignored;
    fs::remove_all(FPath, Ignored);
  }
  fs::path operator/(const char* Name) const { return FPath / Name; }

private:
  fs::path FPath;
};

void WriteFile(const fs::path& Path, const TBytes& Bytes) {
  std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()),
                                              static_cast<std::streamsize>(Bytes.size()));
}

TBytes ReadFile(const fs::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// Runs a Python program with Input on its standard input and returns its standard output.
TBytes RunPython(const std::string& Program, const TBytes& Input) {
  const TScratchFolder Folder;
  WriteFile(Folder / "in", Input);
  const std::string Command = "python3 -c \"" + Program + "\" < '" + (Folder / "in").string() + "' > '" +
                              (Folder / "out").string() + "'";
  const int Status = std::system(Command.c_str());
  EXPECT_EQ(Status, 0) << Command;
  return ReadFile(Folder / "out");
}

class PythonInflates : public ::testing::TestWithParam<TZCompressionLevel> {};

TEST_P(PythonInflates, WhatTheCompressorWrites) {
  const TBytes Data = MixedData(300000);
  const TBytes Compressed = CompressThroughAdapter(Data, GetParam(), RawWindowBits);
  EXPECT_EQ(RunPython("import sys,zlib; sys.stdout.buffer.write(zlib.decompress(sys.stdin.buffer.read(), -15))",
                      Compressed),
            Data);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, PythonInflates, ::testing::Values(zcNone, zcFastest, zcDefault, zcMax));

TEST(PythonDeflates, WhatTheDecompressorReads) {
  const TBytes Data = MixedData(300000);
  TMemoryStream Source(RunPython(
      "import sys,zlib; c=zlib.compressobj(6, zlib.DEFLATED, -15); "
      "sys.stdout.buffer.write(c.compress(sys.stdin.buffer.read()) + c.flush())",
      Data));
  ASSERT_GT(Source.Size(), 0);
  TZDecompressionStream Decompressor(Source, RawWindowBits);
  EXPECT_EQ(ReadToEnd(Decompressor), Data);
  EXPECT_EQ(Source.Position(), Source.Size());
}

}  // namespace
}  // namespace corvane
