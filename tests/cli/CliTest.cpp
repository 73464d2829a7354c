// corvane-zip driven as a user drives it: arguments in, exit status and output out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/cli/CommandTable.hpp"
#include "archive/ZipFile.hpp"
#include "tests/support/CorvaneZip.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

// Must match the fields in SetFixedTime. The second is even because a zip entry's DOS time counts
// in steps of two: 08 fits, 07 would not.
const std::string FixedTimeText = "2021-03-04 05:06:08";

// mktime reads the fields as local time, with years from 1900 and months from 0, so 2 is March.
// The -1 in tm_isdst lets it work out whether summer time applies.
void SetFixedTime(const std::string& Path) {
  std::tm Local{};
  Local.tm_year = 2021 - 1900;
  Local.tm_mon = 2;
  Local.tm_mday = 4;
  Local.tm_hour = 5;
  Local.tm_min = 6;
  Local.tm_sec = 8;
  Local.tm_isdst = -1;
  const auto System = std::chrono::system_clock::from_time_t(std::mktime(&Local));
  fs::last_write_time(Path, std::chrono::file_clock::from_sys(System));
}

std::string Hex(uint32_t Value) {
  char Buffer[16];
  std::snprintf(Buffer, sizeof Buffer, "%08x", Value);
  return Buffer;
}

// Entries written by the engine itself, for names the tool would never create.
void WriteArchive(const std::string& Path, const std::vector<std::pair<std::u16string, std::string>>& Entries) {
  TZipFile Zip;
  Zip.Open(Utf8ToUtf16(Path), zmWrite);
  for (const auto& [Name, Content] : Entries) Zip.Add(TBytes(Content.begin(), Content.end()), Name, 0);
  Zip.Close();
}

// GoogleTest builds a new fixture for each test, so each has its own scratch folder. Run starts
// the tool in that folder, so relative names in the arguments resolve there.
class CliTest : public ::testing::Test {
protected:
  TTempFolder Dir;

  TProcessResult Run(const std::vector<std::string>& Args) { return RunTool(Args, {Dir.Path(), ""}); }

  void ExpectSuccess(const TProcessResult& Result) {
    EXPECT_EQ(Result.ExitCode, 0) << Describe(Result);
    EXPECT_EQ(Result.Err, "") << Describe(Result);
  }

  TProcessResult RunOk(const std::vector<std::string>& Args) {
    TProcessResult Result = Run(Args);
    ExpectSuccess(Result);
    return Result;
  }

  // tree/ with a nested file, an empty file and an empty folder, all written at the fixed time.
  void MakeTree() {
    WriteFile(Dir.Path("tree/sub/hello.txt"), "hello, world\n");
    WriteFile(Dir.Path("tree/empty.txt"), "");
    MakeFolder(Dir.Path("tree/void"));
    WriteFile(Dir.Path("b.txt"), "bee");
    // Times are set after the writing is done: a new entry in a folder moves that folder's own
    // modification time, so a time given to tree or tree/sub earlier would be lost.
    for (const char* Path : {"tree/sub/hello.txt", "tree/empty.txt", "tree/void", "tree/sub", "tree", "b.txt"}) {
      SetFixedTime(Dir.Path(Path));
    }
  }
};

struct TUsageCase {
  std::vector<std::string> Args;
  std::string Message;
};

class CliUsageTest : public CliTest, public ::testing::WithParamInterface<TUsageCase> {};

// None of the files named in the cases is made here, so each refusal has to come from the
// arguments alone. Status 2 sets wrong usage apart from the 1 of a failed command.
TEST_P(CliUsageTest, RefusesWithExitTwoAndOneLine) {
  const TProcessResult Result = Run(GetParam().Args);
  EXPECT_EQ(Result.ExitCode, 2);
  EXPECT_EQ(Result.Err, "corvane-zip: " + GetParam().Message + "; try 'corvane-zip --help'\n");
  EXPECT_EQ(Result.Out, "");
}

