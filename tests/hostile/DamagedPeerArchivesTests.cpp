// Peers' archives damaged as downloads and disks damage them, extracted by corvane-zip beside
// 7-Zip and bsdtar: corvane-zip must give back at least as many entries byte for byte as the
// better of them, write no file that differs from its original, and exit 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/CorvaneZip.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

// Runs the tool as a child process against archives that seven peer commands pack from one
// generated tree. Tables of makers and damages are crossed into test cases by index: a case builds
// the tree, packs it, damages the bytes, lets three extractors loose on the result and counts
// files against the tree. The later tests pin exact messages and exit codes for a half-cut
// archive, then feed archives through standard input and output. The tree and the damage come from
// fixed seeds, and the first maker's row doubles as the plain archive for the tests that need just
// one.
constexpr int SourceFiles = 73;

// A folder of source-like text files of many sizes, and one of noise.
void MakeTree(const fs::path& Root) {
  // File % 3 picks the folder, so 25 files land in src and 24 in each of the other two. The size
  // asked for is 200 + (File * 937) % 20000, as % binds before +: file 0 gets 200, file 21 gets
  // 19877, and file 22 wraps round to 814. The number is also the seed, so contents differ between
  // files yet repeat from run to run.
  for (int File = 0; File < SourceFiles; ++File) {
    const std::string Folder = File % 3 == 0 ? "src/" : File % 3 == 1 ? "src/sub/" : "docs/";
    WriteFile(Root / (Folder + "file" + std::to_string(File) + ".txt"),
              TextOf(MixedData(static_cast<size_t>(200 + File * 937 % 20000), static_cast<uint32_t>(File))));
  }
  WriteFileBytes(Root / "noise.bin", MixedData(50000, 99));
}

// One way to pack the tree. Name becomes part of a test's name, so it must be unique and hold only
// letters, digits and underscores, as GoogleTest requires.
struct TMaker {
  std::string Name;
  // Run in the tree's folder, writing the archive at the path given.
  std::vector<std::string> (*Command)(const std::string& Archive);
  // True when the command leaves no file behind and the archive is what it printed; MakeArchive
  // then takes the bytes from the process's output.
  bool ToStandardOutput;
};

// Python's zipfile writing to a stream it cannot seek: data descriptors after every entry, the
// noise stored, the text deflated.
const char* const PythonStream =
    "import os, sys, zipfile\n"
    "class Out:\n"
    "    def __init__(s): s.f = open(sys.argv[1], 'wb')\n"
    "    def write(s, b): return s.f.write(b)\n"
    "    def flush(s): s.f.flush()\n"
    "with zipfile.ZipFile(Out(), 'w') as z:\n"
    "    for d, _, fs in sorted(os.walk('.')):\n"
    "        for f in sorted(fs):\n"
    "            p = os.path.join(d, f)[2:]\n"
    "            m = zipfile.ZIP_STORED if f.endswith('.bin') else zipfile.ZIP_DEFLATED\n"
    "            info = zipfile.ZipInfo.from_file(p, p)\n"
    "            info.compress_type = m\n"
    "            with open(p, 'rb') as i, z.open(info, 'w') as o:\n"
    "                o.write(i.read())\n";

// Python's zipfile with ZIP64 records for every entry, wanted or not.
const char* const PythonZip64 =
    "import os, sys, zipfile\n"
    "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
    "    for d, _, fs in sorted(os.walk('.')):\n"
    "        for f in sorted(fs):\n"
    "            p = os.path.join(d, f)[2:]\n"
    "            with open(p, 'rb') as i, z.open(p, 'w', force_zip64=True) as o:\n"
    "                o.write(i.read())\n";

