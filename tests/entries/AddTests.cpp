// Adding entries: the bytes written, the headers recorded, the checks and the failures.
#include <gtest/gtest.h>

#include <utime.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "archive/codec/MethodTable.hpp"
#include "archive/codec/deflate/WholeDeflate.hpp"
#include "archive/ZStream.hpp"
#include "archive/ZipFile.hpp"
#include "tests/support/ArchiveBuilder.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Deflate.hpp"
#include "tests/support/EngineArchive.hpp"
#include "tests/support/ExpectError.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

// Length of a local file header before its variable part. An entry's data starts at its header
// offset plus this, the name length and the extra field length.
constexpr size_t LocalFixed = 30;

// Bytes that claim to be longer than they are, as a file that shrinks while it is read.
class TShrinkingStream : public TStream {
public:
  TShrinkingStream(TBytes Bytes, int64_t ClaimedSize) : FInner(std::move(Bytes)), FClaimed(ClaimedSize) {}
  int32_t Read(void* Buffer, int32_t Count) override { return FInner.Read(Buffer, Count); }
  int32_t Write(const void* Buffer, int32_t Count) override { return FInner.Write(Buffer, Count); }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
    // Seeking from the end is measured from the claimed size, so code that finds the length by
    // seeking is misled just as Size misleads it. Reads still come from the real bytes and run
    // short.
    return Origin == soEnd ? FInner.Seek(FClaimed + Offset, soBeginning) : FInner.Seek(Offset, Origin);
  }
  int64_t Size() override { return FClaimed; }

private:
  TMemoryStream FInner;
  int64_t FClaimed;
};

// A memory stream that takes only WriteBudget bytes, then refuses, as a full disk does.
class TFullDiskStream : public TMemoryStream {
public:
  explicit TFullDiskStream(int64_t WriteBudget) : FBudget(WriteBudget) {}
  int32_t Write(const void* Buffer, int32_t Count) override {
    // A write that crosses the limit is cut, not refused: with 5 bytes left, a request for 50
    // stores 5 and returns 5, and the next one returns 0.
    const auto Allowed = static_cast<int32_t>(std::min<int64_t>(Count, FBudget));
    FBudget -= Allowed;
    return Allowed > 0 ? TMemoryStream::Write(Buffer, Allowed) : 0;
  }

private:
  int64_t FBudget;
};

// The least a caller must fill in for the Add overload that takes a ready header. The length field
// has to agree with the name bytes; the other fields keep their defaults.
TZipHeader CoreHeader(const std::string& Name, uint16_t Method) {
  TZipHeader Header;
  Header.CompressionMethod = Method;
  Header.FileName = {BytesOf(Name), CP_OEM437};
  Header.FileNameLength = static_cast<uint16_t>(Name.size());
  return Header;
}

