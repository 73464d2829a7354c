// Peers' archives damaged as downloads and disks damage them, extracted by corvane-zip beside
// 7-Zip and bsdtar: corvane-zip must give back at least as many entries byte for byte as the
// better of them, write no file that differs from its original, and exit 1.
#include <gtest/gtest.h>

#include <algorithm>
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

// A generated tree is packed by several peer tools, and the archives are damaged in memory or
// piped whole. The first suite crosses the Makers table with the DamageKinds table, extracts each
// damaged archive with three tools and counts the files equal to the tree. HalfCutArchive then
// pins the exact messages and exit codes of corvane-zip for an archive cut in half, and its
// repair. The last tests cover standard input and output. The peer programs have to be installed,
// since the tests run them as processes.
constexpr int SourceFiles = 73;

// A folder of source-like text files of many sizes, and one of noise.
void MakeTree(const fs::path& Root) {
  // The product is taken before the remainder, so file 22 has 200 + 20614 % 20000 = 814 bytes. The
  // sizes stay between 200 and 20199, and the file number is also the seed, which makes a run
  // repeatable.
  for (int File = 0; File < SourceFiles; ++File) {
    const std::string Folder = File % 3 == 0 ? "src/" : File % 3 == 1 ? "src/sub/" : "docs/";
    WriteFile(Root / (Folder + "file" + std::to_string(File) + ".txt"),
              TextOf(MixedData(static_cast<size_t>(200 + File * 937 % 20000), static_cast<uint32_t>(File))));
  }
  WriteFileBytes(Root / "noise.bin", MixedData(50000, 99));
}

struct TMaker {
  std::string Name;
  // Run in the tree's folder, writing the archive at the path given.
  std::vector<std::string> (*Command)(const std::string& Archive);
  // When true, the archive is the command's captured output and the path handed to Command goes
  // unused.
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

// The order and the number of rows matter: HalfCutArchive takes row 0, and PipedPeerArchive runs
// over a fixed range of six. The names become parts of test names, so they must be unique and made
// of letters and digits.
const std::vector<TMaker>& Makers() {
  static const std::vector<TMaker> Rows = {
      {"ZipR", [](const std::string& A) { return std::vector<std::string>{"zip", "-qr", A, "."}; }, false},
      {"ZipToPipe", [](const std::string&) { return std::vector<std::string>{"zip", "-qr", "-", "."}; }, true},
      {"ZipStoredToPipe", [](const std::string&) { return std::vector<std::string>{"zip", "-0qr", "-", "."}; },
       true},
      {"PythonStream", [](const std::string& A) { return std::vector<std::string>{"python3", "-c", PythonStream, A}; },
       false},
      {"Bsdtar", [](const std::string& A) { return std::vector<std::string>{"bsdtar", "--format", "zip", "-cf", A, "."}; },
       false},
      {"SevenZip", [](const std::string& A) { return std::vector<std::string>{"7zz", "a", "-tzip", "-bd", "-bso0", A, "."}; },
       false},
  };
  return Rows;
}

// The command runs inside Tree, so entry names are relative to it. Archive should lie outside
// Tree, or the tool could pack its own output.
TBytes MakeArchive(const TMaker& Maker, const fs::path& Tree, const fs::path& Archive) {
  const TProcessResult Made = RunProcess(Maker.Command(Archive.string()), {Tree, ""});
  EXPECT_EQ(Made.ExitCode, 0) << Describe(Made);
  if (Maker.ToStandardOutput) return TBytes(Made.Out.begin(), Made.Out.end());
  return ReadFileBytes(Archive);
}

struct TDamageKind {
  std::string Name;
  TBytes (*Apply)(const TBytes& Whole);
};

// Searches backwards from 22 bytes before the end, the size of an end record without a comment,
// and gives Bytes.size() when there is none. Bytes must hold at least 22 bytes, or the unsigned
// start wraps round. Testing for 0 before the decrement ends the loop at the front.
size_t EndRecordAt(const TBytes& Bytes) {
  for (size_t At = Bytes.size() - 22;; --At) {
    if (Bytes[At] == 'P' && Bytes[At + 1] == 'K' && Bytes[At + 2] == 5 && Bytes[At + 3] == 6) return At;
    if (At == 0) return Bytes.size();
  }
}

TBytes CutTo(const TBytes& Whole, size_t Size) { return TBytes(Whole.begin(), Whole.begin() + static_cast<ptrdiff_t>(Size)); }

// The cuts round down: of 12345 bytes, Cut10 keeps 1234, Cut50 6172 and Cut99 12221. Each Apply
// returns a new array and leaves Whole as it was.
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
         // The directory's offset, little-endian at byte 16 of the end record: 00 01 02 00 gives
         // 131328. The top byte is widened before its shift so that it cannot land in the sign bit
         // of an int.
         const size_t Directory = B[End + 16] | B[End + 17] << 8 | B[End + 18] << 16 | static_cast<size_t>(B[End + 19]) << 24;
         // The end record stays and still points at the zeroed range. The min leaves an empty
         // range if the offset lies behind the record.
         std::fill(B.begin() + static_cast<ptrdiff_t>(std::min(Directory, End)), B.begin() + static_cast<ptrdiff_t>(End), 0);
         return B;
       }},
      {"EndRecordZeroed",
       [](const TBytes& W) {
         TBytes B = W;
         // The directory itself survives, but the record that tells where it starts is gone.
         std::fill(B.begin() + static_cast<ptrdiff_t>(EndRecordAt(B)), B.end(), 0);
         return B;
       }},
      {"JunkAppended",
       [](const TBytes& W) {
         TBytes B = W;
         // An archive comment has at most 65535 bytes, so 70000 bytes of junk push the end record
         // out of reach of a search that allows for the longest comment.
         const TBytes Junk = MixedData(70000, 5);
         B.insert(B.end(), Junk.begin(), Junk.end());
         return B;
       }},
      {"StubThenCut",
       [](const TBytes& W) {
         // The text in front shifts every local header, so the archive no longer starts at byte 0
         // and offsets counted from there would be wrong, on top of the lost second half.
         TBytes B = BytesOf(TextOf(MixedData(4000, 6)));
         B.insert(B.end(), W.begin(), W.begin() + static_cast<ptrdiff_t>(W.size() / 2));
         return B;
       }},
  };
  return Rows;
}