// Built on first use, because the test suites are instantiated from its size before a test runs.
// Row 0 is picked by position in HalfCutArchive, PipedExtract and PipedArchiveDirectory, which
// expect its file on disk, so a new maker belongs at the end.
const std::vector<TMaker>& Makers() {
  static const std::vector<TMaker> Rows = {
      {"ZipR", [](const std::string& A) { return std::vector<std::string>{"zip", "-qr", A, "."}; }, false},
      {"ZipToPipe", [](const std::string&) { return std::vector<std::string>{"zip", "-qr", "-", "."}; }, true},
      {"ZipStoredToPipe", [](const std::string&) { return std::vector<std::string>{"zip", "-0qr", "-", "."}; },
       true},
      {"PythonStream", [](const std::string& A) { return std::vector<std::string>{"python3", "-c", PythonStream, A}; },
       false},
      {"PythonZip64", [](const std::string& A) { return std::vector<std::string>{"python3", "-c", PythonZip64, A}; },
       false},
      {"Bsdtar", [](const std::string& A) { return std::vector<std::string>{"bsdtar", "--format", "zip", "-cf", A, "."}; },
       false},
      {"SevenZip", [](const std::string& A) { return std::vector<std::string>{"7zz", "a", "-tzip", "-bd", "-bso0", A, "."}; },
       false},
  };
  return Rows;
}

// The command packs "." and so must run inside the tree, while Archive has to lie outside it, or
// the archive could pack itself. For a maker that prints its archive, nothing is written at
// Archive, and a caller that wants a file there must write the returned bytes. A failing command
// is recorded but does not stop the test, since ASSERT macros cannot be used in a function that
// returns a value.
TBytes MakeArchive(const TMaker& Maker, const fs::path& Tree, const fs::path& Archive) {
  const TProcessResult Made = RunProcess(Maker.Command(Archive.string()), {Tree, ""});
  EXPECT_EQ(Made.ExitCode, 0) << Describe(Made);
  if (Maker.ToStandardOutput) return TBytes(Made.Out.begin(), Made.Out.end());
  return ReadFileBytes(Archive);
}

// One way to spoil an archive. Apply gets the whole archive and returns a damaged copy, leaving
// its argument as it was.
struct TDamageKind {
  std::string Name;
  TBytes (*Apply)(const TBytes& Whole);
};

// Searches backwards, so the last signature wins over the same four bytes inside an entry's data.
// The start is 22 bytes before the end, the length of an end record without a comment, which means
// Bytes must hold at least 22 or the subtraction wraps. Without a match it returns Bytes.size(),
// one past the last valid offset.
size_t EndRecordAt(const TBytes& Bytes) {
  for (size_t At = Bytes.size() - 22;; --At) {
    if (Bytes[At] == 'P' && Bytes[At + 1] == 'K' && Bytes[At + 2] == 5 && Bytes[At + 3] == 6) return At;
    if (At == 0) return Bytes.size();
  }
}

// Size must not exceed Whole.size(), since it is used as an iterator offset without a check.
TBytes CutTo(const TBytes& Whole, size_t Size) { return TBytes(Whole.begin(), Whole.begin() + static_cast<ptrdiff_t>(Size)); }