TEST(AddBytes, WritesLocalHeaderThenDeflatedDataAndRecordsTheEntry) {
  const TBytes Data = MixedData(20000);
  TZipHeader Entry;
  const TBytes Archive = WriteArchive([&](TZipFile& Zip) {
    Zip.Add(Data, u"dir/a.txt");
    Entry = Zip.GetFileInfo(0);
  });

  // The checks walk the local header by offset: signature 0, version 4, flags 6, method 8,
  // checksum 14, compressed size 18, full size 22, name length 26, extra length 28. The nine name
  // bytes start at 30, so the data starts at 39.
  EXPECT_EQ(U32At(Archive, 0), 0x04034b50u);
  EXPECT_EQ(U16At(Archive, 4), 20);
  EXPECT_EQ(U16At(Archive, 6), 0x0800);
  EXPECT_EQ(U16At(Archive, 8), 8);
  EXPECT_EQ(U32At(Archive, 14), Crc32Of(Data));
  const uint32_t Compressed = U32At(Archive, 18);
  EXPECT_EQ(U32At(Archive, 22), Data.size());
  EXPECT_EQ(U16At(Archive, 26), 9);
  EXPECT_EQ(U16At(Archive, 28), 0);
  EXPECT_EQ(std::string(Archive.begin() + 30, Archive.begin() + 39), "dir/a.txt");
  const TBytes Stored(Archive.begin() + 39, Archive.begin() + 39 + Compressed);
  TBytes Whole;
  // The same compressor is called directly with the method table's default level; equal bytes show
  // which path and level Add took for data already in memory.
  DeflateWhole(Data.data(), Data.size(), FindMethod(MethodDeflate)->Levels->Default, Whole);
  EXPECT_EQ(Stored, Whole) << "deflated whole at the default level";
  EXPECT_EQ(ZLibInflate(Stored), Data) << "raw deflate";
  // Finding the directory signature right after the data also rules out a data descriptor in
  // between.
  EXPECT_EQ(U32At(Archive, 39 + Compressed), 0x02014b50u) << "the central directory follows the data";

  EXPECT_EQ(Entry.MadeByVersion, 20);
  EXPECT_EQ(Entry.RequiredVersion, 20);
  EXPECT_EQ(Entry.Flag, 0x0800);
  EXPECT_EQ(Entry.CRC32, Crc32Of(Data));
  EXPECT_EQ(Entry.CompressedSize, Compressed);
  EXPECT_EQ(Entry.UncompressedSize, Data.size());
  EXPECT_EQ(Entry.LocalHeaderOffset, 0u);
  EXPECT_EQ(Entry.FileName.Text(), u"dir/a.txt");
  EXPECT_EQ(ReadEntry(Archive, u"dir/a.txt"), Data);
}

TEST(AddBytes, StoredDataFollowsItsHeaderUnchanged) {
  const TBytes Data = MixedData(5000);
  const TBytes Archive = WriteArchive([&](TZipFile& Zip) { Zip.Add(Data, u"s", 0); });
  EXPECT_EQ(U16At(Archive, 8), 0);
  EXPECT_EQ(U32At(Archive, 18), Data.size());
  EXPECT_EQ(U32At(Archive, 22), Data.size());
  // The name is one byte and there is no extra field, so the data begins at 30 + 1 = 31.
  EXPECT_EQ(TBytes(Archive.begin() + 31, Archive.begin() + 31 + 5000), Data);
}

TEST(AddBytes, EmptyDataStoredHasNoDataBytesDeflatedHasAnEmptyDeflateStream) {
  const struct {
    TZipCompression Method;
    uint32_t CompressedSize;
  } Cases[] = {{0, 0}, {8, 2}};
  // Deflate needs a final block even for no input, which takes two bytes. The directory therefore
  // starts at 31 for the stored entry and at 33 for the deflated one.
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Method);
    TZipHeader Entry;
    const TBytes Archive = WriteArchive([&](TZipFile& Zip) {
      Zip.Add(TBytes{}, u"e", Case.Method);
      Entry = Zip.GetFileInfo(0);
    });
    EXPECT_EQ(Entry.UncompressedSize, 0u);
    EXPECT_EQ(Entry.CRC32, 0u);
    EXPECT_EQ(Entry.CompressedSize, Case.CompressedSize);
    EXPECT_EQ(U32At(Archive, LocalFixed + 1 + Case.CompressedSize), 0x02014b50u);
    EXPECT_TRUE(ReadEntry(Archive, u"e").empty());
  }
}

TEST(AddBytes, EachEntryStartsWhereThePreviousEndedAndNamesMayRepeat) {
  const TBytes First = MixedData(3000, 1);
  const TBytes Second = MixedData(4000, 2);
  std::vector<TZipHeader> Entries;
  const TBytes Archive = WriteArchive([&](TZipFile& Zip) {
    Zip.Add(First, u"same");
    Zip.Add(Second, u"same", 0);
    Entries = Zip.FileInfos();
  });
  ASSERT_EQ(Entries.size(), 2u);
  // The second header follows without a gap: 30 fixed bytes, 4 for "same", then the first entry's
  // compressed data.
  EXPECT_EQ(Entries[1].LocalHeaderOffset, LocalFixed + 4 + Entries[0].CompressedSize);

  TMemoryStream Stream(Archive);
  TZipFile Zip;
  Zip.Open(Stream, zmRead);
  EXPECT_EQ(Zip.FileNames(), (std::vector<std::u16string>{u"same", u"same"}));
  // Lookup by name gives the first of several equal names, so the second entry can be reached only
  // by its index.
  EXPECT_EQ(Zip.IndexOf(u"same"), 0);
  TBytes Data;
  Zip.Read(u"same", Data);
  EXPECT_EQ(Data, First);
  Zip.Read(1, Data);
  EXPECT_EQ(Data, Second);
}

