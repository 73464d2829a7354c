// Files of this system become entries one way, whichever front end adds them; the overloads that
// take a file name or a caller's header keep their own fields.
#include <fcntl.h>
#include <sys/stat.h>

#include "archive/EntryInfo.hpp"
#include "archive/LocalEntry.hpp"
#include "archive/format/ZipFormat.hpp"
#include "platform/Paths.hpp"
#include "tests/names/NameFixtures.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

// The escape ends at the dot, which is no hex digit. A lone E9 would need two continuation bytes
// after it to be UTF-8.
constexpr const char* Latin1Name = "caf\xE9.txt";  // not valid UTF-8

// Sets access and modification time, with no nanoseconds so that exact comparisons hold. A link
// would get the time itself, not its target.
void SetSeconds(const fs::path& Path, int64_t Seconds) {
  const timespec Times[2] = {{static_cast<time_t>(Seconds), 0}, {static_cast<time_t>(Seconds), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, Path.c_str(), Times, AT_SYMLINK_NOFOLLOW), 0) << Path;
}

// src/run.sh (0751), src/caf\xE9.txt, src/sub/ñ.txt, each with a time of its own.
void MakeSources(const TTempFolder& Temp) {
  WriteFileBytes(Temp.Path("src/run.sh"), BytesOf("#!/bin/sh\n"));
  fs::permissions(Temp.Path("src/run.sh"), static_cast<fs::perms>(0751));
  // Set after the content is written, since writing moves the modification time.
  SetSeconds(Temp.Path("src/run.sh"), 1500000000);
  WriteFileBytes(Temp.Path(std::string("src/") + Latin1Name), BytesOf("latin"));
  SetSeconds(Temp.Path(std::string("src/") + Latin1Name), 1500000100);
  WriteFileBytes(Temp.Path("src/sub/\xC3\xB1.txt"), BytesOf("enye"));
  SetSeconds(Temp.Path("src/sub/\xC3\xB1.txt"), 1500000200);
}

// Compares raw bytes, as a name need not be valid text. The result refers into Entries, which must
// outlive it; a missing name throws and so ends the test.
const TZipHeader& EntryNamed(const std::vector<TZipHeader>& Entries, const TBytes& Name) {
  for (const TZipHeader& Entry : Entries) {
    if (Entry.FileName.Bytes == Name) return Entry;
  }
  throw std::runtime_error("no entry " + std::string(Name.begin(), Name.end()));
}

TEST(LocalEntries, ZipDirectoryContentsMakesUnixEntriesThatComeBackAsTheyWere) {
  TTempFolder Temp;
  MakeSources(Temp);
  TZipFile::ZipDirectoryContents(Temp("a.zip"), Temp("src"));
  TZipFile Zip;
  Zip.Open(Temp("a.zip"), zmRead);
  // Kept in a vector of its own because Script and Latin1 below refer to its elements.
  const std::vector<TZipHeader> Entries = Zip.FileInfos();
  ASSERT_EQ(Entries.size(), 3u);

  const TZipHeader& Script = EntryNamed(Entries, BytesOf("run.sh"));
  EXPECT_EQ(HostOf(Script.MadeByVersion), HostUnix);
  EXPECT_EQ(Script.Flag & FlagUTF8, FlagUTF8);
  // The high 16 bits hold the Unix mode, file type included: 0100000 for a regular file plus 0751.
  EXPECT_EQ(Script.ExternalAttributes >> 16, 0100751u);
  EXPECT_EQ(ModifiedTimeOf(Script), (TFileTime{1500000000, 0}));
  // The MS-DOS field gives the same moment as local time, for readers that ignore the extra field.
  EXPECT_EQ(Script.ModifiedDateTime, DateTimeToFileDate(LocalTimeOf(TFileTime{1500000000, 0})));

  const TZipHeader& Latin1 = EntryNamed(Entries, BytesOf(Latin1Name));
  EXPECT_EQ(Latin1.Flag & FlagUTF8, 0) << "bytes that are not UTF-8 are stored as they are, without bit 11";
  // A byte that cannot be decoded becomes the lone surrogate 0xDC00 + byte, here 0xDC00 + 0xE9 =
  // 0xDCE9, so the name can be turned back into the same bytes when it is extracted.
  EXPECT_EQ(Latin1.FileName.Text(), u"caf\xDCE9.txt");
  EXPECT_EQ(EntryNamed(Entries, BytesOf("sub/\xC3\xB1.txt")).Flag & FlagUTF8, FlagUTF8);

  Zip.ExtractAll(Temp("out"));
  EXPECT_EQ(ReadFileBytes(Temp.Path(std::string("out/") + Latin1Name)), BytesOf("latin"));
  EXPECT_EQ(PermissionsOf(Temp.Path("out/run.sh")), 0751u);
  EXPECT_EQ(SecondsOf(Temp.Path("out/run.sh")), 1500000000);
  EXPECT_EQ(SecondsOf(Temp.Path("out/sub/\xC3\xB1.txt")), 1500000200);
}

