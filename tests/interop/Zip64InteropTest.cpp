// ZIP64 both ways: what corvane-zip writes past the classic limits satisfies unzip, 7-Zip and
// Python's zipfile, and what they write there reads here as they read it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/CorvaneZip.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

void ExpectRuns(const std::vector<std::string>& Argv, const TProcessOptions& Options = {},
                const std::string& OutContains = "") {
  const TProcessResult Result = RunProcess(Argv, Options);
  EXPECT_EQ(Result.ExitCode, 0) << Describe(Result);
  EXPECT_NE(Result.Out.find(OutContains), std::string::npos) << Describe(Result);
}

// The counterpart of ExpectRuns for corvane-zip itself, started through RunTool; its failures are
// non-fatal too, so later steps run even after one has failed.
void ExpectTool(const std::vector<std::string>& Args, const TProcessOptions& Options = {},
                const std::string& OutContains = "") {
  const TProcessResult Result = RunTool(Args, Options);
  EXPECT_EQ(Result.ExitCode, 0) << Describe(Result);
  EXPECT_NE(Result.Out.find(OutContains), std::string::npos) << Describe(Result);
}

// How many entries Python's zipfile finds.
std::string PeerCount(const std::string& Archive) {
  // The number is returned as text, ready for the expected messages. The exit code is not checked:
  // if Python prints no number, std::stoi in the caller throws and the test fails there.
  const TProcessResult Result = RunProcess(
      {"python3", "-c", "import sys, zipfile; print(len(zipfile.ZipFile(sys.argv[1]).namelist()))", Archive});
  return Result.Out.substr(0, Result.Out.find('\n'));
}

// Each peer reads all the data, not just the directory. testzip returns the name of the first bad
// entry or None, so a bad entry trips the assert and Python exits with a non-zero code.
void ExpectPeersPass(const std::string& Archive) {
  ExpectRuns({"unzip", "-tq", Archive}, {}, "No errors detected");
  ExpectRuns({"7zz", "t", Archive}, {}, "Everything is Ok");
  ExpectRuns({"python3", "-c", "import sys, zipfile; assert zipfile.ZipFile(sys.argv[1]).testzip() is None",
              Archive});
}

// Python with its limits lowered puts every size, offset and count in ZIP64 records.
TEST(Zip64Interop, PythonWithEveryFieldInZip64) {
  TTempFolder Dir;
  // The limits are module globals, lowered before the archive is opened. Entry 0 has 8 * 100 = 800
  // bytes and entry 4 has 8 * 104 = 832, all above 10, and five entries exceed 2. Entries 1 and 3
  // are deflated, the others stored.
  ExpectRuns({"python3", "-c", R"(import sys, zipfile
zipfile.ZIP64_LIMIT = 10
zipfile.ZIP_FILECOUNT_LIMIT = 2
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for i in range(5):
        z.writestr('f%d.txt' % i, ('entry %d ' % i) * (100 + i),
                   zipfile.ZIP_DEFLATED if i % 2 else zipfile.ZIP_STORED)
)",
              Dir.Path("py.zip").string()});
  ExpectTool({"test", Dir.Path("py.zip").string()}, {}, "No errors in 5 entries");
  ExpectTool({"extract", Dir.Path("py.zip").string(), Dir.Path("out").string()});
  for (int I = 0; I < 5; ++I) {
    std::string Expected;
    for (int K = 0; K < 100 + I; ++K) Expected += "entry " + std::to_string(I) + " ";
    EXPECT_EQ(ReadFile(Dir.Path("out/f" + std::to_string(I) + ".txt")), Expected);
  }
  // Added to, it keeps every entry.
  WriteFile(Dir.Path("more.txt").string(), "more");
  // corvane-zip has to read the ZIP64 records, keep the five old entries and write a directory for
  // six, which the peers then read as well.
  ExpectTool({"add", Dir.Path("py.zip").string(), "more.txt"}, {Dir.Path(), {}});
  ExpectTool({"test", Dir.Path("py.zip").string()}, {}, "No errors in 6 entries");
  ExpectPeersPass(Dir.Path("py.zip").string());
}