TEST(AddStream, TakesTheBytesFromThePositionToTheEndAndLeavesTheStreamAtItsEnd) {
  const TBytes Whole = MixedData(1000);
  // Starting at 0, 400 and 1000 leaves 1000, 600 and 0 bytes; the last case must give a valid
  // empty entry and not an error.
  const struct { int64_t Start; } Cases[] = {{0}, {400}, {1000}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Start);
    const TBytes Rest(Whole.begin() + Case.Start, Whole.end());
    TMemoryStream Source(Whole);
    Source.SetPosition(Case.Start);
    TZipHeader Entry;
    const TBytes Archive = WriteArchive([&](TZipFile& Zip) {
      Zip.Add(Source, u"rest");
      Entry = Zip.GetFileInfo(0);
    });
    EXPECT_EQ(Source.Position(), 1000);
    EXPECT_EQ(Entry.UncompressedSize, Rest.size());
    EXPECT_EQ(Entry.CRC32, Crc32Of(Rest));
    EXPECT_EQ(ReadEntry(Archive, u"rest"), Rest);
  }
}

TEST(AddStream, DateIsTheCurrentLocalTime) {
  TZipHeader Entry;
  // The packed DOS date holds the year in its highest bits and the seconds in its lowest, so
  // comparing the integers compares the times. Taking one reading before and one after brackets
  // the entry's time without a fixed clock.
  const uint32_t Before = DateTimeToFileDate(Now());
  WriteArchive([&](TZipFile& Zip) {
    Zip.Add(BytesOf("x"), u"x");
    Entry = Zip.GetFileInfo(0);
  });
  EXPECT_GE(Entry.ModifiedDateTime, Before);
  EXPECT_LE(Entry.ModifiedDateTime, DateTimeToFileDate(Now()));
}

TEST(AddFile, TakesTheFileOwnNameAndWriteTimeWhenNoNameIsGiven) {
  TTempFolder Temp;
  const TBytes Data = MixedData(7000);
  WriteFileBytes(Temp.Path("docs/a.txt"), Data);
  std::tm Local{};
  // tm counts years from 1900 and months from zero, so 8 is September. A tm_isdst of -1 lets
  // mktime work out daylight saving, which keeps noon at noon local time in any zone.
  Local.tm_year = 2011 - 1900;
  Local.tm_mon = 8;
  Local.tm_mday = 1;
  Local.tm_hour = 12;
  Local.tm_isdst = -1;
  const utimbuf Times{std::mktime(&Local), std::mktime(&Local)};
  ASSERT_EQ(::utime(Temp.Path("docs/a.txt").c_str(), &Times), 0);

  std::vector<TZipHeader> Entries;
  const TBytes Archive = WriteArchive([&](TZipFile& Zip) {
    Zip.Add(Temp("docs/a.txt"));
    Zip.Add(Temp("docs/a.txt"), u"docs\\a.txt", 0);
    Entries = Zip.FileInfos();
  });
  ASSERT_EQ(Entries.size(), 2u);
  EXPECT_EQ(Entries[0].FileName.Text(), u"a.txt");
  EXPECT_EQ(Entries[1].FileName.Text(), u"docs\\a.txt") << "separators are stored as given";
  // The high half 0x3F21 splits into year 31 after 1980, month 9 and day 1; the low half 0x6000 is
  // hour 12 with zero minutes and seconds.
  EXPECT_EQ(Entries[0].ModifiedDateTime, 0x3F216000u) << "1 September 2011, 12:00:00";
  EXPECT_EQ(ReadEntry(Archive, u"a.txt"), Data);
  EXPECT_EQ(ReadEntry(Archive, u"docs\\a.txt"), Data);
}