// Several cases turn on how options take values: in list --exclude a.zip the archive's name is
// used up as the pattern, which leaves ARCHIVE missing, while a trailing --exclude finds no
// pattern at all. Bounds of --level depend on the method: 13 without --method is judged by
// deflate's 1 to 12, and 0 is refused for bzip2 though xz takes it.
INSTANTIATE_TEST_SUITE_P(
    WrongUsage, CliUsageTest,
    ::testing::Values(
        TUsageCase{{}, "missing command"}, TUsageCase{{"frob", "a.zip"}, "unknown command 'frob'"},
        TUsageCase{{"list"}, "list: missing ARCHIVE"}, TUsageCase{{"extract"}, "extract: missing ARCHIVE"},
        TUsageCase{{"create", "a.zip"}, "create: missing PATH"},
        TUsageCase{{"add", "a.zip"}, "add: missing FILE"},
        TUsageCase{{"delete", "a.zip"}, "delete: missing NAME"}, TUsageCase{{"print", "a.zip"}, "print: missing NAME"},
        TUsageCase{{"list", "--tsv", "--json", "a.zip"}, "list: --tsv and --json do not go together"},
        TUsageCase{{"extract", "--overwrite", "--skip-existing", "a.zip"},
                   "extract: --overwrite and --skip-existing do not go together"},
        TUsageCase{{"add", "--update", "--freshen", "a.zip", "b"}, "add: --update and --freshen do not go together"},
        TUsageCase{{"create", "--update", "a.zip", "b"}, "create: --update does not apply"},
        TUsageCase{{"create", "-0", "a.zip", "b"}, "create: -0 needs --names-from or -@"},
        TUsageCase{{"add", "-@", "--encrypt", "--password-file=-", "a.zip"},
                   "add: the password and the names cannot both come from standard input"},
        TUsageCase{{"delete", "--threads=2", "a.zip", "b"}, "delete: --threads does not apply"},
        TUsageCase{{"list", "--exclude", "a.zip"}, "list: missing ARCHIVE"},
        TUsageCase{{"list", "a.zip", "--exclude"}, "--exclude takes a pattern"},
        TUsageCase{{"list", "--frob", "a.zip"}, "unknown option '--frob'"},
        TUsageCase{{"list", "-t", "a.zip"}, "unknown option '-t'"},
        TUsageCase{{"test", "--store", "a.zip"}, "test: --store does not apply"},
        TUsageCase{{"create", "--tsv", "a.zip", "b"}, "create: --tsv does not apply"},
        TUsageCase{{"list", "--threads", "2", "a.zip"}, "list: --threads does not apply"},
        TUsageCase{{"create", "--threads", "0", "a.zip", "b"},
                   "--threads takes a number of threads from 1 to 1024, not '0'"},
        TUsageCase{{"add", "--threads=many", "a.zip", "b"},
                   "--threads takes a number of threads from 1 to 1024, not 'many'"},
        TUsageCase{{"create", "a.zip", "b", "--threads"}, "--threads takes a number of threads"},
        TUsageCase{{"list", "--password-file", "p", "a.zip"}, "list: --password-file does not apply"},
        TUsageCase{{"test", "a.zip", "--password-file"}, "--password-file takes a file"},
        TUsageCase{{"extract", "--encrypt", "a.zip"}, "extract: --encrypt does not apply"},
        TUsageCase{{"create", "--encrypt", "a.zip", "b"}, "create: --encrypt needs --password-file"},

        TUsageCase{{"create", "--method", "lzma", "a.zip", "b"},
                   "--method takes store, deflate, bzip2, xz or zstd, not 'lzma'"},
        TUsageCase{{"create", "a.zip", "b", "--method"}, "--method takes a method's name"},
        TUsageCase{{"extract", "--method", "xz", "a.zip"}, "extract: --method does not apply"},
        TUsageCase{{"test", "--level=3", "a.zip"}, "test: --level does not apply"},
        TUsageCase{{"create", "--level", "13", "a.zip", "b"}, "--level of deflate takes 1 to 12, not '13'"},
        TUsageCase{{"add", "--level", "1", "--store", "a.zip", "b"}, "--level does not apply to store"},
        TUsageCase{{"create", "--level", "0", "--method", "bzip2", "a.zip", "b"},
                   "--level of bzip2 takes 1 to 9, not '0'"},
        TUsageCase{{"create", "--method=xz", "--level=10", "a.zip", "b"}, "--level of xz takes 0 to 9, not '10'"},
        TUsageCase{{"create", "--method=zstd", "--level=fast", "a.zip", "b"},
                   "--level of zstd takes 1 to 19, not 'fast'"}));

TEST_F(CliTest, HelpAndVersion) {
  const TProcessResult Help = RunOk({"--help"});
  EXPECT_EQ(Help.Out.rfind("Usage: corvane-zip COMMAND", 0), 0u) << Help.Out;
  // The tables are the tool's own, so a command or option added without its help line fails here.
  // The line break and two blanks tie the name to the start of a line.
  for (const TCommandRow& Command : CommandTable())
    EXPECT_NE(Help.Out.find("\n  " + std::string(Command.Name) + " ARCHIVE"), std::string::npos) << Command.Name;
  for (const TOptionRow& Option : OptionTable())
    EXPECT_NE(Help.Out.find("\n  " + std::string(Option.Name) + " "), std::string::npos) << Option.Name;
  EXPECT_NE(Help.Out.find("--store    the same as --method store (create, add)\n"), std::string::npos) << Help.Out;
  EXPECT_EQ(RunOk({"--version"}).Out, "corvane-zip " CORVANE_VERSION "\n");
  EXPECT_EQ(RunOk({"list", "--help"}).Out, Help.Out);  // wins over everything else
}

TEST_F(CliTest, CreateStoresPathsInOrderWithFolderEntries) {
  MakeTree();
  RunOk({"create", "--store", "a.zip", "b.txt", "tree"});
  const std::string Hello = Hex(Crc32Of("hello, world\n"));
  // Paths keep the order given, and a folder's entry stands before its contents. After the name
  // come the compressed size, the size, the method, the CRC-32 and the time; the encrypted listing
  // further down, where the sizes differ, shows which is first. An entry without data has CRC-32
  // 0.
  EXPECT_EQ(RunOk({"list", "a.zip", "--tsv"}).Out,
            "b.txt\t3\t3\t0\t" + Hex(Crc32Of("bee")) + "\t" + FixedTimeText +
                "\t\t\n"
                "tree/\t0\t0\t0\t00000000\t" +
                FixedTimeText +
                "\t\t\n"
                "tree/empty.txt\t0\t0\t0\t00000000\t" +
                FixedTimeText +
                "\t\t\n"
                "tree/sub/\t0\t0\t0\t00000000\t" +
                FixedTimeText +
                "\t\t\n"
                "tree/sub/hello.txt\t13\t13\t0\t" +
                Hello + "\t" + FixedTimeText +
                "\t\t\n"
                "tree/void/\t0\t0\t0\t00000000\t" +
                FixedTimeText + "\t\t\n");
}

