// ZIP64 both ways: what corvane-zip writes past the classic limits satisfies unzip, 7-Zip and
// Python's zipfile, and what they write there reads here as they read it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/Harness.hpp"

namespace corvane::test {
namespace {

void ExpectRuns(const std::vector<std::string>& Argv, const TProcessOptions& Options = {},
                const std::string& OutContains = "") {
  const TProcessResult Result = RunProcess(Argv, Options);
  EXPECT_EQ(Result.ExitCode, 0) << Describe(Argv, Result);
  EXPECT_NE(Result.Out.find(OutContains), std::string::npos) << Describe(Argv, Result);
}

void ExpectTool(const std::vector<std::string>& Args, const TProcessOptions& Options = {},
                const std::string& OutContains = "") {
  const TProcessResult Result = RunTool(Args, Options);
  EXPECT_EQ(Result.ExitCode, 0) << Describe(Args, Result);
  EXPECT_NE(Result.Out.find(OutContains), std::string::npos) << Describe(Args, Result);
}

// How many entries Python's zipfile finds.
std::string PeerCount(const std::string& Archive) {
  const TProcessResult Result =
      RunProcess({"python3", "-c", "import sys, zipfile; print(len(zipfile.ZipFile(sys.argv[1]).namelist()))", Archive});
  return Result.Out.substr(0, Result.Out.find('\n'));
}

void ExpectPeersPass(const std::string& Archive) {
  ExpectRuns({"unzip", "-tq", Archive}, {}, "No errors detected");
  ExpectRuns({"7zz", "t", Archive}, {}, "Everything is Ok");
  ExpectRuns({"python3", "-c", "import sys, zipfile; assert zipfile.ZipFile(sys.argv[1]).testzip() is None", Archive});
}

// Python with its limits lowered puts every size, offset and count in ZIP64 records.
TEST(Zip64Interop, PythonWithEveryFieldInZip64) {
  TTempDir Dir;
  ExpectRuns({"python3", "-c", R"(import sys, zipfile
zipfile.ZIP64_LIMIT = 10
zipfile.ZIP_FILECOUNT_LIMIT = 2
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for i in range(5):
        z.writestr('f%d.txt' % i, ('entry %d ' % i) * (100 + i),
                   zipfile.ZIP_DEFLATED if i % 2 else zipfile.ZIP_STORED)
)",
              Dir / "py.zip"});
  ExpectTool({"test", Dir / "py.zip"}, {}, "No errors in 5 entries");
  ExpectTool({"extract", Dir / "py.zip", Dir / "out"});
  for (int I = 0; I < 5; ++I) {
    std::string Expected;
    for (int K = 0; K < 100 + I; ++K) Expected += "entry " + std::to_string(I) + " ";
    EXPECT_EQ(ReadFile(Dir / ("out/f" + std::to_string(I) + ".txt")), Expected);
  }
  // Added to, it keeps every entry.
  WriteFile(Dir / "more.txt", "more");
  ExpectTool({"add", Dir / "py.zip", "more.txt"}, {Dir.Path(), ""});
  ExpectTool({"test", Dir / "py.zip"}, {}, "No errors in 6 entries");
  ExpectPeersPass(Dir / "py.zip");
}

// 70,000 files: 7-Zip's archive of them reads, tests, extracts and takes one more; ours passes
// every peer.
TEST(Zip64Interop, SeventyThousandEntriesBothWays) {
  TTempDir Dir;
  ExpectRuns({"python3", "-c",
              "import os, sys\nfor i in range(70000):\n    d = os.path.join(sys.argv[1], 'd%02d' % (i // 1000))\n"
              "    os.makedirs(d, exist_ok=True)\n    open(os.path.join(d, 't%05d' % i), 'w').write(str(i))",
              Dir / "many"});
  ExpectRuns({"7zz", "a", "-tzip", "-bso0", "-bsp0", "seven.zip", "many"}, {Dir.Path(), ""});
  const std::string Count = PeerCount(Dir / "seven.zip");
  EXPECT_GT(std::stoi(Count), 70000) << "with 7-Zip's folder entries";
  ExpectTool({"test", Dir / "seven.zip"}, {}, "No errors in " + Count + " entries");
  ExpectTool({"extract", Dir / "seven.zip", Dir / "out"});
  EXPECT_EQ(ReadFile(Dir / "out/many/d69/t69999"), "69999");
  WriteFile(Dir / "extra.txt", "extra");
  ExpectTool({"add", Dir / "seven.zip", "extra.txt"}, {Dir.Path(), ""});
  ExpectTool({"test", Dir / "seven.zip"}, {}, "No errors in " + std::to_string(std::stoi(Count) + 1) + " entries");
  ExpectPeersPass(Dir / "seven.zip");

  ExpectTool({"create", Dir / "ours.zip", "many"}, {Dir.Path(), ""});
  ExpectPeersPass(Dir / "ours.zip");
}

// A sparse file of 5 GiB of zeros: deflated it is a few MiB, so an entry past 4 GiB costs little;
// stored, the entry after it begins past 4 GiB.
TEST(Zip64Interop, FiveGiBOfZerosBothWays) {
  TTempDir Dir;
  ExpectRuns({"truncate", "-s", "5G", Dir / "zeros.bin"});
  WriteFile(Dir / "after.txt", "after");
  ExpectTool({"create", Dir / "deflated.zip", "zeros.bin", "after.txt"}, {Dir.Path(), ""});
  ExpectPeersPass(Dir / "deflated.zip");
  ExpectTool({"list", "--tsv", Dir / "deflated.zip"}, {}, "zeros.bin\t");
  EXPECT_NE(RunTool({"list", "--tsv", Dir / "deflated.zip"}).Out.find("\t5368709120\t8\t"), std::string::npos);

  ExpectTool({"create", "--store", Dir / "stored.zip", "zeros.bin", "after.txt"}, {Dir.Path(), ""});
  ExpectRuns({"unzip", "-tq", Dir / "stored.zip"}, {}, "No errors detected");
  ExpectRuns({"unzip", "-p", Dir / "stored.zip", "after.txt"}, {}, "after");
  std::filesystem::remove(Dir / "stored.zip");

  ExpectRuns({"7zz", "a", "-tzip", "-mx1", "-bso0", "-bsp0", "seven.zip", "zeros.bin"}, {Dir.Path(), ""});
  ExpectTool({"test", Dir / "seven.zip"}, {}, "No errors in 1 entry");
  ExpectRuns({"zip", "-q", "-1", "info.zip", "zeros.bin"}, {Dir.Path(), ""});
  ExpectTool({"test", Dir / "info.zip"}, {}, "No errors in 1 entry");
}

}  // namespace
}  // namespace corvane::test