// Files below Folder that equal their original below Tree, and whether any differs.
struct TOutcome {
  int Same = 0;
  int Differ = 0;
};

// Walks what was extracted, not the tree, so an entry that was not given back adds to neither
// count.
TOutcome Compare(const fs::path& Tree, const fs::path& Folder) {
  TOutcome Outcome;
  for (const std::string& File : FilesBelow(Folder)) {
    const fs::path Original = Tree / File;
    if (Exists(Original) && ReadFileBytes(Original) == ReadFileBytes(Folder / File)) {
      ++Outcome.Same;
    } else {
      // Also reached by a file that has no original at all, such as one written under a damaged
      // name.
      ++Outcome.Differ;
    }
  }
  return Outcome;
}

// Indexes into Makers() and DamageKinds().
struct TCase {
  size_t Maker;
  size_t Damage;
};

std::string CaseName(const TCase& Case) { return Makers()[Case.Maker].Name + "_" + DamageKinds()[Case.Damage].Name; }

// Six makers by eight kinds of damage give 48 cases.
std::vector<TCase> Cases() {
  std::vector<TCase> Rows;
  for (size_t Maker = 0; Maker < Makers().size(); ++Maker)
    for (size_t Damage = 0; Damage < DamageKinds().size(); ++Damage) Rows.push_back({Maker, Damage});
  return Rows;
}

class DamagedPeerArchive : public ::testing::TestWithParam<TCase> {
protected:
  TTempFolder Dir;
};