TEST(AddFile, MissingFileRaisesThePlatformError) {
  TTempFolder Temp;
  TMemoryStream Stream;
  TZipFile Zip;
  Zip.Open(Stream, zmWrite);
  // The source is opened before anything is written, so the archive stream stays empty and no
  // entry is counted.
  ExpectError<EFOpenError>([&] { Zip.Add(Temp("none.txt")); },
                           "Cannot open file \"" + Temp.Path("none.txt").string() +
                               "\". No such file or directory");
  EXPECT_EQ(Zip.FileCount(), 0);
  EXPECT_EQ(Stream.Size(), 0);
}

TEST(AddName, EncodedAsUtf8WithBit11OrAsCodePage437) {
  // The é becomes C3 A9 in UTF-8 and 82 in code page 437, so the same name takes nine or eight
  // bytes. The flag tells a reader which decoding to use, and the read-back at the end depends on
  // it.
  const struct {
    bool Utf8;
    TBytes Stored;
    uint16_t Flag;
  } Cases[] = {
      {true, {0x63, 0x61, 0x66, 0xC3, 0xA9, 0x2E, 0x74, 0x78, 0x74}, 0x0800},
      {false, {0x63, 0x61, 0x66, 0x82, 0x2E, 0x74, 0x78, 0x74}, 0},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Utf8);
    TZipHeader Entry;
    const TBytes Archive = WriteArchive([&](TZipFile& Zip) {
      Zip.SetUTF8Support(Case.Utf8);
      Zip.Add(BytesOf("data"), u"café.txt");
      Entry = Zip.GetFileInfo(0);
    });
    EXPECT_EQ(Entry.FileName.Bytes, Case.Stored);
    EXPECT_EQ(Entry.Flag, Case.Flag);
    EXPECT_EQ(Entry.FileNameLength, Case.Stored.size());
    EXPECT_EQ(U16At(Archive, 6), Case.Flag);
    EXPECT_EQ(TBytes(Archive.begin() + 30, Archive.begin() + 30 + Case.Stored.size()), Case.Stored);
    EXPECT_EQ(ReadEntry(Archive, u"café.txt"), BytesOf("data"));
  }
}

TEST(AddChecks, EveryOverloadNeedsAWritableMode) {
  const TBytes Archive = WriteArchive([](TZipFile& Zip) { Zip.Add(BytesOf("old"), u"old"); });
  TTempFolder Temp;
  WriteFileBytes(Temp.Path("f"), BytesOf("new"));
  // A TZipFile that was never opened and one opened for reading must refuse with the same message.
  // Closing afterwards must not rewrite the stream, so its bytes are compared after Close.
  for (const bool Opened : {false, true}) {
    SCOPED_TRACE(Opened);
    TMemoryStream Stream(Archive);
    TZipFile Zip;
    if (Opened) Zip.Open(Stream, zmRead);
    TMemoryStream Data(BytesOf("new"));
    const std::string Message = "File must be open for writing";
    ExpectError<EZipException>([&] { Zip.Add(Temp("f")); }, Message);
    ExpectError<EZipException>([&] { Zip.Add(BytesOf("new"), u"n"); }, Message);
    ExpectError<EZipException>([&] { Zip.Add(Data, u"n"); }, Message);
    ExpectError<EZipException>([&] { Zip.Add(Data, CoreHeader("n", 8)); }, Message);
    Zip.Close();
    EXPECT_EQ(Stream.Bytes(), Archive);
  }
}