// The cuts multiply before they divide: 250000 * 99 / 100 gives 247500, where 99 / 100 first would
// give 0. The 70000 bytes of junk exceed the 65557 that an end record with the longest possible
// comment can take, so a search limited to that span from the end misses the record. The stub
// moves local headers away from the offsets they were written at, on top of losing the second
// half.
const std::vector<TDamageKind>& DamageKinds() {
  static const std::vector<TDamageKind> Rows = {
      {"Cut10", [](const TBytes& W) { return CutTo(W, W.size() / 10); }},
      {"Cut50", [](const TBytes& W) { return CutTo(W, W.size() / 2); }},
      {"Cut99", [](const TBytes& W) { return CutTo(W, W.size() * 99 / 100); }},
      {"OneByteShort", [](const TBytes& W) { return CutTo(W, W.size() - 1); }},
      {"DirectoryZeroed",
       [](const TBytes& W) {
         TBytes B = W;
         const size_t End = EndRecordAt(B);
         // The directory's offset is stored little-endian at 16 in the end record: bytes 10 27 00
         // 00 in hex give 10000. The top byte is widened before its shift, because 0x80 << 24 as
         // an int turns negative and would fill the upper half of a 64-bit size_t with ones.
         const size_t Directory = B[End + 16] | B[End + 17] << 8 | B[End + 18] << 16 | static_cast<size_t>(B[End + 19]) << 24;
         // Whatever lies between the directory's start and the end record is zeroed, while the end
         // record itself survives and still points there. The min keeps the range valid when the
         // stored offset lies beyond the record: it is then empty.
         std::fill(B.begin() + static_cast<ptrdiff_t>(std::min(Directory, End)), B.begin() + static_cast<ptrdiff_t>(End), 0);
         return B;
       }},
      {"EndRecordZeroed",
       [](const TBytes& W) {
         TBytes B = W;
         // Zeroes to the end of the file, so a comment after the record would go too; the
         // directory before it stays intact.
         std::fill(B.begin() + static_cast<ptrdiff_t>(EndRecordAt(B)), B.end(), 0);
         return B;
       }},
      {"JunkAppended",
       [](const TBytes& W) {
         TBytes B = W;
         const TBytes Junk = MixedData(70000, 5);
         B.insert(B.end(), Junk.begin(), Junk.end());
         return B;
       }},
      {"StubThenCut",
       [](const TBytes& W) {
         TBytes B = BytesOf(TextOf(MixedData(4000, 6)));
         B.insert(B.end(), W.begin(), W.begin() + static_cast<ptrdiff_t>(W.size() / 2));
         return B;
       }},
  };
  return Rows;
}

// Files below Folder that equal their original below Tree, and whether any differs.
struct TOutcome {
  // Extracted files with the bytes of their original.
  int Same = 0;
  // Extracted files with other bytes, or with no original of that name.
  int Differ = 0;
};

// Walks what was extracted, not the tree, so a file that was never written counts in neither
// number. Thirty files written, one of them short, give Same 29 and Differ 1, however many the
// tree holds.
TOutcome Compare(const fs::path& Tree, const fs::path& Folder) {
  TOutcome Outcome;
  for (const std::string& File : FilesBelow(Folder)) {
    const fs::path Original = Tree / File;
    if (Exists(Original) && ReadFileBytes(Original) == ReadFileBytes(Folder / File)) {
      ++Outcome.Same;
    } else {
      ++Outcome.Differ;
    }
  }
  return Outcome;
}

// Indexes into Makers() and DamageKinds(); the parameter of one test.
struct TCase {
  size_t Maker;
  size_t Damage;
};

// Joins the two rows' names, as in ZipR_Cut50; the underscore is the one separator GoogleTest
// allows in a parameter's name.
std::string CaseName(const TCase& Case) { return Makers()[Case.Maker].Name + "_" + DamageKinds()[Case.Damage].Name; }

// The full cross product: 7 makers by 8 damages make 56 cases, grouped by maker.
std::vector<TCase> Cases() {
  std::vector<TCase> Rows;
  for (size_t Maker = 0; Maker < Makers().size(); ++Maker)
    for (size_t Damage = 0; Damage < DamageKinds().size(); ++Damage) Rows.push_back({Maker, Damage});
  return Rows;
}

class DamagedPeerArchive : public ::testing::TestWithParam<TCase> {
protected:
  // GoogleTest builds a new fixture for each case, so the cases share no files.
  TTempFolder Dir;
};

