// Extracting entries into files: targets, folders, refused names and damaged data.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "archive/ZipFile.hpp"
#include "tests/support/ArchiveBuilder.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/ExpectError.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

// An archive file in a scratch folder, and the folder "out" below it to extract into.
class ExtractTest : public ::testing::Test {
protected:
  // Zip stays open on the file after this returns, so a test calls it first and then extracts from
  // Zip.
  void Open(const std::vector<TRawEntry>& Entries) {
    WriteFileBytes(Temp.Path("archive.zip"), BuildArchive(Entries));
    Zip.Open(Temp("archive.zip"), zmRead);
  }
  // Everything in the scratch folder but the archive, folders included.
  std::vector<std::string> Created() const {
    std::vector<std::string> Items;
    for (const auto& Item : fs::recursive_directory_iterator(Temp.Path())) {
      const std::string Relative = fs::relative(Item.path(), Temp.Path()).string();
      // The trailing slash tells a folder from a file of the same name, so an expected list also
      // pins down which kind was made.
      if (Relative != "archive.zip") Items.push_back(Relative + (Item.is_directory() ? "/" : ""));
    }
    std::sort(Items.begin(), Items.end());
    return Items;
  }

  // Declared before Zip, so the archive is destroyed before the folder it lies in is removed.
  TTempFolder Temp;
  TZipFile Zip;
};

TEST_F(ExtractTest, SubfoldersAreCreatedOrTheLastComponentIsUsed) {
  const TBytes Data = MixedData(70000);
  Open({RawEntry("sub/deeper/b.txt", Data, 8)});
  // With subfolders on, neither "out" nor "sub/deeper" has to exist beforehand.
  Zip.Extract(0, Temp("out"), true);
  EXPECT_EQ(ReadFileBytes(Temp.Path("out/sub/deeper/b.txt")), Data);

  // With subfolders off the target folder is not created for the caller, so the test makes it. The
  // entry then lands under its last component, "b.txt".
  fs::create_directories(Temp.Path("flat"));
  Zip.Extract(u"sub/deeper/b.txt", Temp("flat"), false);
  EXPECT_EQ(ReadFileBytes(Temp.Path("flat/b.txt")), Data);
  EXPECT_EQ(Created(), (std::vector<std::string>{"flat/", "flat/b.txt", "out/", "out/sub/", "out/sub/deeper/",
                                                 "out/sub/deeper/b.txt"}));
}

TEST_F(ExtractTest, WithoutSubfoldersTheTargetFolderMustExist) {
  Open({RawEntry("b.txt", BytesOf("b"), 0)});
  ExpectError<EFCreateError>([&] { Zip.Extract(0, Temp("missing"), false); },
                             "Cannot create file \"" + Temp.Path("missing/b.txt").string() +
                                 "\". No such file or directory");
  // The failed call must not have made "missing" on its way to the error.
  EXPECT_TRUE(Created().empty());
}

TEST_F(ExtractTest, FolderEntryCreatesItsFolderOnlyWithSubfolders) {
  Open({RawEntry("d/e/", {}, 0)});
  // With subfolders off a folder entry has nothing to write, and even the target folder "off" is
  // not made.
  Zip.Extract(0, Temp("off"), false);
  EXPECT_TRUE(Created().empty());
  Zip.Extract(0, Temp("on"), true);
  EXPECT_EQ(Created(), (std::vector<std::string>{"on/", "on/d/", "on/d/e/"}));
}

// An entry without a name has no file to go to. Both calls pass over it without raising, and "out"
// is not created either.
TEST_F(ExtractTest, EmptyNameIsSkipped) {
  Open({RawEntry("", BytesOf("nameless"), 0)});
  Zip.Extract(0, Temp("out"));
  Zip.ExtractAll(Temp("out"));
  EXPECT_TRUE(Created().empty());
}

