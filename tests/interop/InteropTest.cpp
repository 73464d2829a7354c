// Interop: archives that corvane-zip writes must satisfy unzip, Python's zipfile, 7-Zip and
// bsdtar, and archives that they write must list, test and extract here to the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/ZipFile.hpp"
#include "tests/support/CorvaneZip.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

constexpr size_t BigFileSize = 64 * 1024 * 1024;

// Below Root: tree/ with UTF-8 names (unless AsciiOnly), nested folders, an empty folder, an
// empty file, mixed data, and the 64 MiB file when asked for.
void MakeSourceTree(const std::string& Root, bool WithBigFile, bool AsciiOnly = false) {
  // The only file three folders below nested, so its path comes back whole only if the parents a,
  // b and c are kept or recreated on extraction.
  WriteFile(Root + "/tree/nested/a/b/c/deep.txt", "deep down\n");
  WriteFileBytes(Root + "/tree/nested/a/mixed.bin", MixedData(300 * 1024, 7));
  WriteFile(Root + "/tree/empty.txt", "");
  // The run of 20,000 z gives deflate long repeats, while the different bytes before and after it
  // would show a cut or a shift at either end.
  WriteFile(Root + "/tree/text.txt", TextOf(MixedData(1, 1)) + std::string(20000, 'z') + "\nend\n");
  // No file path implies this folder, so it survives a round trip only through an entry of its
  // own.
  MakeFolder(Root + "/tree/empty-folder");
  if (!AsciiOnly) {
    WriteFile(Root + "/tree/café/ñandú.txt", "ñandú, café\n");
    WriteFile(Root + "/tree/日本語/文書.txt", "文書\n");
  }
  if (WithBigFile) WriteFileBytes(Root + "/tree/big.bin", MixedData(BigFileSize, 64));
}

// Both checks are non-fatal, so after one peer fails the next ones still run and report.
// OutContains may stand anywhere in standard output, so whatever a peer prints around it does not
// matter.
void ExpectRuns(const std::vector<std::string>& Argv, const TProcessOptions& Options = {},
                const std::string& OutContains = "") {
  const TProcessResult Result = RunProcess(Argv, Options);
  EXPECT_EQ(Result.ExitCode, 0) << Describe(Result);
  EXPECT_NE(Result.Out.find(OutContains), std::string::npos) << Describe(Result);
}

// ---------------------------------------------------------------- what we write, others read

struct TOurArchive {
  const char* Title;
  // Applies to what corvane-zip itself writes; in the route that starts with zip, the first
  // archive is made without regard to it.
  bool Store;
  bool WithBigFile;
  // How the archive comes about, run in the source folder with the archive's path last but one.
  enum { ByCreate, ByCreateThenAdd, ByAddToZipArchive } How;
};

// Each case has a temporary folder of its own: BuildArchive fills Source and makes Archive from it
// by the case's route, and the peers then extract beside both, where the result is compared with
// Source.
class OurArchiveTest : public ::testing::TestWithParam<TOurArchive> {
protected:
  // Has to stay above Source and Archive: members are initialized in the order of declaration, and
  // both initializers call Dir.Path.
  TTempFolder Dir;
  std::string Source = Dir.Path("src");
  std::string Archive = Dir.Path("ours.zip");

  // Runs corvane-zip inside Source, so the archive gets names relative to it, such as
  // tree/text.txt. A failed ASSERT leaves only this function; the caller goes on, and the test
  // body stops later through ASSERT_NO_FATAL_FAILURE.
  void Make(const std::vector<std::string>& Args) {
    const TProcessResult Result = RunTool(Args, {Source, ""});
    ASSERT_EQ(Result.ExitCode, 0) << Describe(Result);
  }