TEST_P(DamagedPeerArchive, GivesBackAtLeastWhatSevenZipAndBsdtarDo) {
  const fs::path Tree = Dir.Path("tree");
  MakeTree(Tree);
  const TBytes Whole = MakeArchive(Makers()[GetParam().Maker], Tree, Dir.Path("whole.zip"));
  // MakeArchive does not stop the test when its command fails, so this does. It also gives
  // EndRecordAt the 22 bytes it needs.
  ASSERT_GT(Whole.size(), 1000u);
  const fs::path Damaged = Dir.Path("damaged.zip");
  WriteFileBytes(Damaged, DamageKinds()[GetParam().Damage].Apply(Whole));

  const TProcessResult Ours = RunTool({"extract", Damaged.string(), Dir.Path("ours").string()});
  // The folder is made beforehand for both peers: bsdtar is run inside its own, and a peer that
  // writes nothing still leaves a folder to compare.
  MakeFolder(Dir.Path("7zz"));
  // The peers' exit codes are ignored, as they may well complain about damaged input; only the
  // files they leave count. The -o switch takes its folder joined on, without a space.
  RunProcess({"7zz", "x", "-y", "-bd", "-bso0", "-bse0", "-o" + Dir.Path("7zz").string(), Damaged.string()});
  MakeFolder(Dir.Path("bsdtar"));
  RunProcess({"bsdtar", "-xf", Damaged.string()}, {Dir.Path("bsdtar"), ""});

  const TOutcome Mine = Compare(Tree, Dir.Path("ours"));
  const TOutcome Seven = Compare(Tree, Dir.Path("7zz"));
  const TOutcome Tar = Compare(Tree, Dir.Path("bsdtar"));
  // Printed before the checks, so that a failing case gives its row of the table as well.
  std::cout << "[table] " << CaseName(GetParam()) << ": corvane-zip " << Mine.Same << " whole, " << Mine.Differ
            << " damaged; 7zz " << Seven.Same << " whole, " << Seven.Differ << " damaged; bsdtar " << Tar.Same
            << " whole, " << Tar.Differ << " damaged (exit " << Ours.ExitCode << ")\n";
  // A lower bound only: giving back more than the peers passes. Their damaged files are shown in
  // the table but not held against them.
  EXPECT_GE(Mine.Same, std::max(Seven.Same, Tar.Same)) << Describe(Ours);
  EXPECT_EQ(Mine.Differ, 0) << Describe(Ours);
  EXPECT_EQ(Ours.ExitCode, 1) << Describe(Ours);  // every damage here takes the directory
}

INSTANTIATE_TEST_SUITE_P(Peers, DamagedPeerArchive, ::testing::ValuesIn(Cases()),
                         [](const auto& Info) { return CaseName(Info.param); });

// ---------------------------------------------------------------- what corvane-zip says

constexpr const char* Notice =
    "corvane-zip: no readable central directory (truncated or damaged: no end of central directory record "
    "found); the entries are read from their local headers\n";

// Holds the first half of the zip command's archive, and the entry names of the whole one to check
// against.
class HalfCutArchive : public ::testing::Test {
protected:
  void SetUp() override {
    MakeTree(Dir.Path("tree"));
    const TBytes Whole = MakeArchive(Makers()[0], Dir.Path("tree"), Dir.Path("whole.zip"));
    WriteFileBytes(Half, CutTo(Whole, Whole.size() / 2));
    // Asked of the whole archive, since the half has lost the directory that zipinfo reads. With
    // -1 it prints one bare name per line, folders included, so there are more names than files.
    const TProcessResult Listed = RunProcess({"zipinfo", "-1", Dir.Path("whole.zip").string()});
    Names = Lines(Listed.Out);
  }
  // The broken entry's line: the first entry not whole.
  std::string BrokenLine(size_t Whole) const {
    // Entries are counted from 0, so with 30 whole ones, Names[30] is the one the cut went
    // through. Whole must be below Names.size().
    return "corvane-zip: " + Names[Whole] + ": the entry is cut short";
  }

  TTempFolder Dir;
  // Initialized from Dir, so it has to be declared after it.
  fs::path Half = Dir.Path("half.zip");
  std::vector<std::string> Names;  // in the archive's order
};

