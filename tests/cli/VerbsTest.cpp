// The everyday verbs as the peers see their work: after a replacing add and a delete, unzip,
// 7-Zip and Python read exactly the entries expected, every untouched one byte for byte; print
// gives what unzip -p gives; the rules of names, existing files and names from standard input.
#include <gtest/gtest.h>

#include <map>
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

namespace fs = std::filesystem;

// Runs corvane-zip on small trees in a scratch folder and judges the result by its exit status,
// its messages and what other zip programs read. Run and RunOk start the tool inside that folder,
// so the tests name archives and files relative to it. StoredEntries takes a snapshot of the raw
// bytes, taken before and after a change to show which entries were left alone, while
// ExpectPeersRead checks the contents from outside. The parameterized classes derive from this
// fixture and repeat the same steps on archives made by the peers.
class VerbsTest : public testing::Test {
protected:
  TTempFolder Dir;

  // Stdin is the path of a file to read from, not the text itself.
  TProcessResult Run(const std::vector<std::string>& Args, const std::string& Stdin = "") {
    return RunTool(Args, {Dir.Path(), Stdin});
  }
  // A failure is recorded with EXPECT, so the result still comes back and the test goes on; later
  // checks may then fail as a consequence.
  TProcessResult RunOk(const std::vector<std::string>& Args, const std::string& Stdin = "") {
    TProcessResult Result = Run(Args, Stdin);
    EXPECT_EQ(Result.ExitCode, 0) << Describe(Result);
    return Result;
  }

  // Files of several sizes and methods, in tree/.
  void MakeTree() {
    WriteFile(Dir.Path("tree/a.txt"), "first a");
    WriteFileBytes(Dir.Path("tree/big.bin"), MixedData(300000, 7));
    // Long and uniform, so it compresses well, unlike the noise in big.bin; the next file has a
    // space in its name to try the quoting and matching of names.
    WriteFile(Dir.Path("tree/sub/c.txt"), std::string(5000, 'c'));
    WriteFile(Dir.Path("tree/sub/d e.txt"), "dee");
  }

  // Each entry's name and its stored bytes, local header to the end of its data.
  std::map<std::string, std::string> StoredEntries(const std::string& Archive) {
    const std::string Bytes = ReadFile(Dir.Path(Archive));
    TZipFile Zip;
    Zip.Open(Dir(Archive), zmRead);
    // Keyed by name, so of two entries with one name only the later is kept here; PythonReads is
    // the helper that reports a name found twice.
    std::map<std::string, std::string> Entries;
    for (const TZipHeader& Entry : Zip.FileInfos()) {
      const size_t Start = Entry.LocalHeaderOffset;
      // A local header is 30 fixed bytes, then the name and the extra field, whose lengths are
      // little-endian at 26 and 28. With a 10-byte name, no extra field and 7 bytes of data the
      // length is 30 + 10 + 0 + 7 = 47. The casts keep bytes above 127 from counting as negative.
      // The size comes from the engine's entry, because a streamed local header may hold zero, and
      // a data descriptor after the data is left out.
      const size_t Length = 30 + static_cast<uint8_t>(Bytes[Start + 26]) + 256 * static_cast<uint8_t>(Bytes[Start + 27]) +
                            static_cast<uint8_t>(Bytes[Start + 28]) + 256 * static_cast<uint8_t>(Bytes[Start + 29]) +
                            Entry.CompressedSize;
      // The offset is not part of the value, so an entry that only moved within the archive still
      // compares equal.
      Entries[Utf16ToUtf8(Entry.FileName.Text())] = Bytes.substr(Start, Length);
    }
    return Entries;
  }