TEST(AddChecks, UnregisteredMethodIsNamedBeforeAnythingIsOpenedOrWritten) {
  const struct {
    TZipCompression Method;
    std::string Name;
  } Cases[] = {{98, "PPMd version I, Rev 1"}, {11, "Unknown"}, {9, "Deflated64"}, {14, "LZMA"}};
  TTempFolder Temp;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TMemoryStream Stream;
    TZipFile Zip;
    Zip.Open(Stream, zmWrite);
    TMemoryStream Data(BytesOf("data"));
    const std::string Message = "Support for compression method not registered: " + Case.Name;
    // The file does not exist, yet the error is about the method: that check has to run before the
    // file is opened.
    ExpectError<EZipException>([&] { Zip.Add(Temp("missing-file"), u"", Case.Method); }, Message);
    ExpectError<EZipException>([&] { Zip.Add(BytesOf("data"), u"n", Case.Method); }, Message);
    ExpectError<EZipException>([&] { Zip.Add(Data, u"n", Case.Method); }, Message);
    EXPECT_EQ(Stream.Size(), 0);
    // A position still at zero shows that the source stream was not read before the refusal.
    EXPECT_EQ(Data.Position(), 0);
    EXPECT_EQ(Zip.FileCount(), 0);
  }
}

TEST(AddCore, UnregisteredMethodFailsTheLookupAndRecordsNothing) {
  TMemoryStream Stream;
  TZipFile Zip;
  Zip.Open(Stream, zmWrite);
  TMemoryStream Data(BytesOf("data"));
  // The overload with a ready header reports a bad method differently from the others: the error
  // comes from the table lookup and has another type.
  ExpectError<EListError>([&] { Zip.Add(Data, CoreHeader("n", 98)); }, "Item not found");
  EXPECT_EQ(Zip.FileCount(), 0);
  Zip.Add(BytesOf("good"), u"good");
  // Offset zero for the next entry shows that the failed call left no bytes the archive would have
  // to step over.
  EXPECT_EQ(Zip.GetFileInfo(0).LocalHeaderOffset, 0u);
}

TEST(AddCore, GivenCentralHeaderReceivesChecksumSizesOffsetAndVersions) {
  const TBytes Data = MixedData(3000);
  TZipHeader Central = CoreHeader("c", 8);
  Central.MadeByVersion = 0x031E;
  Central.ExternalAttributes = 0x81A40000;
  Central.FileComment = {BytesOf("note"), CP_OEM437};
  Central.FileCommentLength = 4;
  TZipHeader Listed;
  const TBytes Archive = WriteArchive([&](TZipFile& Zip) {
    Zip.Add(BytesOf("first"), u"first", 0);
    TMemoryStream Source(Data);
    // The caller's Central is both input and output: Add fills in checksum, sizes, offset and
    // versions and leaves the attributes and comment alone. The object must stay alive during the
    // call.
    Zip.Add(Source, CoreHeader("c", 8), &Central);
    Listed = Zip.GetFileInfo(1);
  });
  EXPECT_EQ(Central.CRC32, Crc32Of(Data));
  EXPECT_EQ(Central.UncompressedSize, Data.size());
  EXPECT_EQ(Central.CompressedSize, ZLibDeflate(Data).size());
  // The first entry is stored, so it takes 30 bytes of header, 5 of name and 5 of data, which puts
  // this one at 40.
  EXPECT_EQ(Central.LocalHeaderOffset, LocalFixed + 5 + 5);
  // The value set in Central beforehand does not survive. The local header passed along left its
  // versions at their defaults, and 20 is the result.
  EXPECT_EQ(Central.MadeByVersion, 20);
  EXPECT_EQ(Central.RequiredVersion, 20);
  EXPECT_EQ(Central.ExternalAttributes, 0x81A40000u);
  EXPECT_EQ(Listed, Central);

  TMemoryStream Stream(Archive);
  TZipFile Zip;
  Zip.Open(Stream, zmRead);
  EXPECT_EQ(Zip.GetFileComment(1), u"note");
  TBytes Read;
  Zip.Read(1, Read);
  EXPECT_EQ(Read, Data);
}