TEST_F(HalfCutArchive, ListTestAndExtractSayItOnceNameTheBrokenEntryAndFail) {
  const TProcessResult Listed = RunTool({"list", Half.string(), "--tsv"});
  EXPECT_EQ(Listed.ExitCode, 1);
  // The tab-separated listing has one line per whole entry and no heading, so its line count is
  // the number that the messages below are checked against.
  const size_t Whole = Lines(Listed.Out).size();
  // Guards against a trivial pass with hardly an entry left; the next check makes Names[Whole] a
  // valid index.
  ASSERT_GT(Whole, 10u);
  ASSERT_LT(Whole, Names.size());
  // The complete text is compared, so a notice given twice or a second broken entry fails here.
  // The runs of test and extract are then held to this same text.
  EXPECT_EQ(Listed.Err, Notice + BrokenLine(Whole) + "\n");

  const TProcessResult Tested = RunTool({"test", Half.string()});
  EXPECT_EQ(Tested.ExitCode, 1);
  EXPECT_EQ(Tested.Out, std::to_string(Whole) + " entries whole, read from their local headers\n");
  EXPECT_EQ(Tested.Err, Listed.Err);

  const TProcessResult Extracted = RunTool({"extract", Half.string(), Dir.Path("out").string()});
  EXPECT_EQ(Extracted.ExitCode, 1);
  EXPECT_EQ(Extracted.Err, Listed.Err);
  EXPECT_FALSE(Exists(Dir.Path("out") / Names[Whole]));
}

TEST_F(HalfCutArchive, RepairWritesTheWholeEntriesWithADirectory) {
  const TProcessResult Repaired = RunTool({"repair", Half.string(), Dir.Path("fixed.zip").string()});
  // Success is expected even though the source is damaged, unlike for list, test and extract,
  // which exit 1 on the same file.
  EXPECT_EQ(Repaired.ExitCode, 0) << Describe(Repaired);
  const size_t Whole = Lines(RunTool({"list", Half.string(), "--tsv"}).Out).size();
  EXPECT_EQ(Repaired.Out, std::to_string(Whole) + " entries written to " + Dir.Path("fixed.zip").string() + "\n");
  const TProcessResult Checked = RunProcess({"unzip", "-tq", Dir.Path("fixed.zip").string()});
  EXPECT_EQ(Checked.ExitCode, 0) << Describe(Checked);
  const TProcessResult Listed = RunProcess({"zipinfo", "-1", Dir.Path("fixed.zip").string()});
  // The whole entries are the first ones in the archive, so the repaired directory must list
  // exactly that prefix of Names, in order.
  EXPECT_EQ(Lines(Listed.Out), std::vector<std::string>(Names.begin(), Names.begin() + static_cast<ptrdiff_t>(Whole)));
}

TEST(StandardStreams, AnArchiveChangedInPlaceCannotBeAPipe) {
  const TProcessResult Added = RunTool({"add", "-", "file.txt"});
  // Exit code 2 marks a refused command line, as opposed to 1 for an archive with something wrong
  // in it.
  EXPECT_EQ(Added.ExitCode, 2);
  EXPECT_EQ(Added.Err, "corvane-zip: add: the archive cannot be '-': it is changed in place; try 'corvane-zip --help'\n");
}

TEST(StandardStreams, WhatReadsTheArchiveTwiceOrTakesStandardInputTwiceCannotHaveAPipe) {
  const struct {
    std::vector<std::string> Args;
    // Only the middle of the message; the program's name and the hint at --help are added in the
    // loop.
    std::string Err;
  } Rows[] = {
      {{"repair", "-", "out.zip"}, "repair: the archive cannot be '-': it is read again to be copied"},
      {{"delete", "-", "name"}, "delete: the archive cannot be '-': it is changed in place"},
      {{"test", "--password-file", "-", "-"},
       "test: the archive and the password cannot both come from standard input"},
  };
  for (const auto& Row : Rows) {
    const TProcessResult Refused = RunTool(Row.Args);
    EXPECT_EQ(Refused.ExitCode, 2);
    EXPECT_EQ(Refused.Err, "corvane-zip: " + Row.Err + "; try 'corvane-zip --help'\n");
  }
}

// ---------------------------------------------------------------- through pipes