TEST_F(CliTest, CreateDeflatesFilesAndStoresFolders) {
  MakeTree();
  // Equal bytes shrink far below the limit of 100 checked at the end; the 13 bytes from MakeTree
  // are too few for that.
  WriteFile(Dir.Path("tree/sub/hello.txt"), std::string(10000, 'h'));
  RunOk({"create", "a.zip", "tree"});
  TZipFile Zip;
  Zip.Open(Dir("a.zip"), zmRead);
  for (const TZipHeader& Entry : Zip.FileInfos()) {
    const bool IsFolder = Entry.FileName.Text().ends_with(u"/");
    // The empty file too is stored: deflate would make it larger.
    EXPECT_EQ(Entry.CompressionMethod, IsFolder || Entry.UncompressedSize == 0 ? 0 : 8);
    // Bit 11 of the flags marks a UTF-8 name, and 0x10 in the attributes below is the MS-DOS mark
    // of a folder.
    EXPECT_EQ(Entry.Flag & 0x0800, 0x0800);
    EXPECT_EQ(Entry.ExternalAttributes & 0x10, IsFolder ? 0x10u : 0u);
  }
  EXPECT_LT(Zip.GetFileInfo(Zip.IndexOf(u"tree/sub/hello.txt")).CompressedSize, 100u);
}