  // The archive holds exactly what is below Source.
  void BuildArchive() {
    const TOurArchive& Kind = GetParam();
    MakeSourceTree(Source, Kind.WithBigFile);
    // One argument stands before the archive's path in either case, which keeps the command lines
    // below alike; "--" by convention ends the options and asks for nothing.
    const std::string Store = Kind.Store ? "--store" : "--";
    // Returns before the additional files are written: they would lie in Source without being in
    // the archive, and the comparisons with Source would fail.
    if (Kind.How == TOurArchive::ByCreate) {
      Make({"create", Store, Archive, "tree"});
      return;
    }
    // These lie outside tree, so the first archive, made from tree alone, lacks them and they can
    // only come in through the add at the end.
    WriteFileBytes(Source + "/añadido ñ.txt", MixedData(50000, 3));
    WriteFile(Source + "/more/inner/x.txt", "x\n");
    MakeFolder(Source + "/more/hollow");
    if (Kind.How == TOurArchive::ByCreateThenAdd) {
      Make({"create", Store, Archive, "tree"});
    } else {
      // Here the archive that corvane-zip adds to was written by zip, so the add has to keep
      // entries it did not write itself.
      ExpectRuns({"zip", "-q", "-r", Archive, "tree"}, {Source, ""});
    }
    Make({"add", Store, Archive, "añadido ñ.txt", "more"});
  }

  // Argv runs in the temporary folder, so a relative target such as by-unzip ends up at the path
  // given as Out. The comparison still runs after a failed exit code, and its message names the
  // peer.
  void ExpectExtractsToSource(const std::vector<std::string>& Argv, const std::string& Out) {
    ExpectRuns(Argv, {Dir.Path(), ""});
    EXPECT_EQ(TreeDifference(Source, Out), "") << Argv[0];
  }
};

TEST_P(OurArchiveTest, PassesEveryPeer) {
  // BuildArchive can fail fatally only inside its own calls; this carries the failure up here, so
  // that no peer is run on an archive that was not made.
  ASSERT_NO_FATAL_FAILURE(BuildArchive());
  ExpectRuns({"unzip", "-t", "-q", Archive}, {}, "No errors detected");
  // zipfile -t prints a line naming the first bad entry, and still exits 0.
  const TProcessResult Python = RunProcess({"python3", "-m", "zipfile", "-t", Archive});
  EXPECT_EQ(Python.ExitCode, 0) << Describe(Python);
  EXPECT_EQ(Python.Out, "Done testing\n") << Describe(Python);
  ExpectRuns({"7zz", "t", Archive}, {}, "Everything is Ok");

  const TProcessResult Bsdtar = RunProcess({"bsdtar", "-tf", Archive});
  EXPECT_EQ(Bsdtar.ExitCode, 0) << Describe(Bsdtar);
  // Sorted because the order of entries in the archive is not under test. Sorting drops no
  // duplicates, so an entry written twice fails the comparison just as a missing or surplus one
  // does.
  std::vector<std::string> Names = Lines(Bsdtar.Out);
  std::sort(Names.begin(), Names.end());
  EXPECT_EQ(Names, TreeListing(Source));

  ExpectExtractsToSource({"unzip", "-q", Archive, "-d", "by-unzip"}, Dir.Path("by-unzip"));
  // 7-Zip takes the folder joined to its -o switch, without a space: "-oby-7zz" extracts into
  // by-7zz.
  ExpectExtractsToSource({"7zz", "x", "-bso0", "-bsp0", "-oby-7zz", Archive}, Dir.Path("by-7zz"));
}

// The 64 MiB file is only in the two plain create cases, once deflated and once stored. The Title
// becomes the last part of the test's name, so it has to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Ours, OurArchiveTest,
    ::testing::Values(TOurArchive{"CreateDeflate", false, true, TOurArchive::ByCreate},
                      TOurArchive{"CreateStored", true, true, TOurArchive::ByCreate},
                      TOurArchive{"CreateThenAddDeflate", false, false, TOurArchive::ByCreateThenAdd},
                      TOurArchive{"CreateThenAddStored", true, false, TOurArchive::ByCreateThenAdd},
                      TOurArchive{"AddToZipArchive", false, false, TOurArchive::ByAddToZipArchive}),
    [](const ::testing::TestParamInfo<TOurArchive>& Info) { return std::string(Info.param.Title); });