// A listing's lines without their time: 7-Zip keeps an entry's exact time in its central header
// alone, which a stream gives last.
std::vector<std::string> WithoutTimes(const std::string& Listing) {
  std::vector<std::string> Rows = Lines(Listing);
  for (std::string& Row : Rows) {
    size_t Field = 0;
    // Five tabs skipped put Field at the start of the sixth column, so a row needs at least five.
    for (int Tab = 0; Tab < 5; ++Tab) Field = Row.find('\t', Field) + 1;
    // The tabs on both sides stay, so later columns keep their place: a, b, c, d, e, time, g
    // becomes a, b, c, d, e, nothing, g. If the time is the last column, find returns npos and
    // erase stops at the row's end.
    Row.erase(Field, Row.find('\t', Field) - Field);
  }
  return Rows;
}

// The parameter is an index into Makers().
class PipedPeerArchive : public ::testing::TestWithParam<size_t> {
protected:
  TTempFolder Dir;
};

TEST_P(PipedPeerArchive, ExtractsFromStandardInputAsFromTheFile) {
  const fs::path Tree = Dir.Path("tree");
  MakeTree(Tree);
  const fs::path Archive = Dir.Path("whole.zip");
  // Needed for the makers that print their archive, which leave no file at this path; for the
  // others it writes the same bytes again.
  WriteFileBytes(Archive, MakeArchive(Makers()[GetParam()], Tree, Archive));
  const TProcessResult FromFile = RunTool({"extract", Archive.string(), Dir.Path("file").string()});
  ASSERT_EQ(FromFile.ExitCode, 0) << Describe(FromFile);
  // The second option names the file to give as standard input; the first, left empty here, is the
  // working folder.
  const TProcessResult FromPipe = RunTool({"extract", "-", Dir.Path("pipe").string()}, {"", Archive});
  ASSERT_EQ(FromPipe.ExitCode, 0) << Describe(FromPipe);
  EXPECT_EQ(TreeDifference(Dir.Path("file"), Dir.Path("pipe")), "");
  // Checked against the source tree as well, or an error shared by both ways of reading would go
  // unnoticed.
  EXPECT_EQ(TreeDifference(Tree, Dir.Path("pipe")), "");
  EXPECT_EQ(RunTool({"test", "-"}, {"", Archive}).ExitCode, 0);
  const TProcessResult Listed = RunTool({"list", "-", "--tsv"}, {"", Archive});
  EXPECT_EQ(Listed.ExitCode, 0) << Describe(Listed);
  EXPECT_EQ(WithoutTimes(Listed.Out), WithoutTimes(RunTool({"list", Archive.string(), "--tsv"}).Out));
}

// Cut at half, the stream gives back what the file does, names the same broken entry and writes
// no file for it.
TEST_P(PipedPeerArchive, ACutStreamGivesWhatTheCutFileGives) {
  const fs::path Tree = Dir.Path("tree");
  MakeTree(Tree);
  const TBytes Whole = MakeArchive(Makers()[GetParam()], Tree, Dir.Path("whole.zip"));
  const fs::path Cut = Dir.Path("cut.zip");
  WriteFileBytes(Cut, CutTo(Whole, Whole.size() / 2));
  const TProcessResult FromFile = RunTool({"extract", Cut.string(), Dir.Path("file").string()});
  const TProcessResult FromPipe = RunTool({"extract", "-", Dir.Path("pipe").string()}, {"", Cut});
  EXPECT_EQ(FromPipe.ExitCode, 1) << Describe(FromPipe);
  EXPECT_EQ(TreeDifference(Dir.Path("file"), Dir.Path("pipe")), "");
  // Two empty folders would be equal too, so the comparison above means something only when enough
  // files came out.
  EXPECT_GT(FilesBelow(Dir.Path("pipe")).size(), 10u);
  const std::vector<std::string> FileLines = Lines(FromFile.Err);
  ASSERT_EQ(FileLines.size(), 2u) << Describe(FromFile);  // the notice, then the broken entry
  // The order is reversed from the file's: a stream comes upon the broken entry first and learns
  // only at its end that no directory follows.
  EXPECT_EQ(Lines(FromPipe.Err),
            (std::vector<std::string>{
                FileLines[1], "corvane-zip: no central directory after the entries; they were read from their local headers"}));
}