TEST_P(DamagedPeerArchive, GivesBackAtLeastWhatSevenZipAndBsdtarDo) {
  const fs::path Tree = Dir.Path("tree");
  MakeTree(Tree);
  const TBytes Whole = MakeArchive(Makers()[GetParam().Maker], Tree, Dir.Path("whole.zip"));
  // Stops here if the maker produced nothing usable; the damage functions index back from the end
  // and need a real archive.
  ASSERT_GT(Whole.size(), 1000u);
  const fs::path Damaged = Dir.Path("damaged.zip");
  WriteFileBytes(Damaged, DamageKinds()[GetParam().Damage].Apply(Whole));

  const TProcessResult Ours = RunTool({"extract", Damaged.string(), Dir.Path("ours").string()});
  MakeFolder(Dir.Path("7zz"));
  // The peers' exit codes are ignored, as they may well fail on such input; what they left on disk
  // is what counts. With -y, 7-Zip does not wait for an answer.
  RunProcess({"7zz", "x", "-y", "-bd", "-bso0", "-bse0", "-o" + Dir.Path("7zz").string(), Damaged.string()});
  MakeFolder(Dir.Path("bsdtar"));
  // bsdtar extracts into its working folder, which therefore has to exist first.
  RunProcess({"bsdtar", "-xf", Damaged.string()}, {Dir.Path("bsdtar"), ""});

  const TOutcome Mine = Compare(Tree, Dir.Path("ours"));
  const TOutcome Seven = Compare(Tree, Dir.Path("7zz"));
  const TOutcome Tar = Compare(Tree, Dir.Path("bsdtar"));
  // Printed for passing cases too, so the log shows how the three tools compare.
  std::cout << "[table] " << CaseName(GetParam()) << ": corvane-zip " << Mine.Same << " whole, " << Mine.Differ
            << " damaged; 7zz " << Seven.Same << " whole, " << Seven.Differ << " damaged; bsdtar " << Tar.Same
            << " whole, " << Tar.Differ << " damaged (exit " << Ours.ExitCode << ")\n";
  // Compares counts, not names: giving back other entries than a peer is accepted as long as there
  // are no fewer.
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

// SetUp packs the tree with the first maker, keeps half of the archive, and has zipinfo list the
// names of the whole one. Since the entries lie in that order, the ones that survive the cut are a
// prefix of Names.
class HalfCutArchive : public ::testing::Test {
protected:
  void SetUp() override {
    MakeTree(Dir.Path("tree"));
    const TBytes Whole = MakeArchive(Makers()[0], Dir.Path("tree"), Dir.Path("whole.zip"));
    WriteFileBytes(Half, CutTo(Whole, Whole.size() / 2));
    const TProcessResult Listed = RunProcess({"zipinfo", "-1", Dir.Path("whole.zip").string()});
    Names = Lines(Listed.Out);
  }
  // The broken entry's line: the first entry not whole.
  std::string BrokenLine(size_t Whole) const {
    // Names counts from 0, so with 40 whole entries the broken one is Names[40].
    return "corvane-zip: " + Names[Whole] + ": the entry is cut short";
  }

  TTempFolder Dir;
  // Declared after Dir because its initializer uses Dir, and members are initialized in the order
  // of declaration.
  fs::path Half = Dir.Path("half.zip");
  std::vector<std::string> Names;  // in the archive's order
};

TEST_F(HalfCutArchive, ListTestAndExtractSayItOnceNameTheBrokenEntryAndFail) {
  const TProcessResult Listed = RunTool({"list", Half.string(), "--tsv"});
  EXPECT_EQ(Listed.ExitCode, 1);
  // The listing has one line for each whole entry and no heading, so its line count serves as the
  // index of the broken entry.
  const size_t Whole = Lines(Listed.Out).size();
  ASSERT_GT(Whole, 10u);
  // Keeps Names[Whole] within range below.
  ASSERT_LT(Whole, Names.size());
  // Equality with the full error output also rules out a repeated notice or a second broken entry
  // being named.
  EXPECT_EQ(Listed.Err, Notice + BrokenLine(Whole) + "\n");

  const TProcessResult Tested = RunTool({"test", Half.string()});
  EXPECT_EQ(Tested.ExitCode, 1);
  EXPECT_EQ(Tested.Out, std::to_string(Whole) + " entries whole, read from their local headers\n");
  EXPECT_EQ(Tested.Err, Listed.Err);

  const TProcessResult Extracted = RunTool({"extract", Half.string(), Dir.Path("out").string()});
  EXPECT_EQ(Extracted.ExitCode, 1);
  EXPECT_EQ(Extracted.Err, Listed.Err);
  // The broken entry must not leave a partial file behind.
  EXPECT_FALSE(Exists(Dir.Path("out") / Names[Whole]));
}

TEST_F(HalfCutArchive, RepairWritesTheWholeEntriesWithADirectory) {
  const TProcessResult Repaired = RunTool({"repair", Half.string(), Dir.Path("fixed.zip").string()});
  // Repair succeeds with 0 on the same input for which list, test and extract give 1.
  EXPECT_EQ(Repaired.ExitCode, 0) << Describe(Repaired);
  const size_t Whole = Lines(RunTool({"list", Half.string(), "--tsv"}).Out).size();
  EXPECT_EQ(Repaired.Out, std::to_string(Whole) + " entries written to " + Dir.Path("fixed.zip").string() + "\n");
  const TProcessResult Checked = RunProcess({"unzip", "-tq", Dir.Path("fixed.zip").string()});
  EXPECT_EQ(Checked.ExitCode, 0) << Describe(Checked);
  const TProcessResult Listed = RunProcess({"zipinfo", "-1", Dir.Path("fixed.zip").string()});
  // The repaired archive has to hold exactly the surviving prefix, in the old order, as read by a
  // peer.
  EXPECT_EQ(Lines(Listed.Out), std::vector<std::string>(Names.begin(), Names.begin() + static_cast<ptrdiff_t>(Whole)));
}

TEST(StandardStreams, AnArchiveChangedInPlaceCannotBeAPipe) {
  const TProcessResult Added = RunTool({"add", "-", "file.txt"});
  // Wrong usage gives 2, apart from the 1 that damaged archives give.
  EXPECT_EQ(Added.ExitCode, 2);
  EXPECT_EQ(Added.Err, "corvane-zip: add: the archive cannot be '-': it is changed in place; try 'corvane-zip --help'\n");
}

// ---------------------------------------------------------------- through pipes

class PipedPeerArchive : public ::testing::TestWithParam<size_t> {
protected:
  TTempFolder Dir;
};

TEST_P(PipedPeerArchive, ExtractsFromStandardInputAsFromTheFile) {
  const fs::path Tree = Dir.Path("tree");
  MakeTree(Tree);
  const fs::path Archive = Dir.Path("whole.zip");
  // Makers that write to standard output leave no file, so the bytes are saved for them; for the
  // others this rewrites the same content.
  WriteFileBytes(Archive, MakeArchive(Makers()[GetParam()], Tree, Archive));
  const TProcessResult FromFile = RunTool({"extract", Archive.string(), Dir.Path("file").string()});
  ASSERT_EQ(FromFile.ExitCode, 0) << Describe(FromFile);
  const TProcessResult FromPipe = RunTool({"extract", "-", Dir.Path("pipe").string()}, {"", Archive});
  ASSERT_EQ(FromPipe.ExitCode, 0) << Describe(FromPipe);
  EXPECT_EQ(TreeDifference(Dir.Path("file"), Dir.Path("pipe")), "");
  // Comparing with the tree as well catches an error that both ways of extracting share.
  EXPECT_EQ(TreeDifference(Tree, Dir.Path("pipe")), "");
  EXPECT_EQ(RunTool({"test", "-"}, {"", Archive}).ExitCode, 0);
}

// The upper bound is exclusive, so rows 0 to 5 run; a new maker needs it raised.
INSTANTIATE_TEST_SUITE_P(Peers, PipedPeerArchive, ::testing::Range<size_t>(0, 6),
                         [](const auto& Info) { return Makers()[Info.param].Name; });

TEST(CreateToStandardOutput, WritesAnArchiveThePeersAccept) {
  TTempFolder Dir;
  MakeTree(Dir.Path("tree"));
  const TProcessResult Made = RunTool({"create", "-", "tree"}, {Dir.Path(), ""});
  ASSERT_EQ(Made.ExitCode, 0) << Describe(Made);
  // The dash has to mean standard output, not a file of that name.
  EXPECT_FALSE(Exists(Dir.Path("-")));
  const fs::path Archive = Dir.Path("out.zip");
  WriteFile(Archive, Made.Out);
  for (const std::vector<std::string>& Check :
       {std::vector<std::string>{"unzip", "-tq", Archive.string()},
        std::vector<std::string>{"7zz", "t", Archive.string()},
        std::vector<std::string>{"python3", "-m", "zipfile", "-t", Archive.string()}}) {
    const TProcessResult Checked = RunProcess(Check);
    EXPECT_EQ(Checked.ExitCode, 0) << Describe(Checked);
  }
  const TProcessResult Back = RunTool({"extract", "-", Dir.Path("back").string()}, {"", Archive});
  EXPECT_EQ(Back.ExitCode, 0) << Describe(Back);
  // The archive was made from the folder named tree, so its entries carry that prefix and come
  // back below back/tree.
  EXPECT_EQ(TreeDifference(Dir.Path("tree"), Dir.Path("back/tree")), "");
}

}  // namespace
}  // namespace corvane::test