TEST(AddCore, VersionsAboveTwentyAreKept) {
  TZipHeader Header = CoreHeader("v", 0);
  Header.MadeByVersion = 0x033F;
  Header.RequiredVersion = 45;
  TZipHeader Entry;
  WriteArchive([&](TZipFile& Zip) {
    TMemoryStream Data(BytesOf("v"));
    Zip.Add(Data, Header);
    Entry = Zip.GetFileInfo(0);
  });
  // Twenty is a lower bound and not a fixed value: higher versions in the given header go through
  // unchanged.
  EXPECT_EQ(Entry.MadeByVersion, 0x033F);
  EXPECT_EQ(Entry.RequiredVersion, 45);
}

TEST(AddCore, LengthFieldLongerThanItsBytesIsRefusedBeforeWriting) {
  TZipHeader Header = CoreHeader("abc", 0);
  // The field claims 200 bytes while the name has 3. Trusting it would read past the name, so the
  // mismatch must be caught before the header goes out.
  Header.FileNameLength = 200;
  TMemoryStream Stream;
  TZipFile Zip;
  Zip.Open(Stream, zmWrite);
  TMemoryStream Data(BytesOf("data"));
  ExpectError<EArgumentOutOfRange>([&] { Zip.Add(Data, Header); }, "Argument out of range");
  EXPECT_EQ(Stream.Size(), 0);
  EXPECT_EQ(Zip.FileCount(), 0);
}

TEST(AddFailure, FailedAddLeavesNoEntryAndTheNextAddTakesItsPlace) {
  for (const TZipCompression Method : {0, 8}) {
    SCOPED_TRACE(Method);
    TMemoryStream Stream;
    int64_t FailedStart = 0;
    {
      TZipFile Zip;
      Zip.Open(Stream, zmWrite);
      Zip.Add(BytesOf("one"), u"one", Method);
      // This is where the second entry begins. For the stored case it is 30 + 3 + 3 = 36.
      FailedStart = LocalFixed + 3 + Zip.GetFileInfo(0).CompressedSize;
      // The stream announces 200000 bytes and runs dry at 70000, so the failure comes from reading
      // the source after the add has begun.
      TShrinkingStream Shrinking(MixedData(70000), 200000);
      ExpectError<EReadError>([&] { Zip.Add(Shrinking, u"failed", Method); }, "Stream read error");
      EXPECT_EQ(Zip.FileCount(), 1);
      Zip.Add(BytesOf("two"), u"two", Method);
      // The next add must start at the very offset of the failed one, so nothing of the failed
      // entry stays between the two good ones.
      EXPECT_EQ(Zip.GetFileInfo(1).LocalHeaderOffset, FailedStart);
      Zip.Close();
    }
    EXPECT_EQ(U32At(Stream.Bytes(), FailedStart), 0x04034b50u);
    // The length tells the two headers apart: "two" has 3 bytes and "failed" has 6.
    EXPECT_EQ(U16At(Stream.Bytes(), FailedStart + 26), 3) << "the good entry's name length";
    Stream.SetPosition(0);
    TZipFile Zip;
    Zip.Open(Stream, zmRead);
    EXPECT_EQ(Zip.FileNames(), (std::vector<std::u16string>{u"one", u"two"}));
    TBytes Data;
    Zip.Read(u"two", Data);
    EXPECT_EQ(Data, BytesOf("two"));
  }
}

TEST(AddFailure, CompressorCompletionErrorReachesTheCaller) {
  // The header and the few deflated bytes fit the budget only without the last block.
  TFullDiskStream Stream(LocalFixed + 1 + 4);
  TZipFile Zip;
  Zip.Open(Stream, zmWrite);
  // Header and name use 31 of the 35 bytes, leaving 4 for compressed data. The write error raised
  // while the compressor finishes must not be swallowed, and the entry must not be recorded.
  ExpectError<EWriteError>([&] { Zip.Add(MixedData(3000), u"x"); }, "Stream write error");
  EXPECT_EQ(Zip.FileCount(), 0);
}

TEST(AddFailure, ShortHeaderWriteIsReported) {
  // Ten bytes cannot hold even the fixed part of the header, so the write comes back short. This
  // is reported as a zip error, unlike the stream error for data in the test above.
  TFullDiskStream Stream(10);
  TZipFile Zip;
  Zip.Open(Stream, zmWrite);
  ExpectError<EZipException>([&] { Zip.Add(BytesOf("x"), u"x"); }, "Error writing zip file");
  EXPECT_EQ(Zip.FileCount(), 0);
}