// Adds by path, by header and by FileItem, and expects of all three what an entry without Unix
// data has: version 20, whose high byte, the host, is 0, no attributes and no extra field. The
// source has mode 0751, so a mode taken from the file would show.
TEST(LocalEntries, TheOverloadsThatTakeAFileNameOrAHeaderKeepTheirFields) {
  TTempFolder Temp;
  MakeSources(Temp);
  TZipFile Zip;
  Zip.Open(Temp("a.zip"), zmWrite);
  Zip.Add(Temp("src/run.sh"));
  TZipHeader Header;
  Header.FileName = MakeRawByteString(u"own", CP_UTF8);
  // The length is in bytes; "own" takes one byte per letter in UTF-8.
  Header.FileNameLength = 3;
  TMemoryStream Data;
  Zip.Add(Data, Header);
  Zip.Add(std::vector<TAddItem>{Zip.FileItem(Temp("src/run.sh"), u"item")});
  for (const TZipHeader& Entry : Zip.FileInfos()) {
    SCOPED_TRACE(Utf16ToUtf8(Entry.FileName.Text()));
    EXPECT_EQ(Entry.MadeByVersion, 20);
    EXPECT_EQ(Entry.ExternalAttributes, 0u);
    EXPECT_TRUE(Entry.ExtraField.empty());
  }
  Zip.Close();
}

// With lpStore the item carries the target's text as its data and names no file, so there is
// nothing to open through the link. Without it the item names the link's path but has the mode of
// the file behind it.
TEST(LocalEntries, ALinkIsStoredAsALinkOnlyWhenAsked) {
  TTempFolder Temp;
  MakeSources(Temp);
  fs::create_symlink("run.sh", Temp.Path("src/link"));
  const TAddItem Stored = LocalFileItem(Temp("src/link"), u"link", MethodDeflate, lpStore);
  EXPECT_TRUE(Stored.FileName.empty());
  EXPECT_EQ(Stored.Data, BytesOf("run.sh"));
  EXPECT_EQ(Stored.Header.ExternalAttributes >> 16 & UnixTypeMask, UnixSymbolicLink);
  const TAddItem Followed = LocalFileItem(Temp("src/link"), u"link", MethodDeflate);
  EXPECT_EQ(Followed.FileName, Temp("src/link"));
  EXPECT_EQ(Followed.Header.ExternalAttributes >> 16, 0100751u);
}

TEST(LocalEntries, WhatCannotBeLookedAtFailsWhenItIsAdded) {
  TTempFolder Temp;
  TZipFile Zip;
  Zip.Open(Temp("a.zip"), zmWrite);
  // A missing path does not throw here. The item is built all the same, and the error comes from
  // Add when the file is to be opened.
  const TAddItem Item = LocalFileItem(Temp("missing"), u"missing", MethodDeflate);
  ExpectError<EFOpenError>([&] { Zip.Add(std::vector<TAddItem>{Item}); },
                           "Cannot open file \"" + Temp.Path("missing").string() +
                               "\". No such file or directory");
  Zip.Close();
}

TEST(LocalEntries, TheToolStoresLinksWithSymlinksAndNamesThatAreNotUtf8) {
  TTempFolder Temp;
  MakeSources(Temp);
  fs::create_symlink("run.sh", Temp.Path("src/link"));
  // A link to nothing can be stored, because only its target's text goes into the archive.
  fs::create_symlink("nowhere", Temp.Path("src/dangling"));
  fs::create_symlink("sub", Temp.Path("src/folder-link"));
  ASSERT_EQ(RunToolIn(Temp.Path(), "create --symlinks links.zip src").ExitCode, 0);
  const TProcessResult Extracted = RunToolIn(Temp.Path(), "extract links.zip out");
  ASSERT_EQ(Extracted.ExitCode, 0) << (Extracted.Out + Extracted.Err);
  EXPECT_EQ(fs::read_symlink(Temp.Path("out/src/link")).string(), "run.sh");
  EXPECT_EQ(fs::read_symlink(Temp.Path("out/src/dangling")).string(), "nowhere");
  EXPECT_EQ(fs::read_symlink(Temp.Path("out/src/folder-link")).string(), "sub");
  EXPECT_EQ(ReadFileBytes(Temp.Path(std::string("out/src/") + Latin1Name)), BytesOf("latin"));

  // Without --symlinks the links are followed, and this one has no file behind it to store, so it
  // is removed before the second archive is made.
  fs::remove(Temp.Path("src/dangling"));
  ASSERT_EQ(RunToolIn(Temp.Path(), "create followed.zip src").ExitCode, 0);
  ASSERT_EQ(RunToolIn(Temp.Path(), "extract followed.zip again").ExitCode, 0);
  EXPECT_FALSE(fs::is_symlink(Temp.Path("again/src/link")));
  EXPECT_EQ(ReadFileBytes(Temp.Path("again/src/link")), BytesOf("#!/bin/sh\n"));
}

}  // namespace
}  // namespace corvane::test