// Each method and level as named on the command line: the entries say the method, the listing
// names it, and test and extract read it back; one thread or many write the same archive.
TEST_F(CliTest, CreateAndAddWithEachMethodAndLevel) {
  MakeTree();
  WriteFile(Dir.Path("tree/sub/hello.txt"), std::string(10000, 'h'));
  const struct {
    std::vector<std::string> Options;
    uint16_t Method;
    std::string Name;
  } Cases[] = {
      {{"--method", "store"}, 0, "Stored"},
      {{"--method=deflate"}, 8, "Deflated"},
      {{"--method=deflate", "--level", "1"}, 8, "Deflated"},
      {{"--level=12"}, 8, "Deflated"},
      {{"--method", "bzip2", "--level", "1"}, 12, "BZIP2"},
      {{"--level=9", "--method=xz"}, 95, "XZ"},
      {{"--method", "zstd"}, 93, "Zstandard"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Without this, the files read back below could be those extracted in the round before.
    fs::remove_all(Dir.Path("out"));
    std::vector<std::string> Create = {"create", "one.zip", "tree"};
    Create.insert(Create.begin() + 1, Case.Options.begin(), Case.Options.end());
    Create.push_back("--threads=1");
    RunOk(Create);
    // The option words have moved the archive's name: with --method store it stands at index 2 + 1
    // = 3, behind create, --method and store.
    Create[Case.Options.size() + 1] = "many.zip";
    Create.back() = "--threads=4";
    RunOk(Create);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both binary archives on a
    // mismatch.
    EXPECT_TRUE(ReadFile(Dir.Path("many.zip")) == ReadFile(Dir.Path("one.zip")));
    std::vector<std::string> Add = {"add", "one.zip", "b.txt"};
    Add.insert(Add.begin() + 1, Case.Options.begin(), Case.Options.end());
    RunOk(Add);

    TZipFile Zip;
    Zip.Open(Dir("one.zip"), zmRead);
    // The empty file and b.txt's three bytes do not shrink, and are stored.
    for (const TZipHeader& Entry : Zip.FileInfos()) {
      // The sizes here are 0, 3 and 10000, so hello.txt alone has to carry the method asked for.
      const bool Shrinks = Entry.UncompressedSize > 3;
      EXPECT_EQ(Entry.CompressionMethod, Shrinks ? Case.Method : 0) << Utf16ToUtf8(Entry.FileName.Text());
    }
    Zip.Close();
    EXPECT_NE(RunOk({"list", "one.zip"}).Out.find("  " + Case.Name + " "), std::string::npos);
    RunOk({"test", "one.zip"});
    RunOk({"extract", "one.zip", "out"});
    EXPECT_EQ(ReadFile(Dir.Path("out/tree/sub/hello.txt")), std::string(10000, 'h'));
    EXPECT_EQ(ReadFile(Dir.Path("out/b.txt")), ReadFile(Dir.Path("b.txt")));
  }
}

// Entries compressed at once are written in order: the archive is the one a single thread writes.
TEST_F(CliTest, CreateWritesTheSameArchiveOnAnyNumberOfThreads) {
  MakeTree();
  // Sizes run from 0 for f0 to 39 * 997 = 38883 for f39, so compression takes unequal time and
  // workers may finish out of order.
  for (int I = 0; I < 40; ++I)
    WriteFile(Dir.Path("tree/many/f" + std::to_string(I) + ".txt"), std::string(I * 997, 'a' + I % 26));
  RunOk({"create", "--threads", "1", "one.zip", "tree", "b.txt"});
  RunOk({"create", "--threads=4", "four.zip", "tree", "b.txt"});
  RunOk({"create", "many.zip", "tree", "b.txt"});
  EXPECT_TRUE(ReadFile(Dir.Path("four.zip")) == ReadFile(Dir.Path("one.zip")));
  EXPECT_TRUE(ReadFile(Dir.Path("many.zip")) == ReadFile(Dir.Path("one.zip")));
  RunOk({"add", "--threads", "3", "four.zip", "b.txt"});
  RunOk({"add", "--threads", "1", "one.zip", "b.txt"});
  EXPECT_TRUE(ReadFile(Dir.Path("four.zip")) == ReadFile(Dir.Path("one.zip")));
}

TEST_F(CliTest, ListShowsSizesDateAndName) {
  MakeTree();
  RunOk({"create", "--store", "a.zip", "b.txt", "tree/sub"});
  // The path named is tree/sub, so tree itself gets no entry. The last row adds the sizes, 3 + 0 +
  // 13 = 16, and counts the folder as an entry.
  EXPECT_EQ(RunOk({"list", "a.zip"}).Out,
            "      Length   Compressed  Method      Modified             Name\n"
            "------------ ------------  ----------  -------------------  ----\n"
            "           3            3  Stored      " +
                FixedTimeText +
                "  b.txt\n"
                "           0            0  Stored      " +
                FixedTimeText +
                "  tree/sub/\n"
                "          13           13  Stored      " +
                FixedTimeText +
                "  tree/sub/hello.txt\n"
                "------------ ------------                                   ----\n"
                "          16           16                                   3 entries\n");
}

TEST_F(CliTest, ListPrintsNamesAsUtf8AndEscapesControlCharacters) {
  // The second name holds a tab, a line break, a backslash and an escape character. Printed raw,
  // the tab would end the name's field early and the line break would split the row.
  WriteArchive(Dir.Path("a.zip"), {{u"café/ñandú.txt", "x"}, {u"tab\there\nnew\\line\x1b[2J", "y"}});
  const std::string Out = RunOk({"list", "--tsv", "a.zip"}).Out;
  EXPECT_EQ(Out.substr(0, Out.find('\t')), "café/ñandú.txt");
  // The backslash is doubled too, so one that belongs to the name cannot be read as the start of
  // an escape.
  EXPECT_NE(Out.find("\ntab\\there\\nnew\\\\line\\x1b[2J\t1\t1\t0\t"), std::string::npos) << Out;
}

// The password file's first line is the password, its line end left out; it is never printed.
TEST_F(CliTest, EncryptedEntriesAreMarkedAndReadWithTheirPasswordOnly) {
  MakeTree();
  WriteFile(Dir.Path("pw.txt"), "s3cret words\r\nnot this line\n");
  // The same words with a blank behind them. The blank counts as part of the password; if it were
  // trimmed like the line end, this file would work.
  WriteFile(Dir.Path("bad.txt"), "s3cret words \n");
  RunOk({"create", "--store", "--encrypt", "--password-file", "pw.txt", "a.zip", "b.txt", "tree/sub"});
  // Each encrypted file grows by 28 bytes: a 16-byte salt, a 2-byte password check and a 10-byte
  // authentication code. So 3 becomes 31, 13 becomes 41 and the total is 72. The folder has no
  // data to encrypt and gets no star.
  EXPECT_EQ(RunOk({"list", "a.zip"}).Out,
            "      Length   Compressed  Method      Modified             Name\n"
            "------------ ------------  ----------  -------------------  ----\n"
            "           3           31  Stored*     " +
                FixedTimeText +
                "  b.txt\n"
                "           0            0  Stored      " +
                FixedTimeText +
                "  tree/sub/\n"
                "          13           41  Stored*     " +
                FixedTimeText +
                "  tree/sub/hello.txt\n"
                "------------ ------------                                   ----\n"
                "          16           72                                   3 entries\n");
  // These rows give the method field as stored, 99, the mark of an AES entry, where the table
  // names the method behind it. The CRC-32 is 0 because the authentication code takes its place.
  EXPECT_EQ(RunOk({"list", "--tsv", "a.zip"}).Out,
            "b.txt\t31\t3\t99\t00000000\t" + FixedTimeText +
                "\t\taes256\n"
                "tree/sub/\t0\t0\t0\t00000000\t" +
                FixedTimeText +
                "\t\t\n"
                "tree/sub/hello.txt\t41\t13\t99\t00000000\t" +
                FixedTimeText + "\t\taes256\n");
  EXPECT_EQ(RunOk({"test", "--password-file", "pw.txt", "a.zip"}).Out, "No errors in 3 entries\n");

  const TProcessResult Wrong = Run({"extract", "--password-file", "bad.txt", "a.zip", "out"});
  EXPECT_EQ(Wrong.ExitCode, 1);
  EXPECT_EQ(Wrong.Err,
            "corvane-zip: Wrong password for entry b.txt\ncorvane-zip: Wrong password for entry tree/sub/hello.txt\n");
  // The folder's entry is not encrypted, so it is extracted whatever the password; of the two
  // files nothing may be left behind.
  EXPECT_EQ(TreeListing(Dir.Path("out")), (std::vector<std::string>{"tree/", "tree/sub/"}));
  const TProcessResult None = Run({"test", "a.zip"});
  EXPECT_EQ(None.Err, "corvane-zip: b.txt: password required\ncorvane-zip: tree/sub/hello.txt: password required\n");
}

// A password that comes down a pipe, as a password manager gives it, is read once, on one
// thread as on many; a pipe that gives nothing is said to, never taken for a wrong password.
TEST_F(CliTest, PasswordFileMayBeAPipeOrStandardInput) {
  WriteFile(Dir.Path("a.txt"), "plain");
  WriteFile(Dir.Path("pw.txt"), "SECRET\n");
  RunOk({"create", "--encrypt", "--password-file", "pw.txt", "e.zip", "a.txt"});
  const std::string Pipe = Dir.Path("pipe");
  // The first three cases end the password with a line feed, with nothing and with \r\n, and each
  // must open the same archive. The last two give none: one pipe is closed unwritten, the other
  // brings an empty line.
  const struct {
    std::string Written;  // into the pipe
    std::vector<std::string> Args;
    bool PipeOnStdin;
    int ExitCode;
    std::string Err;
  } Cases[] = {
      {"SECRET\n", {"test", "--threads=1", "--password-file", Pipe, "e.zip"}, false, 0, ""},
      {"SECRET", {"test", "--threads=8", "--password-file", Pipe, "e.zip"}, false, 0, ""},
      {"SECRET\r\n", {"test", "--password-file=-", "e.zip"}, true, 0, ""},
      {"", {"test", "--password-file", Pipe, "e.zip"}, false, 1,
       "corvane-zip: could not read the password file: \"" + Pipe + "\" has no password on its first line\n"},
      {"\n", {"test", "--password-file", "-", "e.zip"}, true, 1,
       "corvane-zip: could not read the password file: standard input has no password on its first line\n"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Args[2] + " " + Case.Written);
    ASSERT_EQ(::mkfifo(Pipe.c_str(), 0600), 0);
    // Opening a pipe for writing blocks until it is opened for reading, so the writer needs its
    // own thread beside the tool. The bytes can be read just once: a second opening would find no
    // writer and hang.
    std::thread Writer([&] { WriteFile(Pipe, Case.Written); });
    const TProcessResult Result = RunTool(Case.Args, {Dir.Path(), Case.PipeOnStdin ? Pipe : ""});
    Writer.join();
    fs::remove(Pipe);
    EXPECT_EQ(Result.ExitCode, Case.ExitCode) << Describe(Result);
    EXPECT_EQ(Result.Err, Case.Err);
  }
  const TProcessResult Missing = Run({"extract", "--password-file", "none.txt", "e.zip", "out"});
  EXPECT_EQ(Missing.ExitCode, 1);
  EXPECT_EQ(Missing.Err,
            "corvane-zip: could not read the password file: Cannot open file \"none.txt\". No such file or "
            "directory\n");
}

TEST_F(CliTest, TestReportsSoundArchive) {
  MakeTree();
  RunOk({"create", "a.zip", "tree", "b.txt"});
  // The six are tree/, tree/empty.txt, tree/sub/, tree/sub/hello.txt, tree/void/ and b.txt;
  // folders count too.
  EXPECT_EQ(RunOk({"test", "a.zip"}).Out, "No errors in 6 entries\n");
}

// Where in the archive a damage is made, and what test must say about it.
struct TDamageCase {
  const char* Title;
  bool Store;
  size_t (*Offset)(const std::string& Archive);  // the byte to change
  char NewByte;
  std::string Line;  // empty: any engine message after the entry's name
};

// Behind the first local header's name and extra field, each shorter than 256 bytes.
size_t DataOfFirstEntry(const std::string& Archive) {
  // A local header has 30 fixed bytes, with the name's length at 26 and the extra field's at 28,
  // low byte first. A 7-byte name without an extra field puts the data at 37. The casts keep
  // lengths above 127 from turning negative where char is signed.
  return 30 + static_cast<uint8_t>(Archive[26]) + static_cast<uint8_t>(Archive[28]);
}
// Behind the local header's extra field, whose length stands 2 bytes before the name.
size_t DataBehindLocalName(const std::string& Archive, const std::string& Name) {
  // The first match has to be the local header, so Name must not begin an earlier entry's name:
  // many/f1 would also match many/f10. The callers pass names ending in .txt or names of equal
  // length.
  const size_t At = Archive.find(Name);
  return At + Name.size() + static_cast<uint8_t>(Archive[At - 2]);
}
// PK\x01\x02 opens a central directory header, whose uncompressed size starts at byte 24, lowest
// byte first.
size_t CentralSizeOfFirstEntry(const std::string& Archive) { return Archive.find("PK\x01\x02") + 24; }

class CliDamageTest : public CliTest, public ::testing::WithParamInterface<TDamageCase> {};

TEST_P(CliDamageTest, TestPrintsOneLinePerDamagedEntry) {
  const std::string Content = "The quick brown fox jumps over the lazy dog";
  WriteFile(Dir.Path("fox.txt"), Content);
  WriteFile(Dir.Path("sound.txt"), "fine");
  std::vector<std::string> Create{"create", "a.zip", "fox.txt", "sound.txt"};
  if (GetParam().Store) Create.insert(Create.begin() + 1, "--store");
  RunOk(Create);
  std::string Archive = ReadFile(Dir.Path("a.zip"));
  // The archive keeps its length and sound.txt is left alone, so a single line about fox.txt is
  // what must come out.
  Archive[GetParam().Offset(Archive)] = GetParam().NewByte;
  WriteFile(Dir.Path("a.zip"), Archive);

  const TProcessResult Result = Run({"test", "a.zip"});
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_EQ(Result.Out, "");
  // The wording for broken deflate data is left open; the start and the number of lines are still
  // fixed.
  if (GetParam().Line.empty()) {
    EXPECT_EQ(Result.Err.rfind("corvane-zip: fox.txt: ", 0), 0u) << Result.Err;
    EXPECT_EQ(std::count(Result.Err.begin(), Result.Err.end(), '\n'), 1) << Result.Err;
  } else {
    EXPECT_EQ(Result.Err, "corvane-zip: fox.txt: " + GetParam().Line + "\n");
  }
}

// The text has 43 bytes. Q in place of T keeps that length, so the checksum alone is wrong; 44 in
// the low byte of the central size claims one byte more than the data has. In the deflate case
// 0xff gives the first block type 3, which the format reserves, so it cannot be decoded. Titles
// become part of the test names, which must be unique.
INSTANTIATE_TEST_SUITE_P(
    Damage, CliDamageTest,
    ::testing::Values(TDamageCase{"StoredByteChanged", true, DataOfFirstEntry, 'Q',
                                  "CRC-32 mismatch (archive says 414fa339, data gives " +
                                      Hex(Crc32Of("Qhe quick brown fox jumps over the lazy dog")) + ")"},
                      TDamageCase{"SizeClaimedLarger", true, CentralSizeOfFirstEntry, 44,
                                  "size mismatch (archive says 44 bytes, data gives 43)"},
                      TDamageCase{"DeflateDataBroken", false, DataOfFirstEntry, '\xff', ""}),
    [](const ::testing::TestParamInfo<TDamageCase>& Info) { return std::string(Info.param.Title); });

// A large entry is checksummed by a second thread beside its reading: a wrong CRC-32 in the
// central directory is still found, stored or deflated.
TEST_F(CliTest, TestFindsAWrongCrcOfALargeEntry) {
  // Lines are added until 5 MiB is reached. The numbers jump about: 0, 7919, 15838, and at I = 13
  // the product 102947 wraps to 2944.
  std::string Content;
  for (uint32_t I = 0; Content.size() < (5u << 20); ++I)
    Content += "line " + std::to_string(I * 7919u % 100003u) + "\n";
  WriteFile(Dir.Path("big.txt"), Content);
  const uint32_t Crc = Crc32Of(Content);
  for (const bool Store : {true, false}) {
    SCOPED_TRACE(Store);
    std::vector<std::string> Create{"create", "a.zip", "big.txt"};
    if (Store) Create.insert(Create.begin() + 1, "--store");
    std::filesystem::remove(Dir.Path("a.zip"));
    RunOk(Create);
    std::string Archive = ReadFile(Dir.Path("a.zip"));
    // The stored value becomes Crc ^ 0x01, which the message must quote as the archive's, while
    // the untouched data still gives Crc.
    Archive[Archive.find("PK\x01\x02") + 16] ^= 0x01;  // lowest byte of the central CRC-32
    WriteFile(Dir.Path("a.zip"), Archive);
    const TProcessResult Result = Run({"test", "a.zip"});
    EXPECT_EQ(Result.ExitCode, 1);
    EXPECT_EQ(Result.Err, "corvane-zip: big.txt: CRC-32 mismatch (archive says " + Hex(Crc ^ 0x01) +
                              ", data gives " + Hex(Crc) + ")\n");
  }
}

// Entries checked at once are reported as one thread reports them: the same lines, in order.
TEST_F(CliTest, TestReportsTheSameOnAnyNumberOfThreads) {
  for (int I = 0; I < 300; ++I)
    WriteFile(Dir.Path("many/f" + std::to_string(I) + ".txt"), std::string(100 + I, 'a' + I % 26));
  RunOk({"create", "--store", "a.zip", "many"});
  std::string Archive = ReadFile(Dir.Path("a.zip"));
  // Damage the data of three entries, early, in the middle and late.
  for (const char* Name : {"many/f7.txt", "many/f150.txt", "many/f299.txt"}) {
    // Flipping 0x20 changes the case of a letter: the first h of f7.txt becomes H. The length
    // stays right, so only the checksum can tell.
    const size_t At = DataBehindLocalName(Archive, Name);
    Archive[At] = static_cast<char>(Archive[At] ^ 0x20);
  }
  WriteFile(Dir.Path("a.zip"), Archive);
  // This run is the reference: its three lines must come back in the same order from 2 threads,
  // from 8 and from the tool's default.
  const TProcessResult One = Run({"test", "--threads", "1", "a.zip"});
  EXPECT_EQ(One.ExitCode, 1);
  EXPECT_EQ(std::count(One.Err.begin(), One.Err.end(), '\n'), 3) << One.Err;
  for (const char* Threads : {"2", "8"}) {
    const TProcessResult Many = Run({"test", "--threads", Threads, "a.zip"});
    EXPECT_EQ(Many.ExitCode, One.ExitCode);
    EXPECT_EQ(Many.Err, One.Err);
    EXPECT_EQ(Many.Out, One.Out);
  }
  EXPECT_EQ(Run({"test", "a.zip"}).Err, One.Err);
}

TEST_F(CliTest, ExtractRecreatesTheTree) {
  MakeTree();
  RunOk({"create", "a.zip", "tree", "b.txt"});
  RunOk({"extract", "a.zip", "out"});
  EXPECT_EQ(TreeDifference(Dir.Path("tree"), Dir.Path("out/tree")), "");
  EXPECT_EQ(ReadFile(Dir.Path("out/b.txt")), "bee");
}

// Extracting on several threads writes what one thread writes and fails as it fails.
TEST_F(CliTest, ExtractWritesTheSameOnAnyNumberOfThreads) {
  // The files are spread over seven folders, f8 going to d1 for example, so threads working at the
  // same time need the same new folders.
  for (int I = 0; I < 300; ++I)
    WriteFile(Dir.Path("many/d" + std::to_string(I % 7) + "/f" + std::to_string(I)),
              std::string(50 + I, 'a' + I % 26));
  RunOk({"create", "a.zip", "many"});
  for (const char* Threads : {"1", "2", "8"}) {
    SCOPED_TRACE(Threads);
    RunOk({"extract", "--threads", Threads, "a.zip", std::string("out") + Threads});
    EXPECT_EQ(TreeDifference(Dir.Path("many"), Dir.Path(std::string("out") + Threads + "/many")), "");
  }
}

// A damaged entry is named and left out; every other entry is written, on any number of threads.
TEST_F(CliTest, ExtractGoesOnPastDamagedEntriesAndNamesEachInEntryOrder) {
  // Counting from 1000 gives names of equal length, so none begins another, as DataBehindLocalName
  // needs, and sorting them keeps their numerical order. The damaged f1100 and f1250 are I = 100
  // and I = 250 in the check below.
  for (int I = 0; I < 300; ++I)
    WriteFile(Dir.Path("many/f" + std::to_string(1000 + I)), std::string(100, 'a' + I % 26));
  RunOk({"create", "--store", "a.zip", "many"});
  std::string Archive = ReadFile(Dir.Path("a.zip"));
  for (const char* Name : {"many/f1100", "many/f1250"}) {  // their data made wrong
    const size_t At = DataBehindLocalName(Archive, Name);
    Archive[At] = static_cast<char>(Archive[At] ^ 0x20);
  }
  WriteFile(Dir.Path("a.zip"), Archive);
  for (const char* Threads : {"1", "8"}) {
    SCOPED_TRACE(Threads);
    const std::string Out = std::string("out") + Threads;
    const TProcessResult Result = Run({"extract", "--threads", Threads, "a.zip", Out});
    EXPECT_EQ(Result.ExitCode, 1);
    // The lines follow the order of the entries, not the order in which eight threads happen to
    // meet the errors.
    EXPECT_EQ(Result.Err,
              "corvane-zip: CRC error in entry many/f1100\ncorvane-zip: CRC error in entry many/f1250\n");
    for (int I = 0; I < 300; ++I) {
      const std::string Name = "many/f" + std::to_string(1000 + I);
      if (I == 100 || I == 250) {
        EXPECT_FALSE(Exists(Dir.Path(Out + "/" + Name))) << "nothing is left of a damaged entry: " << Name;
      } else {
        EXPECT_EQ(ReadFile(Dir.Path(Out + "/" + Name)), std::string(100, 'a' + I % 26)) << Name;
      }
    }
  }
}

// Two entries for one file: written in turn, whatever the threads, so the later one wins.
TEST_F(CliTest, ExtractWritesEntriesOfOnePathInTurn) {
  WriteFile(Dir.Path("first/x.txt"), "first");
  WriteFile(Dir.Path("second/x.txt"), "second");
  for (int I = 0; I < 200; ++I) WriteFile(Dir.Path("pad/f" + std::to_string(I)), "pad");
  RunOk({"create", "a.zip", "pad"});
  // The tool runs inside first and then inside second, so both files enter the archive under the
  // same plain name, x.txt.
  for (const char* From : {"first", "second"})
    EXPECT_EQ(RunTool({"add", Dir.Path("a.zip"), "x.txt"}, {Dir.Path(From), ""}).ExitCode, 0);
  RunOk({"extract", "--threads", "8", "a.zip", "out"});
  // The later entry must replace a file this same run wrote, though no --overwrite is given.
  // Written at once, the two would leave the result to chance.
  EXPECT_EQ(ReadFile(Dir.Path("out/x.txt")), "second");
}

TEST_F(CliTest, ExtractDefaultsToTheCurrentFolder) {
  WriteFile(Dir.Path("src/one.txt"), "1");
  // Run from src, so that the entry is named one.txt; the extraction then starts in another, empty
  // folder and names no target.
  RunTool({"create", Dir.Path("a.zip"), "one.txt"}, {Dir.Path("src"), ""});
  MakeFolder(Dir.Path("here"));
  const TProcessResult Result = RunTool({"extract", Dir.Path("a.zip")}, {Dir.Path("here"), ""});
  EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_EQ(ReadFile(Dir.Path("here/one.txt")), "1");
}

class CliEscapeTest : public CliTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CliEscapeTest, ExtractRefusesNamesLeavingTheFolder) {
  std::string Name = GetParam();
  // Thus /escaped.txt becomes a path inside the scratch folder, where a file written by mistake
  // would show up in the last listing and the real root stays untouched.
  if (Name.front() == '/') Name = Dir.Path().string() + Name;  // absolute, aimed at the scratch folder
  WriteArchive(Dir.Path("evil.zip"), {{u"inside.txt", "ok"}, {Utf8ToUtf16(Name), "gotcha"}});
  MakeFolder(Dir.Path("jail/target"));