// Range leaves out its upper bound, so the parameters run from 0 to 6, one per maker.
INSTANTIATE_TEST_SUITE_P(Peers, PipedPeerArchive, ::testing::Range<size_t>(0, Makers().size()),
                         [](const auto& Info) { return Makers()[Info.param].Name; });

// Nobody can be asked about a file that stands: it is replaced, or kept with --skip-existing.
TEST(PipedExtract, ReplacesWhatStandsUnlessToldToSkipIt) {
  TTempFolder Dir;
  MakeTree(Dir.Path("tree"));
  const fs::path Archive = Dir.Path("whole.zip");
  // The returned bytes are not needed, because row 0 writes its archive to the path itself.
  MakeArchive(Makers()[0], Dir.Path("tree"), Archive);
  // Skipping goes first, while noise.bin is the only file standing. In the other order
  // src/file0.txt would already be there from the first round, and its check would not show that
  // the skipping run extracts anything.
  for (const bool Skip : {true, false}) {
    WriteFile(Dir.Path("out/noise.bin"), "mine");
    std::vector<std::string> Args = {"extract", "-", Dir.Path("out").string()};
    if (Skip) Args.push_back("--skip-existing");
    const TProcessResult Extracted = RunTool(Args, {"", Archive});
    EXPECT_EQ(Extracted.ExitCode, 0) << Describe(Extracted);
    // One check for both rounds: the old content must survive exactly when skipping was asked for.
    EXPECT_EQ(ReadFileBytes(Dir.Path("out/noise.bin")) == BytesOf("mine"), Skip);
    EXPECT_EQ(ReadFileBytes(Dir.Path("out/src/file0.txt")), ReadFileBytes(Dir.Path("tree/src/file0.txt")));
  }
}

// The central directory of a whole archive that gives its first entry another CRC-32 than its
// local header and data.
TEST(PipedArchiveDirectory, ADirectoryThatDiffersFromTheLocalHeadersIsAWarningAndFails) {
  TTempFolder Dir;
  MakeTree(Dir.Path("tree"));
  TBytes Bytes = MakeArchive(Makers()[0], Dir.Path("tree"), Dir.Path("whole.zip"));
  const TBytes Central = {0x50, 0x4b, 0x01, 0x02};
  // The first match of a central header's signature is taken as the first entry's record; its
  // fields are addressed from here, with the CRC-32 at 16, the name's length at 28 and the name at
  // 46.
  const size_t At = static_cast<size_t>(std::search(Bytes.begin(), Bytes.end(), Central.begin(), Central.end()) - Bytes.begin());
  // Formats the little-endian field as the tool prints it: bytes 78 56 34 12 in hex give
  // "12345678". Text has room for the eight digits and the closing zero.
  const auto CrcAt = [&](size_t Field) {
    char Text[9];
    std::snprintf(Text, sizeof Text, "%08x", Bytes[Field] | Bytes[Field + 1] << 8 | Bytes[Field + 2] << 16 | static_cast<unsigned>(Bytes[Field + 3]) << 24);
    return std::string(Text);
  };
  // Must be read before the next line changes the field; the expected message needs both values.
  const std::string True = CrcAt(At + 16);
  // Flipping all bits of a byte is sure to change it. This is the lowest byte, so the two numbers
  // in the warning differ in their last two digits.
  Bytes[At + 16] ^= 0xff;
  const std::string Name(Bytes.begin() + static_cast<ptrdiff_t>(At + 46),
                         Bytes.begin() + static_cast<ptrdiff_t>(At + 46 + (Bytes[At + 28] | Bytes[At + 29] << 8)));
  const fs::path Archive = Dir.Path("differs.zip");
  WriteFileBytes(Archive, Bytes);
  const TProcessResult Tested = RunTool({"test", "-"}, {"", Archive});
  EXPECT_EQ(Tested.ExitCode, 1);
  EXPECT_EQ(Tested.Err, "corvane-zip: warning: " + Name + ": the central directory gives CRC-32 " + CrcAt(At + 16) +
                            ", the local header and data " + True + "\n");
}