TEST_F(ExtractTest, EmptyEntryGivesAnEmptyFileAndReplacesAnExistingOne) {
  // Deflating no bytes still gives a short stream, so "e" has compressed data but an uncompressed
  // size of 0. "f" is shorter than the file it replaces, so a tail of old content left behind
  // would show.
  Open({RawEntry("e", {}, 8), RawEntry("f", BytesOf("short"), 0)});
  WriteFileBytes(Temp.Path("out/e"), BytesOf("old content"));
  WriteFileBytes(Temp.Path("out/f"), BytesOf("a much longer old content"));
  Zip.ExtractAll(Temp("out"));
  EXPECT_TRUE(ReadFileBytes(Temp.Path("out/e")).empty());
  EXPECT_EQ(ReadFileBytes(Temp.Path("out/f")), BytesOf("short"));
}

TEST_F(ExtractTest, NamesThatLeaveTheTargetFolderAreRefusedBeforeAnythingIsCreated) {
  // A name is refused once its steps climb above the target: "a/b/../../../x" goes to depth 1, 2,
  // 1, 0 and then -1. Absolute names are refused too. "a/.." is tried with subfolders off, where
  // the last component that would be used is itself "..".
  const struct {
    std::string Name;
    bool CreateSubdirs;
  } Refused[] = {
      {"../x", true}, {"a/../../x", true}, {"/abs/x", true}, {"a/./../../x", true},    {"..", true},
      {"../", true},  {"a/..", false},     {"//x", true},    {"a/b/../../../x", true},
  };
  for (const auto& Case : Refused) {
    SCOPED_TRACE(Case.Name);
    TTempFolder Scratch;
    WriteFileBytes(Scratch.Path("archive.zip"), BuildArchive({RawEntry(Case.Name, BytesOf("evil"), 0)}));
    TZipFile Archive;
    Archive.Open(Scratch("archive.zip"), zmRead);
    // Made beforehand so that the checks below can tell an untouched folder from one that got
    // something.
    fs::create_directories(Scratch.Path("out"));
    ExpectError<EZipException>([&] { Archive.Extract(0, Scratch("out"), Case.CreateSubdirs); },
                               "Entry name leaves the target folder: " + Case.Name);
    EXPECT_EQ(FilesBelow(Scratch.Path()), std::vector<std::string>{"archive.zip"});
    // FilesBelow lists no folders, so this check is what catches an empty subfolder left behind.
    EXPECT_TRUE(fs::is_empty(Scratch.Path("out")));
  }
  EXPECT_FALSE(fs::exists("/abs/x"));
}

TEST_F(ExtractTest, DotDotStepsThatStayInsideAreAllowed) {
  // The counterpart of the refused names: "a/./c/../d" goes through a, a/c and back to a, ending
  // at a/d. With subfolders off only the last component counts, so "../x" becomes plain "x" and
  // cannot climb.
  const struct {
    std::string Name;
    bool CreateSubdirs;
    std::string Lands;
  } Allowed[] = {
      {"a/../b", true, "out/b"},
      {"a/./c/../d", true, "out/a/d"},
      {"../x", false, "out/x"},
  };
  for (const auto& Case : Allowed) {
    SCOPED_TRACE(Case.Name);
    TTempFolder Scratch;
    WriteFileBytes(Scratch.Path("archive.zip"), BuildArchive({RawEntry(Case.Name, BytesOf("fine"), 0)}));
    TZipFile Archive;
    Archive.Open(Scratch("archive.zip"), zmRead);
    fs::create_directories(Scratch.Path("out"));
    Archive.Extract(0, Scratch("out"), Case.CreateSubdirs);
    EXPECT_EQ(ReadFileBytes(Scratch.Path(Case.Lands)), BytesOf("fine"));
  }
}

TEST_F(ExtractTest, NameWithNulIsAnInvalidPath) {
  // The explicit length is needed, because a string built from the bare literal would end at the
  // NUL and be named "a".
  Open({RawEntry(std::string("a\0b", 3), BytesOf("x"), 0)});
  ExpectError<EInvalidPath>([&] { Zip.Extract(0, Temp("out")); }, "Illegal characters in path");
  EXPECT_TRUE(Created().empty());
}