  const TProcessResult Result = Run({"extract", "evil.zip", "jail/target"});
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_EQ(Result.Err.rfind("corvane-zip: ", 0), 0u) << Result.Err;
  EXPECT_EQ(std::count(Result.Err.begin(), Result.Err.end(), '\n'), 1) << Result.Err;
  // The good entry is extracted although the other is refused. The second listing looks one level
  // higher, where ../../evil.txt would have landed.
  EXPECT_EQ(TreeListing(Dir.Path("jail")), (std::vector<std::string>{"target/", "target/inside.txt"}));
  EXPECT_EQ(TreeListing(Dir.Path()),
            (std::vector<std::string>{"evil.zip", "jail/", "jail/target/", "jail/target/inside.txt"}));
}

// Seen from jail/target, ../evil.txt and a/../../evil.txt lead into jail, ../../evil.txt to the
// scratch folder and ../jail-evil/x.txt to jail/jail-evil. The one starting with a/ shows that
// looking at the first part of a name is not enough.
INSTANTIATE_TEST_SUITE_P(Names, CliEscapeTest,
                         ::testing::Values("../evil.txt", "../../evil.txt", "a/../../evil.txt", "/escaped.txt",
                                           "../jail-evil/x.txt"));

// corvane-zip's entries are made on Unix, where a backslash is part of a name.
TEST_F(CliTest, ExtractTakesABackslashAsPartOfAFileNameMadeOnUnix) {
  WriteFile(Dir.Path("..\\evil.txt"), "x");
  RunOk({"create", "a.zip", "..\\evil.txt"});
  RunOk({"extract", "a.zip", "out"});
  EXPECT_EQ(TreeListing(Dir.Path("out")), std::vector<std::string>{"..\\evil.txt"});
}

