// Extraction gives files and folders their times and, from Unix, their permission bits; MS-DOS
// names use "\" as their separator.
#include <sys/stat.h>

#include "platform/FileTimes.hpp"
#include "tests/names/NameFixtures.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

// The mask can only be read by setting one, so it is 0 between the two calls; a file another
// thread created in that moment would get no mask at all.
mode_t CurrentUmask() {
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  return Mask;
}

void ExtractAll(const TTempFolder& Temp, const std::vector<TRawEntry>& Entries) {
  WriteFileBytes(Temp.Path("a.zip"), BuildArchive(Entries));
  TZipFile Zip;
  Zip.Open(Temp("a.zip"), zmRead);
  Zip.ExtractAll(Temp("out"));
}

// An Expected of 0 stands for the mode any new file gets. That depends on the umask of the
// process, so the test works it out when it runs instead of keeping it in the table.
struct TModeCase {
  const char* Title;
  uint16_t MadeBy;
  uint32_t Mode;
  uint32_t Expected;
};

class ExtractModes : public ::testing::TestWithParam<TModeCase> {};

TEST_P(ExtractModes, KeepReadWriteAndExecuteOnly) {
  TTempFolder Temp;
  TRawEntry Entry = UnixEntry("f", "data", GetParam().Mode);
  Entry.MadeBy = GetParam().MadeBy;
  ExtractAll(Temp, {Entry});
  // With a umask of 022 the default is 0666 & ~022 = 0644.
  const uint32_t Expected = GetParam().Expected != 0 ? GetParam().Expected : (0666 & ~CurrentUmask());
  EXPECT_EQ(PermissionsOf(Temp.Path("out/f")), Expected);
}

// Set-id and sticky bits are dropped (0104755 gives 0755), and the owner's read and write bits are
// there in each result taken from a mode: 0444 comes out as 0644, no bits as 0600. A mode that is
// 0 as a whole counts as none given and leads to the default, as does an MS-DOS entry whatever its
// upper attribute bits hold.
INSTANTIATE_TEST_SUITE_P(
    Table, ExtractModes,
    ::testing::Values(
        TModeCase{"Executable", MadeOnUnix, 0100755, 0755}, TModeCase{"SetUserId", MadeOnUnix, 0104755, 0755},
        TModeCase{"SetGroupId", MadeOnUnix, 0102775, 0775}, TModeCase{"Sticky", MadeOnUnix, 0101777, 0777},
        TModeCase{"ReadOnlyStaysWritableByItsOwner", MadeOnUnix, 0100444, 0644},
        TModeCase{"NoBitsAtAll", MadeOnUnix, 0100000, 0600},
        TModeCase{"TypeBitsOnlyFromAnotherWriter", MadeOnUnix, 0000750, 0750},
        TModeCase{"MsDosEntryGetsTheDefault", MadeOnMsDos, 0100700, 0},
        TModeCase{"UnixWithoutAMode", MadeOnUnix, 0, 0}),
    [](const auto& Info) { return std::string(Info.param.Title); });

// Creating something in a folder changes the folder's own modification time. Both folder entries
// come before files that go into them, so the times of "d" and "d/inner" last only if they are set
// after everything below is written.
TEST(ExtractTimes, FilesAndFoldersGetTheirModificationTime) {
  TTempFolder Temp;
  TRawEntry Folder = UnixEntry("d/", "", 0040700);
  Folder.Extra = ExtendedTimeExtra(1000000000);
  TRawEntry Inner = UnixEntry("d/inner/f.txt", "x", 0100644);
  Inner.Extra = ExtendedTimeExtra(1100000000);
  TRawEntry InnerFolder = UnixEntry("d/inner/", "", 0040755);
  InnerFolder.Extra = ExtendedTimeExtra(1200000000);
  TRawEntry Later = UnixEntry("d/later.txt", "y", 0100600);  // written after its folder's entry
  // NTFS times count 100 ns ticks from 1601, which lies 11644473600 s before 1970: (1300000000 +
  // 11644473600) * 10000000 = 129444736000000000.
  Later.Extra = NtfsExtra((uint64_t{1300000000} + 11644473600ull) * 10000000ull);
  ExtractAll(Temp, {Folder, InnerFolder, Inner, Later});
  EXPECT_EQ(SecondsOf(Temp.Path("out/d")), 1000000000);
  EXPECT_EQ(SecondsOf(Temp.Path("out/d/inner")), 1200000000);
  EXPECT_EQ(SecondsOf(Temp.Path("out/d/inner/f.txt")), 1100000000);
  EXPECT_EQ(SecondsOf(Temp.Path("out/d/later.txt")), 1300000000);
  EXPECT_EQ(PermissionsOf(Temp.Path("out/d")), 0700u);
  EXPECT_EQ(PermissionsOf(Temp.Path("out/d/inner")), 0755u);
}