// Made on Unix, where a name may hold a backslash.
TEST_F(ExtractTest, BackslashIsPartOfTheFileName) {
  // Read as separators, the backslashes would make this name climb out of the target. Taken
  // literally it is one odd file name directly in "out".
  TRawEntry Entry = RawEntry("a\\..\\..\\b.txt", BytesOf("x"), 0);
  // In the ZIP format the high byte names the host system, and 3 is Unix.
  Entry.MadeBy = 0x031E;
  Open({Entry});
  Zip.Extract(0, Temp("out"));
  EXPECT_EQ(Created(), (std::vector<std::string>{"out/", "out/a\\..\\..\\b.txt"}));
}

// Whether the link leads to a file or to a folder.
TEST_F(ExtractTest, ExistingLinkAtTheTargetIsReplacedNotWrittenThrough) {
  // These files stand outside the target and are where the links point. Writing through a link
  // would change outside.txt or add a file next to kept.txt.
  WriteFileBytes(Temp.Path("outside.txt"), BytesOf("keep"));
  WriteFileBytes(Temp.Path("outside/kept.txt"), BytesOf("keep"));
  fs::create_directories(Temp.Path("out"));
  fs::create_symlink(Temp.Path("outside.txt"), Temp.Path("out/link"));
  fs::create_symlink(Temp.Path("outside"), Temp.Path("out/folder-link"));
  Open({RawEntry("link", BytesOf("entry data"), 8), RawEntry("folder-link", BytesOf("more data"), 0)});
  Zip.ExtractAll(Temp("out"));
  EXPECT_EQ(ReadFileBytes(Temp.Path("outside.txt")), BytesOf("keep"));
  EXPECT_EQ(FilesBelow(Temp.Path("outside")), std::vector<std::string>{"kept.txt"});
  // Reading follows links, so the content checks alone could not tell a replaced link from one
  // written through.
  EXPECT_FALSE(fs::is_symlink(Temp.Path("out/link")));
  EXPECT_FALSE(fs::is_symlink(Temp.Path("out/folder-link")));
  EXPECT_EQ(ReadFileBytes(Temp.Path("out/link")), BytesOf("entry data"));
  EXPECT_EQ(ReadFileBytes(Temp.Path("out/folder-link")), BytesOf("more data"));
}

TEST_F(ExtractTest, DescriptorEntriesAreExtractedToTheirEnd) {
  // 4096 bytes are exactly the first text block of MixedData, so "a" has no noise, while "b" and
  // "c" mix both kinds.
  const TBytes Plain4096 = MixedData(4096);
  const TBytes Plain = MixedData(123457);
  // The local headers of the first three hold zero sizes, so the lengths have to come from
  // elsewhere. "c" is the hard case: stored data carries no end mark of its own. "d" shows that an
  // ordinary entry after the descriptors is still found.
  Open({RawDescriptorEntry("a", Plain4096, 8), RawDescriptorEntry("b", Plain, 8),
        RawDescriptorEntry("c", Plain, 0), RawEntry("d", BytesOf("after"), 0)});
  Zip.ExtractAll(Temp("out"));
  EXPECT_EQ(ReadFileBytes(Temp.Path("out/a")), Plain4096);
  EXPECT_EQ(ReadFileBytes(Temp.Path("out/b")), Plain);
  EXPECT_EQ(ReadFileBytes(Temp.Path("out/c")), Plain) << "stored data ends at its central size";
  EXPECT_EQ(ReadFileBytes(Temp.Path("out/d")), BytesOf("after"));
}