// The engine's own Add makes MS-DOS entries, whose names have no other separator.
TEST_F(CliTest, ExtractTakesABackslashAsASeparatorInANameMadeOnMsDos) {
  WriteArchive(Dir.Path("a.zip"), {{u"sub\\inner.txt", "x"}, {u"..\\evil.txt", "x"}, {u"folder\\", ""}});
  const TProcessResult Result = Run({"extract", "a.zip", "out"});
  EXPECT_EQ(Result.ExitCode, 1);
  // The tool prints the backslash doubled, as list does: four in this literal are two in the
  // output and one in the name.
  EXPECT_EQ(Result.Err, "corvane-zip: Entry name leaves the target folder: ..\\\\evil.txt\n");
  EXPECT_EQ(TreeListing(Dir.Path("out")), (std::vector<std::string>{"folder/", "sub/", "sub/inner.txt"}));
  EXPECT_FALSE(fs::exists(Dir.Path("evil.txt")));
}

TEST_F(CliTest, AddAppendsToAnExistingArchive) {
  MakeTree();
  RunOk({"create", "a.zip", "b.txt"});
  RunOk({"add", "--store", "a.zip", "tree/sub/hello.txt", "tree/void"});
  const std::string Out = RunOk({"list", "--tsv", "a.zip"}).Out;
  std::vector<std::string> Names;
  // Collects the text before the first tab of each row. Each row must end in a line break: without
  // the last one, find would give npos, npos + 1 is 0, and the loop would start over.
  for (size_t Start = 0; Start < Out.size(); Start = Out.find('\n', Start) + 1) {
    Names.push_back(Out.substr(Start, Out.find('\t', Start) - Start));
  }
  EXPECT_EQ(Names, (std::vector<std::string>{"b.txt", "tree/sub/hello.txt", "tree/void/"}));
  EXPECT_NE(Out.find("hello.txt\t13\t13\t0\t"), std::string::npos) << Out;
  EXPECT_EQ(RunOk({"test", "a.zip"}).Out, "No errors in 3 entries\n");
}