TEST(AddLimits, NameOfMoreThan65535BytesIsRefusedBeforeWriting) {
  TMemoryStream Stream;
  TZipFile Zip;
  Zip.Open(Stream, zmWrite);
  ExpectError<EZipException>([&] { Zip.Add(BytesOf("x"), std::u16string(65536, u'n')); },
                             "Entry name longer than 65535 bytes");
  // The limit counts encoded bytes and not characters: 32768 times é at two bytes each is 65536,
  // one more than the 16-bit length field can hold.
  ExpectError<EZipException>([&] { Zip.Add(BytesOf("x"), std::u16string(32768, u'é')); },
                             "Entry name longer than 65535 bytes");
  EXPECT_EQ(Stream.Size(), 0);
  // The longest name that fits, on the same archive, which also shows that the refused calls left
  // it usable.
  Zip.Add(BytesOf("x"), std::u16string(65535, u'n'));
  EXPECT_EQ(Zip.GetFileInfo(0).FileNameLength, 65535);
}

TEST(ZipDirectoryContents, AddsEveryFileBelowTheFolderAndNoFolders) {
  TTempFolder Temp;
  const TBytes A = MixedData(5000, 1);
  const TBytes B = MixedData(9000, 2);
  WriteFileBytes(Temp.Path("src/a.txt"), A);
  WriteFileBytes(Temp.Path("src/sub/b.txt"), B);
  std::filesystem::create_directories(Temp.Path("src/empty"));
  // A trailing slash must not change the stored names, which are relative to the folder and use
  // forward slashes. The second round writes over the archive of the first and must still list two
  // files.
  for (const std::string Folder : {"src", "src/"}) {
    SCOPED_TRACE(Folder);
    TZipFile::ZipDirectoryContents(Temp("out.zip"), Temp(Folder), 0);
    TZipFile Zip;
    Zip.Open(Temp("out.zip"), zmRead);
    EXPECT_EQ(Zip.FileNames(), (std::vector<std::u16string>{u"a.txt", u"sub/b.txt"}));
    EXPECT_EQ(Zip.GetFileInfo(1).CompressionMethod, 0);
    TBytes Data;
    Zip.Read(u"sub/b.txt", Data);
    EXPECT_EQ(Data, B);
  }
}

TEST(ZipDirectoryContents, EmptyFolderNameMeansTheCurrentFolder) {
  TTempFolder Temp;
  WriteFileBytes(Temp.Path("x.txt"), BytesOf("x"));
  // The current folder belongs to the whole process, so it is put back on both the normal and the
  // throwing path, before the temporary folder goes away and before other tests run.
  const std::filesystem::path Previous = std::filesystem::current_path();
  std::filesystem::current_path(Temp.Path());
  try {
    // The archive is created inside the folder being packed, so the listing has to leave it out.
    TZipFile::ZipDirectoryContents(u"out.zip", u"");
  } catch (...) {
    std::filesystem::current_path(Previous);
    throw;
  }
  std::filesystem::current_path(Previous);
  TZipFile Zip;
  Zip.Open(Temp("out.zip"), zmRead);
  EXPECT_EQ(Zip.FileNames(), std::vector<std::u16string>{u"x.txt"}) << "the new archive does not list itself";
}

TEST(ZipDirectoryContents, MissingFolderCreatesNoArchive) {
  TTempFolder Temp;
  // The folder is listed before the archive is created, so a failure leaves no file behind. The
  // message shows the folder with the slash that was added to it.
  ExpectError<EInOutError>([&] { TZipFile::ZipDirectoryContents(Temp("out.zip"), Temp("none")); },
                           "Cannot list directory \"" + Temp.Path("none/").string() +
                               "\". No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(Temp.Path("out.zip")));
}

}  // namespace
}  // namespace corvane::test