TEST_F(ExtractTest, DamagedDataIsReportedAndNothingOfItIsLeft) {
  const TBytes Plain = MixedData(5000);
  // Takes the entry by value and returns the changed copy, so each case starts from a sound entry
  // and damages one field.
  auto With = [](TRawEntry Entry, auto Change) {
    Change(Entry);
    return Entry;
  };
  // 8 MiB of zeros deflate to very little. The two bomb cases claim 10 bytes and 6 MiB for them,
  // both below the 8388608 bytes that really come out.
  const TBytes Zeros(8 << 20, 0);
  const TBytes Large = MixedData(5 << 20);
  // Flipping the lowest bit of a CRC is sure to make it differ from the true one. The same faults
  // are tried on small and large entries, and the message must not depend on the size.
  const struct {
    const char* Case;
    TRawEntry Entry;
    std::string Message;
  } Cases[] = {
      {"wrong CRC", With(RawEntry("bad", Plain, 8), [](TRawEntry& E) { *E.Crc ^= 1; }), "CRC error in entry bad"},
      {"deflate bomb", With(RawEntry("bad", Zeros, 8), [](TRawEntry& E) { E.UncompressedSize = 10; }),
       "Size mismatch in entry bad"},
      {"bit 3, shorter than its size",
       With(RawDescriptorEntry("bad", Plain, 8), [](TRawEntry& E) { *E.UncompressedSize += 1; }),
       "Size mismatch in entry bad"},
      // Large entries are written by a second thread, which checksums deflated data too.
      {"large, wrong CRC", With(RawEntry("bad", Large, 8), [](TRawEntry& E) { *E.Crc ^= 1; }),
       "CRC error in entry bad"},
      {"large stored, wrong CRC", With(RawEntry("bad", Large, 0), [](TRawEntry& E) { *E.Crc ^= 1; }),
       "CRC error in entry bad"},
      {"large deflate bomb", With(RawEntry("bad", Zeros, 8), [](TRawEntry& E) { E.UncompressedSize = 6 << 20; }),
       "Size mismatch in entry bad"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Case);
    TTempFolder Scratch;
    WriteFileBytes(Scratch.Path("archive.zip"), BuildArchive({Case.Entry}));
    TZipFile Archive;
    Archive.Open(Scratch("archive.zip"), zmRead);
    ExpectError<EZipException>([&] { Archive.Extract(0, Scratch("out")); }, Case.Message);
    // Not even a partial file may remain, although the fault can show up only after data has been
    // inflated.
    EXPECT_FALSE(fs::exists(Scratch.Path("out/bad")));
  }
}

TEST_F(ExtractTest, LargeEntriesComeOutWhole) {
  // 5255225 bytes, which is 1283 blocks of 4096 and 57 bytes more, so the data does not end on a
  // block boundary.
  const TBytes Plain = MixedData((5 << 20) + 12345, 3);
  Open({RawEntry("deflated.bin", Plain, 8), RawEntry("stored.bin", Plain, 0)});
  Zip.ExtractAll(Temp("out"));
  EXPECT_EQ(ReadFileBytes(Temp.Path("out/deflated.bin")), Plain);
  EXPECT_EQ(ReadFileBytes(Temp.Path("out/stored.bin")), Plain);
}

TEST_F(ExtractTest, DataShorterThanItsSizeIsAStreamReadError) {
  // One small and one large size. The entry claims 1000 bytes more than its data inflates to, for
  // example 6000 for 5000. Without a descriptor this raises EReadError, whereas the descriptor
  // case among the damaged entries expects a size mismatch.
  for (const size_t Size : {size_t{5000}, size_t{5} << 20}) {
    SCOPED_TRACE(Size);
    TTempFolder Scratch;
    TRawEntry Entry = RawEntry("bad", MixedData(Size), 8);
    *Entry.UncompressedSize += 1000;
    WriteFileBytes(Scratch.Path("archive.zip"), BuildArchive({Entry}));
    TZipFile Archive;
    Archive.Open(Scratch("archive.zip"), zmRead);
    ExpectError<EReadError>([&] { Archive.Extract(0, Scratch("out")); }, "Stream read error");
    EXPECT_FALSE(fs::exists(Scratch.Path("out/bad")));
  }
}