TEST_F(CliTest, AddToAnArchiveOfCodePage437NamesKeepsUtf8Names) {
  WriteFile(Dir.Path("日本.txt"), "nihon");
  TZipFile Zip;  // a directory without bit 11 turns the engine's own name encoding to 437
  Zip.Open(Dir("a.zip"), zmWrite);
  // Has to come before Add, so that old.txt is written without the UTF-8 flag.
  Zip.SetUTF8Support(false);
  Zip.Add(TBytes{'x'}, u"old.txt", 0);
  Zip.Close();
  RunOk({"add", "a.zip", "日本.txt"});
  const std::string Out = RunOk({"list", "--tsv", "a.zip"}).Out;
  EXPECT_NE(Out.find("\n日本.txt\t"), std::string::npos) << Out;
}

TEST_F(CliTest, CreateLeavesTheArchiveItselfOut) {
  MakeTree();
  // The archive lies inside the folder being packed. In this first run it comes into being while
  // the tool works, and even then it may not become an entry.
  RunOk({"create", "tree/self.zip", "tree"});
  RunOk({"create", "tree/self.zip", "tree"});  // now it exists inside the folder
  const std::string Out = RunOk({"list", "--tsv", "tree/self.zip"}).Out;
  EXPECT_EQ(Out.find("self.zip"), std::string::npos) << Out;
}