// 70,000 files: 7-Zip's archive of them reads, tests, extracts and takes one more; ours passes
// every peer.
TEST(Zip64Interop, SeventyThousandEntriesBothWays) {
  TTempFolder Dir;
  // 70,000 exceeds 65,535, the most that the classic 16-bit entry count can hold. Files go 1,000
  // to a folder, from d00 to d69, and each holds its own number as text.
  ExpectRuns({"python3", "-c",
              "import os, sys\nfor i in range(70000):\n    d = os.path.join(sys.argv[1], 'd%02d' % (i // 1000))\n"
              "    os.makedirs(d, exist_ok=True)\n    open(os.path.join(d, 't%05d' % i), 'w').write(str(i))",
              Dir.Path("many").string()});
  ExpectRuns({"7zz", "a", "-tzip", "-bso0", "-bsp0", "seven.zip", "many"}, {Dir.Path(), {}});
  // 7-Zip adds entries for the folders, so the total is taken from Python's reading of the archive
  // and not assumed to be 70,000.
  const std::string Count = PeerCount(Dir.Path("seven.zip").string());
  EXPECT_GT(std::stoi(Count), 70000) << "with 7-Zip's folder entries";
  ExpectTool({"test", Dir.Path("seven.zip").string()}, {}, "No errors in " + Count + " entries");
  ExpectTool({"extract", Dir.Path("seven.zip").string(), Dir.Path("out").string()});
  // The last file made: 69999 // 1000 is 69, hence folder d69. Its content shows that entries past
  // the 65,535th extract with their own data.
  EXPECT_EQ(ReadFile(Dir.Path("out/many/d69/t69999").string()), "69999");
  WriteFile(Dir.Path("extra.txt").string(), "extra");
  ExpectTool({"add", Dir.Path("seven.zip").string(), "extra.txt"}, {Dir.Path(), {}});
  ExpectTool({"test", Dir.Path("seven.zip").string()}, {},
             "No errors in " + std::to_string(std::stoi(Count) + 1) + " entries");
  ExpectPeersPass(Dir.Path("seven.zip").string());

  // Only many is named, so neither extra.txt nor the extracted copy in out gets into this archive.
  ExpectTool({"create", Dir.Path("ours.zip").string(), "many"}, {Dir.Path(), {}});
  ExpectPeersPass(Dir.Path("ours.zip").string());
}

// A sparse file of 5 GiB of zeros: deflated it is a few MiB, so an entry past 4 GiB costs little;
// stored, the entry after it begins past 4 GiB.
TEST(Zip64Interop, FiveGiBOfZerosBothWays) {
  TTempFolder Dir;
  // 5 GiB is 5,368,709,120 bytes, above the 4,294,967,295 that a classic 32-bit size field can
  // hold.
  ExpectRuns({"truncate", "-s", "5G", Dir.Path("zeros.bin").string()});
  WriteFile(Dir.Path("after.txt").string(), "after");
  ExpectTool({"create", Dir.Path("deflated.zip").string(), "zeros.bin", "after.txt"}, {Dir.Path(), {}});
  ExpectPeersPass(Dir.Path("deflated.zip").string());
  ExpectTool({"list", "--tsv", Dir.Path("deflated.zip").string()}, {}, "zeros.bin\t");
  // The listing has to show the full size; cut to 32 bits it would read 1,073,741,824.
  EXPECT_NE(RunTool({"list", "--tsv", Dir.Path("deflated.zip").string()}).Out.find("\t5368709120\t8\t"),
            std::string::npos);

  // Storing keeps the 5 GiB as they are, so both sizes of zeros.bin and the offset of after.txt
  // need ZIP64.
  ExpectTool({"create", "--store", Dir.Path("stored.zip").string(), "zeros.bin", "after.txt"}, {Dir.Path(), {}});
  ExpectRuns({"unzip", "-tq", Dir.Path("stored.zip").string()}, {}, "No errors detected");
  // unzip -p prints the entry's content, so finding "after" shows that the offset past 4 GiB led
  // to the right entry.
  ExpectRuns({"unzip", "-p", Dir.Path("stored.zip").string(), "after.txt"}, {}, "after");
  // Gives back more than 5 GiB before the next archives are written.
  std::filesystem::remove(Dir.Path("stored.zip"));

  // The fastest level of each peer is enough here, since the size before compression is what calls
  // for ZIP64.
  ExpectRuns({"7zz", "a", "-tzip", "-mx1", "-bso0", "-bsp0", "seven.zip", "zeros.bin"}, {Dir.Path(), {}});
  ExpectTool({"test", Dir.Path("seven.zip").string()}, {}, "No errors in 1 entry");
  ExpectRuns({"zip", "-q", "-1", "info.zip", "zeros.bin"}, {Dir.Path(), {}});
  ExpectTool({"test", Dir.Path("info.zip").string()}, {}, "No errors in 1 entry");
}

}  // namespace
}  // namespace corvane::test