TEST_F(ExtractTest, ExtractAllStopsAtTheFirstFailingEntry) {
  TRawEntry Bad = RawEntry("2.txt", BytesOf("two"), 0);
  // The data is intact and only the recorded CRC is wrong, so the entry fails on its checksum.
  Bad.Crc = 0;
  Open({RawEntry("dir/", {}, 0), RawEntry("dir/1.txt", BytesOf("one"), 8), Bad,
        RawEntry("3.txt", BytesOf("three"), 0)});
  ExpectError<EZipException>([&] { Zip.ExtractAll(Temp("out")); }, "CRC error in entry 2.txt");
  // What came before the failure stays, "2.txt" leaves nothing, and "3.txt" is never reached,
  // which shows that entries are taken in archive order.
  EXPECT_EQ(Created(), (std::vector<std::string>{"out/", "out/dir/", "out/dir/1.txt"}));
}

// Each file is written under a temporary name and moved over its target once it checks out.
TEST_F(ExtractTest, ADamagedEntryLeavesTheFileThatStoodThereAsItWas) {
  TRawEntry Bad = RawEntry("bad.txt", BytesOf("new bad"), 0);
  *Bad.Crc ^= 1;
  Open({RawEntry("good.txt", BytesOf("new good"), 0), Bad});
  WriteFile(Temp.Path("out/good.txt"), "old good");
  WriteFile(Temp.Path("out/bad.txt"), "old bad");
  TExtractOptions Options;
  // With a handler set the failure goes there and ExtractAll returns normally; without one, as in
  // the test before, it raises.
  Options.OnFailure = [](int, const std::exception&) {};
  Zip.ExtractAll(Temp("out"), Options);
  EXPECT_EQ(ReadFile(Temp.Path("out/good.txt")), "new good");
  EXPECT_EQ(ReadFile(Temp.Path("out/bad.txt")), "old bad");
  // The full listing would also reveal a leftover temporary file.
  EXPECT_EQ(FilesBelow(Temp.Path("out")), (std::vector<std::string>{"bad.txt", "good.txt"}))
      << "nothing else left";
}

TEST_F(ExtractTest, ExtractAllIntoTheCurrentFolderWhenNoneIsGiven) {
  Open({RawEntry("sub/x.txt", BytesOf("x"), 8)});
  fs::create_directories(Temp.Path("cwd"));
  // The current folder belongs to the whole process, so it is put back on both the normal and the
  // throwing path. Otherwise later tests would run inside a scratch folder that has been deleted.
  const fs::path Previous = fs::current_path();
  fs::current_path(Temp.Path("cwd"));
  try {
    Zip.ExtractAll();
  } catch (...) {
    fs::current_path(Previous);
    throw;
  }
  fs::current_path(Previous);
  EXPECT_EQ(ReadFileBytes(Temp.Path("cwd/sub/x.txt")), BytesOf("x"));
}

TEST_F(ExtractTest, ExtractZipFileExtractsAllAndReleasesTheArchive) {
  const TBytes Data = MixedData(9000);
  WriteFileBytes(Temp.Path("whole.zip"),
                 BuildArchive({RawEntry("a/b.txt", Data, 8), RawEntry("c.txt", Data, 0)}));
  // A static call that opens, extracts and closes by itself, so the fixture's Zip is not used
  // here.
  TZipFile::ExtractZipFile(Temp("whole.zip"), Temp("out"));
  EXPECT_EQ(ReadFileBytes(Temp.Path("out/a/b.txt")), Data);
  EXPECT_EQ(ReadFileBytes(Temp.Path("out/c.txt")), Data);
  EXPECT_TRUE(TZipFile::IsValid(Temp("whole.zip"))) << "no longer held open";

  // A missing archive raises the error of opening the file, not a ZIP error.
  ExpectError<EFOpenError>([&] { TZipFile::ExtractZipFile(Temp("none.zip"), Temp("out")); },
                           "Cannot open file \"" + Temp.Path("none.zip").string() +
                               "\". No such file or directory");
}

}  // namespace
}  // namespace corvane::test