  // Each entry's name and bytes as Python reads them (with the password "SECRET" where one is
  // needed); each name once.
  std::map<std::string, std::string> PythonReads(const std::string& Archive) {
    // Each entry becomes one line of name, tab and hex, so binary data cannot break the lines; a
    // name with a tab or a line break would. The password has no effect on entries that are not
    // encrypted.
    const TProcessResult Python = RunProcess(
        {"python3", "-c",
         "import sys, zipfile\n"
         "z = zipfile.ZipFile(sys.argv[1])\n"
         "z.setpassword(b'SECRET')\n"
         "for i in z.infolist(): sys.stdout.write(i.filename + '\\t' + z.read(i).hex() + '\\n')\n",
         Dir.Path(Archive).string()});
    EXPECT_EQ(Python.ExitCode, 0) << Describe(Python);
    std::map<std::string, std::string> Read;
    for (const std::string& Line : Lines(Python.Out)) {
      const size_t Tab = Line.find('\t');
      std::string Data;
      // Two hex digits make one byte: "6869" gives "hi". An empty entry or a folder has nothing
      // after the tab and yields an empty string.
      for (size_t I = Tab + 1; I + 1 < Line.size(); I += 2)
        Data += static_cast<char>(std::stoi(Line.substr(I, 2), nullptr, 16));
      EXPECT_TRUE(Read.emplace(Line.substr(0, Tab), Data).second) << "twice: " << Line.substr(0, Tab);
    }
    return Read;
  }

  // The peers test the archive and Python reads exactly Expected, name and bytes.
  void ExpectPeersRead(const std::string& Archive, const std::map<std::string, std::string>& Expected) {
    const std::string Path = Dir.Path(Archive).string();
    if (HasTool("unzip")) {
      const TProcessResult Unzip = RunProcess({"unzip", "-tq", "-P", "SECRET", Path});
      EXPECT_EQ(Unzip.ExitCode, 0) << Describe(Unzip);
    }
    if (HasTool("7zz")) {
      const TProcessResult SevenZip = RunProcess({"7zz", "t", "-bso0", "-bsp0", "-pSECRET", Path});
      EXPECT_EQ(SevenZip.ExitCode, 0) << Describe(SevenZip);
    }
    if (HasTool("python3")) {
      EXPECT_EQ(PythonReads(Archive), Expected);
    }
  }
};

TEST_F(VerbsTest, AddingAFileAgainReplacesItsEntryAndLeavesTheOthersAsTheyWere) {
  MakeTree();
  RunOk({"create", "a.zip", "tree"});
  const auto Before = StoredEntries("a.zip");
  WriteFile(Dir.Path("tree/a.txt"), "second a, longer");
  // The second round replaces an entry that the tool itself wrote in the first, and the archive
  // must still hold one entry of that name.
  for (int Round = 0; Round < 2; ++Round) RunOk({"add", "a.zip", "tree/a.txt"});
  const auto After = StoredEntries("a.zip");
  EXPECT_EQ(After.size(), Before.size());
  for (const auto& [Name, Stored] : Before) {
    if (Name != "tree/a.txt") {
      EXPECT_TRUE(After.at(Name) == Stored) << Name;
    }
  }
  ExpectPeersRead("a.zip", {{"tree/", ""},
                            {"tree/a.txt", "second a, longer"},
                            {"tree/big.bin", ReadFile(Dir.Path("tree/big.bin"))},
                            {"tree/sub/", ""},
                            {"tree/sub/c.txt", std::string(5000, 'c')},
                            {"tree/sub/d e.txt", "dee"}});
}

TEST_F(VerbsTest, DeleteRemovesWhatItsNamesChooseAndKeepsTheRestByteForByte) {
  MakeTree();
  RunOk({"create", "a.zip", "tree"});
  const auto Before = StoredEntries("a.zip");
  // Of the six entries, "tree/sub" takes the folder and the two files below it and the pattern
  // takes big.bin, which leaves two. A name without a match only warns as long as another one
  // matches.
  const TProcessResult Result = RunOk({"delete", "a.zip", "tree/sub", "tree/*.bin", "nothing"});
  EXPECT_EQ(Result.Err, "corvane-zip: warning: nothing matches 'nothing'\n");
  const auto After = StoredEntries("a.zip");
  EXPECT_EQ(After.size(), 2u);
  for (const auto& [Name, Stored] : After) EXPECT_TRUE(Before.at(Name) == Stored) << Name;
  ExpectPeersRead("a.zip", {{"tree/", ""}, {"tree/a.txt", "first a"}});

  const std::string Kept = ReadFile(Dir.Path("a.zip"));
  // When no name matches at all the command fails, and the archive must stay the same to the byte.
  const TProcessResult None = Run({"delete", "a.zip", "gone", "tree/nope*"});
  EXPECT_EQ(None.ExitCode, 1);
  EXPECT_EQ(None.Err, "corvane-zip: nothing matches 'gone', 'tree/nope*'\n");
  EXPECT_TRUE(ReadFile(Dir.Path("a.zip")) == Kept);
}