// MS-DOS times carry no time zone. The expected value goes through the same local conversion, so
// the test holds in whatever zone it runs.
TEST(ExtractTimes, AnMsDosTimeIsReadAsLocalTime) {
  TTempFolder Temp;
  ExtractAll(Temp, {RawEntry("f", BytesOf("x"), 0)});  // 2011-09-01 12:00:00
  EXPECT_EQ(SecondsOf(Temp.Path("out/f")), FileTimeOfLocal({2011, 9, 1, 12, 0, 0}).Seconds);
}

// Goes through Extract by index rather than ExtractAll, so both ways must set the time and the
// permission bits.
TEST(ExtractTimes, ASingleEntryExtractedGetsItsTimeToo) {
  TTempFolder Temp;
  TRawEntry Entry = UnixEntry("f", "x", 0100751);
  Entry.Extra = ExtendedTimeExtra(1234567890);
  WriteFileBytes(Temp.Path("a.zip"), BuildArchive({Entry}));
  TZipFile Zip;
  Zip.Open(Temp("a.zip"), zmRead);
  fs::create_directories(Temp.Path("out"));
  Zip.Extract(0, Temp("out"), false);
  EXPECT_EQ(SecondsOf(Temp.Path("out/f")), 1234567890);
  EXPECT_EQ(PermissionsOf(Temp.Path("out/f")), 0751u);
}

// FilesBelow does not report folders, so those an entry should create are listed apart and checked
// one by one.
struct TBackslashCase {
  const char* Title;
  uint16_t MadeBy;
  std::vector<std::string> Names;
  std::vector<std::string> Files;    // what FilesBelow finds, links and files
  std::vector<std::string> Folders;  // folders that must exist
};

class Backslashes : public ::testing::TestWithParam<TBackslashCase> {};

TEST_P(Backslashes, SeparateOnlyInMsDosNamesWithoutSlash) {
  TTempFolder Temp;
  std::vector<TRawEntry> Entries;
  for (const std::string& Name : GetParam().Names) {
    // A name ending in a backslash gets no data, as a folder entry would have none; for the Unix
    // case the same name is an empty file.
    Entries.push_back(RawEntry(Name, BytesOf(Name.ends_with('\\') ? "" : "x"), 0));
    Entries.back().MadeBy = GetParam().MadeBy;
  }
  ExtractAll(Temp, Entries);
  EXPECT_EQ(FilesBelow(Temp.Path("out")), GetParam().Files);
  for (const std::string& Folder : GetParam().Folders)
    EXPECT_TRUE(fs::is_directory(Temp.Path("out/" + Folder))) << Folder;
}

// One "/" anywhere makes the inner backslashes of an MS-DOS name plain characters, so "a/b\c.txt"
// is a file "b\c.txt" in "a"; the trailing one of "f/g\" still marks a folder. The host is the
// high byte of MadeBy: 0x0B14 has host 0x0B, neither MS-DOS (0) nor Unix (3), and keeps its
// backslashes.
INSTANTIATE_TEST_SUITE_P(
    Table, Backslashes,
    ::testing::Values(TBackslashCase{"MsDos",
                                     MadeOnMsDos,
                                     {"a\\b\\c.txt", "d\\e\\", "top.txt"},
                                     {"a/b/c.txt", "top.txt"},
                                     {"a/b", "d/e"}},
                      TBackslashCase{"MsDosWithSlashKeepsInnerBackslashes",
                                     MadeOnMsDos,
                                     {"a/b\\c.txt", "f/g\\"},
                                     {"a/b\\c.txt"},
                                     {"a", "f/g"}},
                      TBackslashCase{"Unix", MadeOnUnix, {"a\\b\\c.txt", "d\\"}, {"a\\b\\c.txt", "d\\"}, {}},
                      TBackslashCase{"OtherHost", 0x0B14, {"a\\b.txt"}, {"a\\b.txt"}, {}}),
    [](const auto& Info) { return std::string(Info.param.Title); });

}  // namespace
}  // namespace corvane::test
