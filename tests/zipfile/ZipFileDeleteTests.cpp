// Deleting entries: what stays reads as before, by this engine and by the peers, and a failed
// delete changes nothing.
#include <gtest/gtest.h>

#include "archive/ZipFile.hpp"
#include "tests/support/ArchiveBuilder.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/EngineArchive.hpp"
#include "tests/support/ExpectError.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

#define REQUIRE_TOOL(Name) \
  if (!HasTool(Name)) GTEST_SKIP() << Name " is not installed"

// Five entries of different methods and sizes, one with a data descriptor.
TBytes FiveEntries() {
  return BuildArchive({RawEntry("a.txt", BytesOf("first"), 0), RawEntry("b.bin", MixedData(70000), 8),
                       RawDescriptorEntry("c.bin", MixedData(5000, 2), 8), RawEntry("d/", {}, 0),
                       RawEntry("d/e.txt", Sequence(3000), 8)});
}

std::vector<std::u16string> NamesIn(const TBytes& Archive) {
  TOpenArchive Open(Archive);
  return Open.Zip.FileNames();
}

struct TDeleteCase {
  std::vector<int> Deleted;
  std::vector<std::u16string> Left;
};

class DeleteEntries : public testing::TestWithParam<TDeleteCase> {};

TEST_P(DeleteEntries, WhatStaysReadsAsBeforeAndTheArchiveShrinks) {
  const TBytes Before = FiveEntries();
  TMemoryStream Stream(Before);
  TZipFile Zip;
  Zip.Open(Stream, zmReadWrite);
  Zip.Delete(GetParam().Deleted);
  EXPECT_EQ(Zip.FileNames(), GetParam().Left);
  Zip.Close();

  const TBytes After = Stream.Bytes();
  EXPECT_LT(After.size(), Before.size());
  EXPECT_EQ(NamesIn(After), GetParam().Left);
  for (const std::u16string& Name : GetParam().Left) EXPECT_EQ(ReadEntry(After, Name), ReadEntry(Before, Name));
  TOpenArchive Check(After);
  EXPECT_NO_THROW(Check.Zip.TestAll());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteEntries,
    testing::Values(TDeleteCase{{0}, {u"b.bin", u"c.bin", u"d/", u"d/e.txt"}},
                    TDeleteCase{{4}, {u"a.txt", u"b.bin", u"c.bin", u"d/"}},
                    TDeleteCase{{3, 1}, {u"a.txt", u"c.bin", u"d/e.txt"}},
                    TDeleteCase{{1, 2, 1}, {u"a.txt", u"d/", u"d/e.txt"}},  // one named twice goes once
                    TDeleteCase{{0, 1, 2, 3, 4}, {}}));

// Bytes before the first entry (a self-extracting stub) stay where they are, and the offsets
// written are where the entries now lie.
TEST(DeleteEntries, APrefixBeforeTheEntriesStays) {
  const std::vector<TRawEntry> Entries{RawEntry("a.txt", BytesOf("first"), 8),
                                       RawEntry("b.txt", BytesOf("second"), 8)};
  // A stub put in front of a whole archive: every offset in it is 100 short.
  TBytes Before(100, 'x');
  const TBytes Archive = BuildArchive(Entries);
  Before.insert(Before.end(), Archive.begin(), Archive.end());
  TMemoryStream Stream(Before);
  TZipFile Zip;
  Zip.Open(Stream, zmReadWrite);
  Zip.Delete({0});
  Zip.Close();
  const TBytes& After = Stream.Bytes();
  EXPECT_TRUE(std::equal(Before.begin(), Before.begin() + 100, After.begin()));
  EXPECT_EQ(ReadEntry(After, u"b.txt"), BytesOf("second"));
}

TEST(DeleteEntriesByName, TheFileIsTheOldArchiveUntilCloseAndPassesThePeersAfter) {
  REQUIRE_TOOL("unzip");
  REQUIRE_TOOL("python3");
  TTempFolder Temp;
  WriteFileBytes(Temp.Path("a.zip"), FiveEntries());
  TZipFile Zip;
  Zip.Open(Temp("a.zip"), zmReadWrite);
  Zip.Delete({2});
  Zip.Add(BytesOf("added after"), u"new.txt", 8);
  EXPECT_EQ(ReadFileBytes(Temp.Path("a.zip")), FiveEntries());
  Zip.Delete({0});
  Zip.Close();

  const std::vector<std::u16string> Left{u"b.bin", u"d/", u"d/e.txt", u"new.txt"};
  EXPECT_EQ(NamesIn(ReadFileBytes(Temp.Path("a.zip"))), Left);
  const TProcessResult Unzip = RunProcess({"unzip", "-t", Temp.Path("a.zip").string()});
  EXPECT_EQ(Unzip.ExitCode, 0) << Describe(Unzip);
  const TProcessResult Python = RunProcess({"python3", "-m", "zipfile", "-t", Temp.Path("a.zip").string()});
  EXPECT_EQ(Python.ExitCode, 0) << Describe(Python);
  EXPECT_EQ(FilesBelow(Temp.Path()), std::vector<std::string>{"a.zip"});
}

