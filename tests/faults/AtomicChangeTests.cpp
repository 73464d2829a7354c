// Archives changed by name: the old one or the whole new one, whatever fails and wherever.
#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "archive/ZipFile.hpp"
#include "tests/support/CorvaneZip.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/EngineArchive.hpp"
#include "tests/support/ExpectError.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

// What a folder holds besides Keep: the temporary files of a replacement, if any were left.
std::vector<std::string> Leftovers(const fs::path& Folder, const std::string& Keep) {
  // Only the folder itself is listed, not its subfolders, so a test has to pass the folder that
  // holds the archive.
  std::vector<std::string> Names;
  for (const auto& Item : fs::directory_iterator(Folder)) {
    if (Item.path().filename() != Keep) Names.push_back(Item.path().filename().string());
  }
  return Names;
}

void WriteSample(const std::u16string& Name) {
  TZipFile Zip;
  Zip.Open(Name, zmWrite);
  Zip.Add(BytesOf("old entry"), u"old.txt", 8);
  Zip.Close();
}

// Hands out Good bytes, then fails as a disk does.
class TFailingSource : public TMemoryStream {
public:
  TFailingSource(TBytes Bytes, int64_t Good) : TMemoryStream(std::move(Bytes)), FGood(Good) {}
  int32_t Read(void* Buffer, int32_t Count) override {
    // A request that would cross the limit fails as a whole and hands out nothing. With a limit of
    // 300000 and reads of 65536 bytes, four succeed and the fifth, ending at 327680, throws.
    if (Position() + Count > FGood) throw EReadError();
    return TMemoryStream::Read(Buffer, Count);
  }

private:
  int64_t FGood;
};

TEST(AtomicChange, AnAddKeepsTheFilesModeAndLeavesNothingBeside) {
  TTempFolder Temp;
  WriteSample(Temp("a.zip"));
  // Close puts a new file in place of the old one, and a new file would get default permissions.
  // Narrowing them to the owner first makes a lost mode visible.
  fs::permissions(Temp.Path("a.zip"), fs::perms::owner_read | fs::perms::owner_write);
  TZipFile Zip;
  Zip.Open(Temp("a.zip"), zmReadWrite);
  Zip.Add(MixedData(100000), u"new.bin", 8);
  // The file is read from disk while Zip is still open, so this sees what another program would
  // see in the middle of the change.
  EXPECT_EQ(ReadEntry(ReadFileBytes(Temp.Path("a.zip")), u"old.txt"), BytesOf("old entry"))
      << "the file is the old archive until Close";
  Zip.Close();
  EXPECT_EQ(ReadEntry(ReadFileBytes(Temp.Path("a.zip")), u"new.bin"), MixedData(100000));
  EXPECT_EQ(fs::status(Temp.Path("a.zip")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Leftovers(Temp.Path(), "a.zip"), std::vector<std::string>{});
}

TEST(AtomicChange, AnArchiveBehindALinkIsReplacedWhereTheLinkLeads) {
  TTempFolder Temp;
  fs::create_directory(Temp.Path("real"));
  WriteSample(Temp("real/a.zip"));
  fs::create_symlink(Temp.Path("real/a.zip"), Temp.Path("link.zip"));
  TZipFile Zip;
  Zip.Open(Temp("link.zip"), zmReadWrite);
  Zip.Add(BytesOf("added"), u"added.txt", 0);
  Zip.Close();
  // Replacing the name that was opened would turn the link into a plain file and leave real/a.zip
  // as it was. Both halves are checked: the link is still a link and its target has the new entry.
  EXPECT_TRUE(fs::is_symlink(Temp.Path("link.zip")));
  EXPECT_EQ(ReadEntry(ReadFileBytes(Temp.Path("real/a.zip")), u"added.txt"), BytesOf("added"));
}

TEST(AtomicChange, AFailedAddThenDiscardLeavesTheArchiveByteForByte) {
  TTempFolder Temp;
  WriteSample(Temp("a.zip"));
  const TBytes Before = ReadFileBytes(Temp.Path("a.zip"));
  TZipFile Zip;
  Zip.Open(Temp("a.zip"), zmReadWrite);
  Zip.Add(BytesOf("first"), u"first.txt", 8);
  // The source promises 1 MiB but fails within the first 300000 bytes, so the add breaks off in
  // the middle of its data.
  TFailingSource Source(MixedData(1 << 20), 300000);
  EXPECT_THROW(Zip.Add(Source, u"second.bin", 8), EReadError);
  // Discard gives up the whole session, including first.txt, whose add had succeeded. That is why
  // the file can be compared byte for byte with its state before Open.
  Zip.Discard();
  EXPECT_EQ(ReadFileBytes(Temp.Path("a.zip")), Before);
  EXPECT_EQ(Leftovers(Temp.Path(), "a.zip"), std::vector<std::string>{});
  EXPECT_EQ(Zip.Mode(), zmClosed);
}

// A small file system of its own, where the machine lets the test mount one.
class FullDisk : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directory(Temp.Path("disk"));
    // The size is 262144 bytes. Mounting needs privileges, so without them the test is skipped and
    // does not fail.
    if (::mount("tmpfs", Temp.Path("disk").c_str(), "tmpfs", 0, "size=256k") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    Mounted = true;
  }
  // GoogleTest calls this after a skipped SetUp as well, so Mounted tells whether there is
  // anything to detach. It has to happen before Temp goes, because the mount lies inside that
  // folder.
  void TearDown() override {
    if (Mounted) ::umount2(Temp.Path("disk").c_str(), MNT_DETACH);
  }
  TTempFolder Temp;
  bool Mounted = false;
};

