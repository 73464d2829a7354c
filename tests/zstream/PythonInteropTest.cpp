// Raw deflate is exchanged with Python's zlib in both directions.
#include <gtest/gtest.h>

#include <string>

#include "archive/ZStream.hpp"
#include "platform/Stream.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Deflate.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/Streams.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane {
namespace {

using test::CompressThroughAdapter;
using test::MixedData;
using test::RawWindowBits;
using test::ReadToEnd;

// Runs a Python program with Input on its standard input and returns its standard output.
TBytes RunPython(const std::string& Program, const TBytes& Input) {
  // The input travels through a file, so the child process can read it at its own pace while its
  // output is collected.
  const test::TTempFolder Folder;
  test::WriteFileBytes(Folder.Path("in"), Input);
  const test::TProcessResult Result = test::RunProcess({"python3", "-c", Program}, {"", Folder.Path("in")});
  // ASSERT macros cannot be used in a function that returns a value. The failure is recorded with
  // the process's details, and the caller goes on with whatever output there was.
  EXPECT_EQ(Result.ExitCode, 0) << test::Describe(Result);
  return test::BytesOf(Result.Out);
}

class PythonInflates : public ::testing::TestWithParam<TZCompressionLevel> {};

TEST_P(PythonInflates, WhatTheCompressorWrites) {
  const TBytes Data = MixedData(300000);
  const TBytes Compressed = CompressThroughAdapter(Data, GetParam(), RawWindowBits);
  // In Python's zlib too, -15 means raw deflate with a 32 KiB window. decompress raises an error
  // for an incomplete stream, so a missing final block shows up as a failing exit code as well.
  EXPECT_EQ(RunPython("import sys,zlib; sys.stdout.buffer.write(zlib.decompress(sys.stdin.buffer.read(), -15))",
                      Compressed),
            Data);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, PythonInflates, ::testing::Values(zcNone, zcFastest, zcDefault, zcMax));

TEST(PythonDeflates, WhatTheDecompressorReads) {
  const TBytes Data = MixedData(300000);
  TMemoryStream Source(
      RunPython("import sys,zlib; c=zlib.compressobj(6, zlib.DEFLATED, -15); "
                "sys.stdout.buffer.write(c.compress(sys.stdin.buffer.read()) + c.flush())",
                Data));
  // If Python failed, the output is empty and the test stops here instead of reporting a confusing
  // mismatch.
  ASSERT_GT(Source.Size(), 0);
  TZDecompressionStream Decompressor(Source, RawWindowBits);
  EXPECT_EQ(ReadToEnd(Decompressor), Data);
  // flush() finishes the stream, so its last byte is also the last byte of the source, and the
  // decompressor has to use up exactly that much.
  EXPECT_EQ(Source.Position(), Source.Size());
}

}  // namespace
}  // namespace corvane