// Files large enough to be written in pieces, whose sizes are known only once written, get data
// descriptors; plain and encrypted.
class CreateToStandardOutput : public ::testing::TestWithParam<bool> {};

// Creates once to standard output, then has the saved archive checked by peers, tested and
// extracted from standard input, and tested again as a file.
TEST_P(CreateToStandardOutput, WritesAnArchiveThePeersAccept) {
  const bool Encrypted = GetParam();
  TTempFolder Dir;
  MakeTree(Dir.Path("tree"));
  WriteFile(Dir.Path("tree/large.txt"), TextOf(MixedData(9 << 20, 7)));
  WriteFileBytes(Dir.Path("tree/large.bin"), MixedData(6 << 20, 8));
  // The line break is not part of the password: 7-Zip is given plain "secret" below.
  WriteFile(Dir.Path("password"), "secret\n");
  std::vector<std::string> Create = {"create", "-", "tree"};
  std::vector<std::string> Read;
  if (Encrypted) {
    Create.insert(Create.end(), {"--encrypt", "--password-file", "password"});
    // A full path, as the reading commands run without the working folder that lets create use the
    // bare name.
    Read = {"--password-file", Dir.Path("password").string()};
  }
  // Run in the temporary folder, so that "tree" is relative and the entries' names begin with it;
  // the extracted copy is therefore found at back/tree.
  const TProcessResult Made = RunTool(Create, {Dir.Path(), ""});
  ASSERT_EQ(Made.ExitCode, 0) << Describe(Made);
  // The dash has to mean standard output, not a file of that name.
  EXPECT_FALSE(Exists(Dir.Path("-")));
  const fs::path Archive = Dir.Path("out.zip");
  WriteFile(Archive, Made.Out);
  // unzip and Python's zipfile read no AES.
  std::vector<std::vector<std::string>> Checks = {
      {"7zz", "t", Archive.string()},
      {"python3", "-c",
       "import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
       "sys.exit(0 if any(i.flag_bits & 8 for i in z.infolist()) else 1)",
       Archive.string()}};
  if (Encrypted) {
    // Row 0 must stay the 7-Zip command. The Python row beside it needs no password: it reads only
    // the directory's flags and succeeds when some entry has bit 3, the mark of a data descriptor.
    Checks[0].push_back("-psecret");
  } else {
    Checks.push_back({"unzip", "-tq", Archive.string()});
    Checks.push_back({"python3", "-m", "zipfile", "-t", Archive.string()});
  }
  for (const std::vector<std::string>& Check : Checks) {
    const TProcessResult Checked = RunProcess(Check);
    EXPECT_EQ(Checked.ExitCode, 0) << Describe(Checked);
  }
  std::vector<std::string> Test = {"test", "-"};
  Test.insert(Test.end(), Read.begin(), Read.end());
  const TProcessResult Tested = RunTool(Test, {"", Archive});
  EXPECT_EQ(Tested.ExitCode, 0) << Describe(Tested);
  // No warning either, so the directory agreed with what the stream had given before it.
  EXPECT_EQ(Tested.Err, "");
  std::vector<std::string> Extract = {"extract", "-", Dir.Path("back").string()};
  Extract.insert(Extract.end(), Read.begin(), Read.end());
  const TProcessResult Back = RunTool(Extract, {"", Archive});
  EXPECT_EQ(Back.ExitCode, 0) << Describe(Back);
  EXPECT_EQ(TreeDifference(Dir.Path("tree"), Dir.Path("back/tree")), "");
  // Puts the file's path in place of the dash and keeps the password options after it, so the same
  // archive is tested with its directory at hand.
  Test[1] = Archive.string();
  EXPECT_EQ(RunTool(Test).ExitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Pipes, CreateToStandardOutput, ::testing::Bool(),
                         [](const auto& Info) { return Info.param ? "Encrypted" : "Plain"; });

}  // namespace
}  // namespace corvane::test