TEST_F(FullDisk, AnAddThatDoesNotFitSaysSoAndLeavesTheArchive) {
  // Stored without compression, the old entry takes 120000 bytes and fits on the disk. With the
  // 200000 of big.bin the archive would need over 320000, more than the disk's 262144.
  const TBytes Noise = MixedData(120000, 9);
  {
    TZipFile Zip;
    Zip.Open(Temp("disk/a.zip"), zmWrite);
    Zip.Add(Noise, u"old.bin", 0);
    Zip.Close();
  }
  const TBytes Before = ReadFileBytes(Temp.Path("disk/a.zip"));
  // The new data lies outside the small disk, so it takes no room there and reading it cannot be
  // what fails.
  WriteFileBytes(Temp.Path("big.bin"), MixedData(200000, 10));
  // The same error must reach the caller whether one thread or several do the work, and each round
  // must leave the disk as it was for the next one.
  for (const int Threads : {1, 4}) {
    SCOPED_TRACE(Threads);
    TZipFile Zip;
    Zip.Open(Temp("disk/a.zip"), zmReadWrite);
    TAddOptions Options;
    Options.Threads = Threads;
    ExpectError<EWriteError>([&] { Zip.Add({Zip.FileItem(Temp("big.bin"), u"big.bin", 0)}, Options); },
                             "No space left on device");
    Zip.Discard();
    EXPECT_EQ(ReadFileBytes(Temp.Path("disk/a.zip")), Before);
    EXPECT_EQ(Leftovers(Temp.Path("disk"), "a.zip"), std::vector<std::string>{});
  }
  // The command line tool goes through the same failure: it has to report it by exit code and
  // message, and also clean up, with no Discard from the test.
  const TProcessResult Tool = RunTool({"add", Temp.Path("disk/a.zip").string(), Temp.Path("big.bin").string()});
  EXPECT_EQ(Tool.ExitCode, 1);
  EXPECT_EQ(Tool.Err, "corvane-zip: No space left on device\n");
  EXPECT_EQ(ReadFileBytes(Temp.Path("disk/a.zip")), Before);
  EXPECT_EQ(Leftovers(Temp.Path("disk"), "a.zip"), std::vector<std::string>{});
}

TEST(AtomicChange, FolderWalksLeaveOutWhatAKillLeftBehind) {
  TTempFolder Temp;
  fs::create_directories(Temp.Path("tree/sub"));
  WriteFileBytes(Temp.Path("tree/sub/kept.txt"), BytesOf("kept"));
  WriteFileBytes(Temp.Path("tree/.corvane-abcde12345"), BytesOf("half an archive"));
  // This name shares the prefix of the leftover above, but its ending contains a hyphen and is
  // eleven characters long, not ten letters and digits. A walk that went by the prefix alone would
  // silently drop a user's file.
  WriteFileBytes(Temp.Path("tree/.corvane-looks-alike"), BytesOf("a file of the user's"));
  // The archive is written outside the tree being walked, so it cannot turn up among its own
  // entries.
  TZipFile::ZipDirectoryContents(Temp("walked.zip"), Temp("tree"));
  TZipFile Zip;
  Zip.Open(Temp("walked.zip"), zmRead);
  EXPECT_EQ(Zip.FileNames(), (std::vector<std::u16string>{u".corvane-looks-alike", u"sub/kept.txt"}));
}

}  // namespace
}  // namespace corvane::test