// ---------------------------------------------------------------- what others write, we read

// Walks tree/ with a folder entry for each folder; "-" as the archive writes to standard output,
// which makes zipfile add data descriptors.
const char* const PythonWriter = R"(import os, sys, zipfile
method = {'stored': zipfile.ZIP_STORED, 'deflated': zipfile.ZIP_DEFLATED}[sys.argv[1]]
target = sys.stdout.buffer if sys.argv[2] == '-' else sys.argv[2]
with zipfile.ZipFile(target, 'w', method) as archive:
    for root, dirs, files in os.walk('tree'):
        dirs.sort()
        archive.write(root)
        for name in sorted(files):
            archive.write(os.path.join(root, name))
)";

struct TPeerArchive {
  const char* Title;
  // Where the command pipes into cat, the writer cannot seek back in its output to fill in a local
  // header, so sizes and CRC-32 follow the data in a descriptor.
  const char* Command;   // run by sh in the source folder; writes ../peer.zip
  // False makes no claim: the test then leaves the flags unchecked.
  bool DataDescriptors;  // every file entry has bit 3
  bool AsciiNamesOnly;
};

class PeerArchiveTest : public ::testing::TestWithParam<TPeerArchive> {
protected:
  TTempFolder Dir;
  std::string Source = Dir.Path("src");
  std::string Archive = Dir.Path("peer.zip");

  // The script goes beside Source, not into it: the commands reach it as ../writer.py, and it
  // neither enters the archive nor shows up in the comparisons with Source.
  void BuildArchive() {
    MakeSourceTree(Source, false, GetParam().AsciiNamesOnly);
    WriteFileBytes(Source + "/tree/four-mib.bin", MixedData(4 * 1024 * 1024, 4));
    WriteFile(Dir.Path("writer.py"), PythonWriter);
    const std::vector<std::string> Argv{"sh", "-c", GetParam().Command};
    const TProcessResult Result = RunProcess(Argv, {Source, ""});
    ASSERT_EQ(Result.ExitCode, 0) << Describe(Result);
  }

  // Reads the flags through TZipFile, as the listing is not used for them. Folder entries, told by
  // their trailing slash, are exempt since they carry no data. A Flag of 0x0808 passes, as 0x0808
  // & 0x0008 is 8; 0x0800 gives 0 and fails. With no entries the result is true, and the
  // comparison of names in the test catches that.
  bool EveryFileHasDataDescriptor() {
    TZipFile Zip;
    Zip.Open(Utf8ToUtf16(Archive), zmRead);
    const std::vector<TZipHeader> Entries = Zip.FileInfos();
    return std::all_of(Entries.begin(), Entries.end(), [](const TZipHeader& Entry) {
      return Entry.FileName.Text().ends_with(u"/") || (Entry.Flag & 0x0008) != 0;
    });
  }
};

TEST_P(PeerArchiveTest, ListsTestsAndExtractsHere) {
  ASSERT_NO_FATAL_FAILURE(BuildArchive());
  // Confirms that the peer really streamed; otherwise the case could pass without a single
  // descriptor having been read.
  if (GetParam().DataDescriptors) {
    EXPECT_TRUE(EveryFileHasDataDescriptor());
  }

  const TProcessResult List = RunTool({"list", "--tsv", Archive});
  ASSERT_EQ(List.ExitCode, 0) << Describe(List);
  std::vector<std::string> Names;
  // The name is the first column, so it ends at the first tab: a line starting "tree/text.txt" and
  // a tab gives the first 13 characters.
  for (const std::string& Line : Lines(List.Out)) Names.push_back(Line.substr(0, Line.find('\t')));
  std::sort(Names.begin(), Names.end());
  EXPECT_EQ(Names, TreeListing(Source));

  const TProcessResult Test = RunTool({"test", Archive});
  EXPECT_EQ(Test.ExitCode, 0) << Describe(Test);
  // The count comes from the listing, already compared with Source, so a test run that skipped
  // entries would not match. Folders count as entries too.
  EXPECT_EQ(Test.Out, "No errors in " + std::to_string(Names.size()) + " entries\n");

  const TProcessResult Extract = RunTool({"extract", Archive, Dir.Path("out")});
  EXPECT_EQ(Extract.ExitCode, 0) << Describe(Extract);
  EXPECT_EQ(TreeDifference(Source, Dir.Path("out")), "");
}