// Archives the peers made, changed by a replacing add and by a delete: the peers read exactly
// what is expected, and every entry left alone keeps its stored bytes.
struct TPeerArchiveCase {
  const char* Title;
  std::string Make;  // run in the scratch folder, making peer.zip of tree/
};

// VerbsTest is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ChangedPeerArchive : public VerbsTest, public testing::WithParamInterface<TPeerArchiveCase> {};

TEST_P(ChangedPeerArchive, ReadsAsExpectedAfterAReplacingAddAndADelete) {
  if (!HasTool("unzip") || !HasTool("zip") || !HasTool("7zz") || !HasTool("python3"))
    GTEST_SKIP() << "a peer is missing";
  MakeTree();
  ASSERT_EQ(RunProcess({"sh", "-c", "cd '" + Dir.Path().string() + "' && " + GetParam().Make}).ExitCode, 0);
  // The starting point is what Python reads from the peer's own archive, so the expectation does
  // not depend on how that peer records folders.
  std::map<std::string, std::string> Expected = PythonReads("peer.zip");
  // Without these two entries the add would replace nothing and the delete would have nothing to
  // remove.
  ASSERT_TRUE(Expected.contains("tree/a.txt") && Expected.contains("tree/big.bin"));
  const auto Before = StoredEntries("peer.zip");

  WriteFile(Dir.Path("tree/a.txt"), "second a, longer");
  // No password is given, so in the ZipCrypto case the new entry stands unencrypted among
  // encrypted ones, and the peers must read both kinds.
  RunOk({"add", "peer.zip", "tree/a.txt"});
  Expected["tree/a.txt"] = "second a, longer";
  ExpectPeersRead("peer.zip", Expected);
  RunOk({"delete", "peer.zip", "tree/big.bin"});
  Expected.erase("tree/big.bin");
  ExpectPeersRead("peer.zip", Expected);

  const auto After = StoredEntries("peer.zip");
  EXPECT_EQ(After.size(), Expected.size());
  // Walks the entries that remain, since big.bin is gone by now; the replaced a.txt is the one
  // entry whose bytes may differ.
  for (const auto& [Name, Stored] : After) {
    if (Name != "tree/a.txt") {
      EXPECT_TRUE(Before.at(Name) == Stored) << Name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Peers, ChangedPeerArchive,
    testing::Values(TPeerArchiveCase{"Zip", "zip -qr peer.zip tree"},
                    // Written to a pipe, every entry has a data descriptor after its data.
                    TPeerArchiveCase{"ZipStreamed", "zip -qr - tree | cat > peer.zip"},
                    TPeerArchiveCase{"Zip64", "zip -qr -fz peer.zip tree"},
                    TPeerArchiveCase{"ZipCrypto", "zip -qr -P SECRET peer.zip tree"},
                    TPeerArchiveCase{"SevenZip", "7zz a -tzip -bso0 -bsp0 peer.zip tree"}),
    [](const testing::TestParamInfo<TPeerArchiveCase>& Info) { return std::string(Info.param.Title); });

// Archives of the peers, each entry printed as unzip -p (or 7-Zip, for AES) prints it.
struct TPrintCase {
  const char* Title;
  std::string Make;  // run in the scratch folder, making peer.zip of tree/
  std::string Peer;  // prints entry $N of peer.zip
};

class PrintTest : public VerbsTest, public testing::WithParamInterface<TPrintCase> {};

TEST_P(PrintTest, PrintsWhatThePeerPrints) {
  if (!HasTool("unzip") || !HasTool("zip") || !HasTool("7zz")) GTEST_SKIP() << "a peer is missing";
  MakeTree();
  // The password file goes with every print, also for archives that need none, and standard error
  // must stay empty there too.
  WriteFile(Dir.Path("pw.txt"), "SECRET\n");
  ASSERT_EQ(RunProcess({"sh", "-c", "cd '" + Dir.Path().string() + "' && " + GetParam().Make}).ExitCode, 0);
  // A pattern prints one entry after another in entry order.
  for (const char* Name : {"tree/a.txt", "tree/big.bin", "tree/sub/d e.txt", "tree/sub/*"}) {
    SCOPED_TRACE(Name);
    // N is set in single quotes and used as "$N", so the shell neither splits "d e.txt" nor
    // expands the star; the peer matches the pattern itself.
    const TProcessResult Peer = RunProcess(
        {"sh", "-c", "cd '" + Dir.Path().string() + "' && N='" + Name + "' && " + GetParam().Peer});
    ASSERT_EQ(Peer.ExitCode, 0) << Describe(Peer);
    const TProcessResult Ours = RunOk({"print", "--password-file", "pw.txt", "peer.zip", Name});
    // Compared as a bool with the sizes as the message, so a mismatch does not dump binary data
    // into the log.
    EXPECT_TRUE(Ours.Out == Peer.Out) << Ours.Out.size() << " bytes against " << Peer.Out.size();
    EXPECT_EQ(Ours.Err, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Peers, PrintTest,
    testing::Values(
        TPrintCase{"ZipDeflate", "zip -qr peer.zip tree", "unzip -p peer.zip \"$N\""},
        TPrintCase{"ZipStored", "zip -qr0 peer.zip tree", "unzip -p peer.zip \"$N\""},
        TPrintCase{"ZipCrypto", "zip -qr -P SECRET peer.zip tree", "unzip -p -P SECRET peer.zip \"$N\""},
        TPrintCase{"Zip64", "zip -qr -fz peer.zip tree", "unzip -p peer.zip \"$N\""},
        TPrintCase{"SevenZipBzip2", "7zz a -tzip -mm=BZip2 -bso0 -bsp0 peer.zip tree", "unzip -p peer.zip \"$N\""},
        TPrintCase{"SevenZipAes", "7zz a -tzip -mem=AES256 -pSECRET -bso0 -bsp0 peer.zip tree",
                   "7zz e -so -pSECRET peer.zip \"$N\" 2>/dev/null"}),
    [](const testing::TestParamInfo<TPrintCase>& Info) { return std::string(Info.param.Title); });

// A damaged entry is named after what was written of it, and the others are still printed.
TEST_F(VerbsTest, PrintOfADamagedEntryEndsInExitOne) {
  WriteFile(Dir.Path("a.txt"), "The quick brown fox");
  WriteFile(Dir.Path("b.txt"), "fine");
  // Stored without compression, the text can be found and changed in the archive's raw bytes.
  RunOk({"create", "--store", "a.zip", "a.txt", "b.txt"});
  std::string Archive = ReadFile(Dir.Path("a.zip"));
  // One changed letter keeps every length and offset valid, so only the CRC of a.txt no longer
  // fits its data.
  Archive[Archive.find("The quick")] = 'Q';
  WriteFile(Dir.Path("a.zip"), Archive);
  const TProcessResult Result = Run({"print", "a.zip", "*.txt"});
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_EQ(Result.Out, "Qhe quick brown foxfine");
  EXPECT_EQ(Result.Err.rfind("corvane-zip: ", 0), 0u) << Result.Err;
  EXPECT_NE(Result.Err.find("a.txt"), std::string::npos) << Result.Err;
}

TEST_F(VerbsTest, CreateStoresPathsAsGivenAndJunkPathsTheirLastNames) {
  WriteFile(Dir.Path("x/notes.txt"), "x");
  WriteFile(Dir.Path("y/notes.txt"), "y");
  const auto Names = [&](const std::string& Archive) {
    std::vector<std::string> List;
    for (const std::string& Line : Lines(RunOk({"list", "--tsv", Archive}).Out)) List.push_back(Line.substr(0, Line.find('\t')));
    return List;
  };
  // The file given twice becomes one entry, and "./y//notes.txt" loses its dot step and doubled
  // slash. The absolute folder keeps its whole path without the leading slash, so x/notes.txt is
  // stored a second time under that longer name.
  RunOk({"create", "a.zip", "x/notes.txt", "./y//notes.txt", "x/notes.txt", Dir.Path("x").string()});
  const std::string Absolute = Dir.Path("x").string().substr(1);
  EXPECT_EQ(Names("a.zip"),
            (std::vector<std::string>{"x/notes.txt", "y/notes.txt", Absolute + "/", Absolute + "/notes.txt"}));

  const TProcessResult Clash = Run({"create", "--junk-paths", "b.zip", "x/notes.txt", "y/notes.txt"});
  EXPECT_EQ(Clash.ExitCode, 1);
  EXPECT_EQ(Clash.Err, "corvane-zip: \"x/notes.txt\" and \"y/notes.txt\" would both be stored as \"notes.txt\"\n");
  // The clash is found before an archive is left behind.
  EXPECT_FALSE(Exists(Dir.Path("b.zip")));
  // A folder is cut to its own last name but keeps the structure below it, so y/notes.txt does not
  // clash with notes.txt.
  RunOk({"create", "--junk-paths", "b.zip", "x/notes.txt", "y"});
  EXPECT_EQ(Names("b.zip"), (std::vector<std::string>{"notes.txt", "y/", "y/notes.txt"}));

  // Runs inside x, where "../y/notes.txt" does exist, so the failure is about the path and not
  // about a file that cannot be found.
  const TProcessResult Up = RunTool({"create", Dir.Path("c.zip").string(), "../y/notes.txt"}, {Dir.Path("x"), ""});
  EXPECT_EQ(Up.ExitCode, 1);
  EXPECT_EQ(Up.Err, "corvane-zip: \"../y/notes.txt\": a path with a \"..\" step is not stored as given\n");
}

// Names one a line or NUL-separated, from standard input or a file, beside the operands.
TEST_F(VerbsTest, NamesComeFromStandardInputOrAFile) {
  for (const char* Name : {"a.txt", "b c.txt", "d\nnewline.txt"}) WriteFile(Dir.Path(Name), Name);
  // Holds a CRLF line end and an empty line; neither may become part of a name or a name of its
  // own, so two entries result.
  WriteFile(Dir.Path("lines"), "a.txt\r\n\nb c.txt\n");
  // The length is needed because the string would otherwise end at the first NUL: 13 bytes and a
  // NUL, then 7 bytes and a NUL, make 22.
  WriteFile(Dir.Path("nul"), std::string("d\nnewline.txt\0b c.txt\0", 22));
  RunOk({"create", "-@", "one.zip"}, Dir.Path("lines").string());
  RunOk({"create", "--names-from", "nul", "-0", "two.zip", "a.txt"});
  const auto Names = [&](const std::string& Archive) { return Lines(RunOk({"list", "--tsv", Archive}).Out).size(); };
  EXPECT_EQ(Names("one.zip"), 2u);
  // Each name must match an entry, the question mark standing for the line break, or standard
  // error would not be empty.
  EXPECT_EQ(RunOk({"list", "--tsv", "two.zip", "a.txt", "b c.txt", "d?newline.txt"}).Err, "");
  // Counting lines counts entries only if the name with a line break is listed on a single line.
  EXPECT_EQ(Names("two.zip"), 3u);
}

// Without a terminal and without a rule a file is replaced, as ever; --skip-existing keeps it.
TEST_F(VerbsTest, ExtractReplacesOrKeepsExistingFilesAsTold) {
  WriteFile(Dir.Path("a.txt"), "archived");
  WriteFile(Dir.Path("b.txt"), "archived b");
  RunOk({"create", "a.zip", "a.txt", "b.txt"});
  const struct {
    std::vector<std::string> Options;
    std::string Left;
  } Cases[] = {{{}, "archived"}, {{"--overwrite"}, "archived"}, {{"--skip-existing"}, "mine"}};
  for (const auto& Case : Cases) {
    WriteFile(Dir.Path("out/a.txt"), "mine");
    // Removed in each round, so b.txt has to be extracted again even when existing files are
    // skipped.
    fs::remove(Dir.Path("out/b.txt"));
    std::vector<std::string> Args = {"extract", "a.zip", "out"};
    // Options go right after the verb, ahead of the archive and the folder.
    Args.insert(Args.begin() + 1, Case.Options.begin(), Case.Options.end());
    RunOk(Args);
    EXPECT_EQ(ReadFile(Dir.Path("out/a.txt")), Case.Left);
    EXPECT_EQ(ReadFile(Dir.Path("out/b.txt")), "archived b");
  }
}

TEST_F(VerbsTest, UpdateAndFreshenTakeOnlyNewerFiles) {
  WriteFile(Dir.Path("old.txt"), "old");
  WriteFile(Dir.Path("same.txt"), "same");
  RunOk({"create", "a.zip", "old.txt", "same.txt"});
  WriteFile(Dir.Path("old.txt"), "newer");
  WriteFile(Dir.Path("new.txt"), "new");
  // Set after the write, which would reset the time. Ten seconds is well beyond the two-second
  // steps of DOS times in zip archives.
  fs::last_write_time(Dir.Path("old.txt"), fs::last_write_time(Dir.Path("old.txt")) + std::chrono::seconds(10));
  WriteFile(Dir.Path("same.txt"), "touched but older");
  fs::last_write_time(Dir.Path("same.txt"), fs::last_write_time(Dir.Path("same.txt")) - std::chrono::hours(1));
  RunOk({"add", "--freshen", "a.zip", "old.txt", "same.txt", "new.txt"});
  // freshen replaces old.txt, whose new entry goes to the end, leaves same.txt as it was and does
  // not add new.txt; the output shows contents and order at once.
  EXPECT_EQ(RunOk({"print", "a.zip", "*"}).Out, "samenewer");
  // update also takes files the archive does not hold yet, so new.txt is added, while the older
  // same.txt is still passed over.
  RunOk({"add", "--update", "a.zip", "old.txt", "same.txt", "new.txt"});
  EXPECT_EQ(RunOk({"print", "a.zip", "*"}).Out, "samenewernew");
}

TEST_F(VerbsTest, ListJsonGivesEveryFieldForScripts) {
  if (!HasTool("python3")) GTEST_SKIP() << "python3 is not installed";
  WriteFile(Dir.Path("a \"q\".txt"), "hello");
  // The quotes in the name and in the link target must be escaped for each line to parse as JSON.
  // The link's data is its target text, which gives the 9 bytes expected below.
  fs::create_symlink("a \"q\".txt", Dir.Path("link"));
  RunOk({"create", "--symlinks", "a.zip", "a \"q\".txt", "link"});
  WriteFile(Dir.Path("list.json"), RunOk({"list", "--json", "a.zip"}).Out);
  // Parses every line as a JSON object of its own. Of the changing time only the last letter is
  // printed, and a JSON null comes out as None.
  const TProcessResult Python = RunProcess(
      {"python3", "-c",
       "import json, sys\n"
       "for l in open(sys.argv[1]):\n"
       "  e = json.loads(l)\n"
       "  print(e['name'], e['size'], e['method_name'], e['crc32'], e['modified'][-1], e['time_zone'],"
       " oct(e['mode']), e['link_target'], e['encryption'])\n",
       Dir.Path("list.json").string()});
  // Too small to shrink, both are stored.
  EXPECT_EQ(Python.Out,
            "a \"q\".txt 5 Stored 3610a686 Z recorded 0o100644 None None\n"
            "link 9 Stored d4a137f0 Z recorded 0o120777 a \"q\".txt None\n")
      << Describe(Python);
}

}  // namespace
}  // namespace corvane::test