// Python writing to a pipe puts a data descriptor after every entry; they must move with it.
TEST(DeleteEntriesByName, EntriesWithDataDescriptorsFromAPeer) {
  REQUIRE_TOOL("python3");
  TTempFolder Temp;
  const TProcessResult Made = RunProcess(
      {"python3", "-c",
       "import sys, zipfile, io\n"
       "class Pipe(io.RawIOBase):\n"
       "    def __init__(self, f): self.f = f\n"
       "    def writable(self): return True\n"
       "    def write(self, b): return self.f.write(b)\n"
       "with open(sys.argv[1], 'wb') as f, zipfile.ZipFile(Pipe(f), 'w', zipfile.ZIP_DEFLATED) as z:\n"
       "    for i in range(4): z.writestr(f'f{i}.txt', str(i) * (1000 * (i + 1)))\n",
       Temp.Path("py.zip").string()});
  ASSERT_EQ(Made.ExitCode, 0) << Describe(Made);
  TZipFile Zip;
  Zip.Open(Temp("py.zip"), zmReadWrite);
  ASSERT_NE(Zip.GetFileInfo(1).Flag & 8, 0) << "the fixture has data descriptors";
  Zip.Delete({1, 2});
  Zip.Close();

  const TProcessResult Python = RunProcess(
      {"python3", "-c",
       "import sys, zipfile\n"
       "z = zipfile.ZipFile(sys.argv[1]); assert z.testzip() is None\n"
       "print(','.join(n + '=' + z.read(n).decode()[:1] + str(len(z.read(n))) for n in z.namelist()))\n",
       Temp.Path("py.zip").string()});
  EXPECT_EQ(Python.Out, "f0.txt=01000,f3.txt=34000\n") << Describe(Python);
}

TEST(DeleteEntriesFails, ABadIndexOrAClosedModeChangesNothing) {
  TOpenArchive Open(FiveEntries(), zmReadWrite);
  ExpectError<EArgumentOutOfRange>([&] { Open.Zip.Delete({1, 5}); }, "Argument out of range");
  ExpectError<EArgumentOutOfRange>([&] { Open.Zip.Delete({-1}); }, "Argument out of range");
  EXPECT_EQ(Open.Zip.FileCount(), 5);

  TOpenArchive Reading(FiveEntries());
  ExpectError<EZipException>([&] { Reading.Zip.Delete({0}); }, "File must be open for writing");
}

// An entry whose data runs over the next one's local header: deleting the next would cut it.
TEST(DeleteEntriesFails, AnEntryThatStaysMayNotRunIntoAnotherOnesData) {
  TRawEntry Long = RawEntry("long.bin", Sequence(200), 0);
  const TRawEntry Inner = RawEntry("inner.txt", BytesOf("inside"), 0);
  TRawArchive Laid = LayOutArchive({Long, Inner});
  // The first entry's sizes in the directory now take in the whole second entry.
  const uint32_t Second = 30 + 8 + 200;
  const uint32_t Spread = Second + 30 + 9 + 6;
  const size_t FirstCentral = Laid.DirOffset;
  SetU32(Laid.Bytes, FirstCentral + 20, Spread);
  SetU32(Laid.Bytes, FirstCentral + 24, Spread);

  TTempFolder Temp;
  WriteFileBytes(Temp.Path("overlap.zip"), Laid.Bytes);
  TZipFile Zip;
  Zip.Open(Temp("overlap.zip"), zmReadWrite);
  ExpectError<EZipException>([&] { Zip.Delete({1}); }, "Cannot delete entries: the data of the entries overlap");
  EXPECT_EQ(Zip.FileCount(), 2);
  Zip.Delete({0});  // the other way round nothing is cut
  Zip.Close();
  EXPECT_EQ(ReadEntry(ReadFileBytes(Temp.Path("overlap.zip")), u"inner.txt"), BytesOf("inside"));
}

// A cancel in the middle leaves the object as it was: closing then writes the old entries.
TEST(DeleteEntriesFails, ACancelLeavesTheArchiveAsItWas) {
  TTempFolder Temp;
  WriteFileBytes(Temp.Path("a.zip"), FiveEntries());
  TZipFile Zip;
  Zip.Open(Temp("a.zip"), zmReadWrite);
  int Reports = 0;
  Zip.SetOnProgress([&](const TZipProgress&) { return ++Reports < 3 ? paContinue : paAbort; });
  EXPECT_THROW(Zip.Delete({0}), EZipAborted);
  EXPECT_EQ(Zip.FileCount(), 5);
  Zip.Close();
  const TBytes After = ReadFileBytes(Temp.Path("a.zip"));
  EXPECT_EQ(NamesIn(After).size(), 5U);
  EXPECT_EQ(ReadEntry(After, u"b.bin"), MixedData(70000));
  EXPECT_EQ(FilesBelow(Temp.Path()), std::vector<std::string>{"a.zip"});
}

}  // namespace
}  // namespace corvane::test