struct TFailureCase {
  const char* Title;
  std::vector<std::string> Args;
  std::string Message;
};

class CliFailureTest : public CliTest, public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(CliFailureTest, ReportsTheEngineMessageWithExitOne) {
  // old.zip is no archive, just text that must survive. A failing command may not replace it or
  // leave a new file beside it.
  WriteFile(Dir.Path("old.zip"), "precious");
  WriteFile(Dir.Path("text.txt"), "not an archive");
  const TProcessResult Result = Run(GetParam().Args);
  EXPECT_EQ(Result.ExitCode, 1) << Describe(Result);
  EXPECT_EQ(Result.Err, "corvane-zip: " + GetParam().Message + "\n");
  EXPECT_EQ(Result.Out, "");
  EXPECT_EQ(ReadFile(Dir.Path("old.zip")), "precious");  // nothing written over
  EXPECT_EQ(TreeListing(Dir.Path()), (std::vector<std::string>{"old.zip", "text.txt"}));
}

// The create case names a good file before the missing one, and old.zip must still be intact
// afterwards. In the last case old.zip is no archive either, yet the message is about gone.txt, so
// the missing input is what gets reported. ExtractNoArchive must not leave a folder out.
INSTANTIATE_TEST_SUITE_P(
    Failures, CliFailureTest,
    ::testing::Values(
        TFailureCase{"ListMissing",
                     {"list", "none.zip"},
                     "Cannot open file \"none.zip\". No such file or directory"},
        TFailureCase{"ListNoArchive",
                     {"list", "text.txt"},
                     "Not a zip archive: no end of central directory record found"},
        TFailureCase{"TestNoArchive",
                     {"test", "text.txt"},
                     "Not a zip archive: no end of central directory record found"},
        TFailureCase{"ExtractNoArchive",
                     {"extract", "text.txt", "out"},
                     "Not a zip archive: no end of central directory record found"},
        TFailureCase{"AddToMissing",
                     {"add", "none.zip", "text.txt"},
                     "Cannot open file \"none.zip\". No such file or directory"},
        TFailureCase{"CreateFromMissing",
                     {"create", "old.zip", "text.txt", "gone.txt"},
                     "Cannot open file \"gone.txt\". No such file or directory"},
        TFailureCase{"AddMissing",
                     {"add", "old.zip", "gone.txt"},
                     "Cannot open file \"gone.txt\". No such file or directory"}),
    [](const ::testing::TestParamInfo<TFailureCase>& Info) { return std::string(Info.param.Title); });

TEST_F(CliTest, DoubleDashEndsTheOptions) {
  WriteFile(Dir.Path("--store"), "a file with an odd name");
  RunOk({"create", "--store", "a.zip", "--", "--store"});
  // The first --store is the option, the one behind -- a file's name. Its text has 23 bytes, and
  // the 16 characters compared are the name's 7, the numbers' 5 and four tabs.
  EXPECT_EQ(RunOk({"list", "--tsv", "a.zip"}).Out.substr(0, 16), "--store\t23\t23\t0\t");
}

}  // namespace
}  // namespace corvane::test