// zip 3.0 marks no name as UTF-8 (bit 11); it keeps the UTF-8 form in its Unicode path extra
// field, which unzip, 7-Zip and bsdtar read.
INSTANTIATE_TEST_SUITE_P(
    Peers, PeerArchiveTest,
    ::testing::Values(
        TPeerArchive{"ZipDeflate", "zip -q -r ../peer.zip tree", false, true},
        TPeerArchive{"ZipStored", "zip -q -r -0 ../peer.zip tree", false, true},
        TPeerArchive{"ZipStreamedDeflate", "zip -q -r - tree | cat > ../peer.zip", true, true},
        TPeerArchive{"ZipStreamedStored", "zip -q -r -0 - tree | cat > ../peer.zip", true, true},
        TPeerArchive{"PythonDeflate", "python3 -m zipfile -c ../peer.zip tree", false, false},
        TPeerArchive{"PythonStored", "python3 ../writer.py stored ../peer.zip", false, false},
        TPeerArchive{"PythonStreamedDeflate", "python3 ../writer.py deflated - | cat > ../peer.zip", true, false},
        TPeerArchive{"PythonStreamedStored", "python3 ../writer.py stored - | cat > ../peer.zip", true, false},
        TPeerArchive{"SevenZipDeflate", "7zz a -tzip -bso0 -bsp0 ../peer.zip tree", false, false},
        TPeerArchive{"SevenZipStored", "7zz a -tzip -mx0 -bso0 -bsp0 ../peer.zip tree", false, false},
        TPeerArchive{"BsdtarDeflate", "bsdtar --format zip -cf ../peer.zip tree", true, false},
        TPeerArchive{"BsdtarStored", "bsdtar --format zip --options zip:compression=store -cf ../peer.zip tree",
                     true, false}),
    [](const ::testing::TestParamInfo<TPeerArchive>& Info) { return std::string(Info.param.Title); });

// zip reading standard input streams one entry named "-", with a data descriptor.
TEST(PeerStdinArchiveTest, ZipFromStandardInput) {
  TTempFolder Dir;
  const std::string Data = TextOf(MixedData(3 * 1024 * 1024, 11));
  WriteFile(Dir.Path("input.bin"), Data);
  // The pipe into cat keeps zip from seeking in its output, and reading from standard input leaves
  // it without a file name to store.
  const std::vector<std::string> Argv{"sh", "-c", "zip -q - - < input.bin | cat > peer.zip"};
  const TProcessResult Made = RunProcess(Argv, {Dir.Path(), ""});
  ASSERT_EQ(Made.ExitCode, 0) << Describe(Made);

  const TProcessResult List = RunTool({"list", "--tsv", Dir.Path("peer.zip")});
  ASSERT_EQ(List.ExitCode, 0) << List.Err;
  EXPECT_EQ(List.Out.substr(0, 2), "-\t");
  // The tabs on both sides make size and method match as whole columns; 8 is the ZIP method number
  // of deflate.
  EXPECT_NE(List.Out.find("\t" + std::to_string(Data.size()) + "\t8\t"), std::string::npos) << List.Out;
  EXPECT_EQ(RunTool({"test", Dir.Path("peer.zip")}).Out, "No errors in 1 entry\n");
  const TProcessResult Extract = RunTool({"extract", Dir.Path("peer.zip"), Dir.Path("out")});
  ASSERT_EQ(Extract.ExitCode, 0) << Extract.Err;
  // The entry's name is used as it stands, so the extracted file is itself called "-".
  EXPECT_EQ(ReadFile(Dir.Path("out/-")), Data);
}

}  // namespace
}  // namespace corvane::test
