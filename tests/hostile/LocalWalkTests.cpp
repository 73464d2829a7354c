// Archives without a readable central directory, opened from their local headers: each row a
// damage, the entries that must come back whole and byte for byte, and where the walk stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/ForwardReader.hpp"
#include "archive/ZipFile.hpp"
#include "tests/support/ArchiveBuilder.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/ExpectError.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

// The table expects this message for damaged archives that still begin with a local header. The
// other one goes with streams that begin with other bytes, even when whole entries follow, as in
// StubThenCut.
constexpr const char* Truncated = "truncated or damaged: no end of central directory record found";
constexpr const char* NoArchive = "Not a zip archive: no end of central directory record found";
constexpr uint16_t Stored = 0;
constexpr uint16_t Deflated = 8;

// The same Size and Seed must give the same bytes on each call: the rows and the tests build the
// sample separately and compare the two.
TBytes Text(size_t Size, uint32_t Seed) { return BytesOf(TextOf(MixedData(Size, Seed))); }

// Stored data that holds a signed descriptor of the right distance but the wrong CRC-32: the walk
// must pass over it.
TBytes WithFalseDescriptor() {
  // Distance is taken before the false descriptor is added, so both of its size fields equal the
  // number of data bytes in front of it. Only the CRC-32 shows that the entry does not end there.
  TBytes Data = Text(300, 3);
  const auto Distance = static_cast<uint32_t>(Data.size());
  PutU32(Data, 0x08074b50);
  PutU32(Data, 0x12345678);
  PutU32(Data, Distance);
  PutU32(Data, Distance);
  const TBytes Tail = Text(200, 4);
  Data.insert(Data.end(), Tail.begin(), Tail.end());
  return Data;
}

struct TSampleEntry {
  std::string Name;
  TBytes Plain;
  TRawEntry Raw;
};

// One entry for each way an entry can end: sizes in the header with deflated data, a descriptor
// after stored data, a descriptor after deflated data, a folder with no data, and sizes in the
// header with stored data. The order matters, as Damages and the mending test cut at fixed indices
// and expect fixed counts of whole entries.
std::vector<TSampleEntry> SampleEntries() {
  std::vector<TSampleEntry> Entries;
  const auto Add = [&](const std::string& Name, const TBytes& Plain, uint16_t Method, bool Descriptor) {
    Entries.push_back(
        {Name, Plain, Descriptor ? RawDescriptorEntry(Name, Plain, Method) : RawEntry(Name, Plain, Method)});
  };
  Add("a.txt", Text(5000, 1), Deflated, false);
  Add("stored-descriptor.bin", WithFalseDescriptor(), Stored, true);
  Add("deflated-descriptor.txt", Text(20000, 5), Deflated, true);
  Add("folder/", {}, Stored, false);
  Add("folder/e.txt", Text(700, 6), Stored, false);
  return Entries;
}

std::vector<TRawEntry> RawOf(const std::vector<TSampleEntry>& Entries) {
  std::vector<TRawEntry> Raw;
  for (const TSampleEntry& Entry : Entries) Raw.push_back(Entry.Raw);
  return Raw;
}

// Where each entry's local header begins, from the directory.
std::vector<size_t> EntryStarts(const TRawArchive& Archive, size_t Count) {
  // Steps through the central directory: the local header's offset is at byte 42 of a record, and
  // the lengths of name, extra field and comment at 28, 30 and 32 follow a fixed part of 46 bytes.
  // A record with a 5-byte name and nothing else is 51 bytes long. Count must not exceed the
  // records present, as no signature is checked.
  std::vector<size_t> Starts;
  for (size_t Record = Archive.DirOffset; Starts.size() < Count;) {
    Starts.push_back(U32At(Archive.Bytes, Record + 42));
    Record += 46 + U16At(Archive.Bytes, Record + 28) + U16At(Archive.Bytes, Record + 30) +
              U16At(Archive.Bytes, Record + 32);
  }
  return Starts;
}

struct TDamage {
  std::string Name;
  TBytes Bytes;
  size_t Whole;           // entries that come back, the first ones of the sample
  std::string Broken;     // the entry named as cut short or damaged
  bool CleanEnd;          // the walk ends at a directory, an end record or the stream's end
  std::string OpenFault;  // what Open without the option raises
};

// Each row damages its own copy of one intact archive, so offsets taken from Whole hold for all of
// them.
std::vector<TDamage> Damages() {
  const std::vector<TSampleEntry> Entries = SampleEntries();
  const TRawArchive Whole = LayOutArchive(RawOf(Entries));
  const std::vector<size_t> Starts = EntryStarts(Whole, Entries.size());
  const auto Cut = [&](size_t At) {
    return TBytes(Whole.Bytes.begin(), Whole.Bytes.begin() + static_cast<ptrdiff_t>(At));
  };
  std::vector<TDamage> Rows;
  // The directory itself is untouched here, so the walk meets it after the fifth entry and ends
  // cleanly.
  Rows.push_back({"EndRecordZeroed", Whole.Bytes, 5, "", true, Truncated});
  std::fill(Rows.back().Bytes.begin() + Whole.EndOffset, Rows.back().Bytes.end(), 0);
  // The end record survives and leads to zeros, hence a different fault from Open. The walk finds
  // neither a header nor a directory after the last entry, so its end is not clean.
  Rows.push_back({"DirectoryZeroed", Whole.Bytes, 5, "", false, "Invalid Zip Central Header signature"});
  std::fill(Rows.back().Bytes.begin() + Whole.DirOffset, Rows.back().Bytes.begin() + Whole.EndOffset, 0);
  Rows.push_back({"OneByteShort", Cut(Whole.Bytes.size() - 1), 5, "", true, Truncated});
  // Nothing follows the last entry, and the end of the stream right after a whole entry counts as
  // a clean end.
  Rows.push_back({"CutAtTheDirectory", Cut(Whole.DirOffset), 5, "", true, Truncated});
  for (size_t Entry = 0; Entry < Entries.size(); ++Entry) {
    // The last entry has no successor, so its end is where the directory begins.
    const size_t Next = Entry + 1 < Entries.size() ? Starts[Entry + 1] : Whole.DirOffset;
    // A cut halfway through the folder would fall inside its header, where the expectations below
    // do not fit.
    if (Entries[Entry].Plain.empty()) continue;  // a header only
    const std::string Number = std::to_string(Entry + 1);
    // The index of the cut entry is also the number of whole ones before it: a cut in the third
    // entry, index 2, leaves 2. For the first entry that is 0, and the open must still succeed and
    // name the broken entry.
    Rows.push_back({"CutInEntry" + Number, Cut((Starts[Entry] + Next) / 2), Entry, Entries[Entry].Name, false,
                    Truncated});
    Rows.push_back({"OneByteShortOfEntry" + Number, Cut(Next - 1), Entry, Entries[Entry].Name, false, Truncated});
  }
  // Only 10 of the header's 30 fixed bytes are left, so the name was never reached and no broken
  // entry can be named.
  Rows.push_back({"CutInAHeader", Cut(Starts[2] + 10), 2, "", false, Truncated});
  TBytes Junk = Cut(Whole.DirOffset);
  const TBytes Tail = MixedData(70000, 9);
  Junk.insert(Junk.end(), Tail.begin(), Tail.end());
  Rows.push_back({"JunkAfterTheEntries", Junk, 5, "", false, Truncated});
  // The walk has to find the first header behind the stub. The cut falls exactly where the fourth
  // entry would begin, so three entries are whole and the end is clean.
  TBytes Stub = Text(3000, 8);
  const TBytes Part = Cut(Starts[3]);
  Stub.insert(Stub.end(), Part.begin(), Part.end());
  Rows.push_back({"StubThenCut", Stub, 3, "", true, NoArchive});
  return Rows;
}

class LocalWalk : public ::testing::TestWithParam<TDamage> {};

TEST_P(LocalWalk, GivesTheWholeEntriesAndNamesTheBrokenOne) {
  const TDamage& Damage = GetParam();
  const std::vector<TSampleEntry> Entries = SampleEntries();
  TMemoryStream Stream(Damage.Bytes);
  TZipFile Zip;
  ExpectError<EZipException>([&] { Zip.Open(Stream, zmRead); }, Damage.OpenFault);

  // The refused open may have left the stream anywhere; the second one starts from the beginning,
  // on the same TZipFile.
  Stream.SetPosition(0);
  Zip.Open(Stream, zmRead, {.FromLocalHeaders = true});
  const TZipRecovery& Found = Zip.Recovery();
  EXPECT_TRUE(Found.FromLocalHeaders);
  EXPECT_EQ(Found.DirectoryFault, Damage.OpenFault);
  // An assertion rather than an expectation, because the loop below uses the index on Entries and
  // a larger count would run past the sample.
  ASSERT_EQ(Zip.FileCount(), static_cast<int>(Damage.Whole));
  EXPECT_EQ(Found.WholeEntries, static_cast<int>(Damage.Whole));
  EXPECT_EQ(Found.BrokenEntry, Utf8ToUtf16(Damage.Broken));
  EXPECT_EQ(Found.StopFault.empty(), Damage.CleanEnd) << Found.StopFault;
  for (int Index = 0; Index < Zip.FileCount(); ++Index) {
    const TSampleEntry& Entry = Entries[static_cast<size_t>(Index)];
    EXPECT_EQ(Zip.GetFileName(Index), Utf8ToUtf16(Entry.Name));
    TBytes Bytes;
    Zip.Read(Index, Bytes);
    EXPECT_EQ(Bytes, Entry.Plain) << Entry.Name;
  }
  Zip.TestAll();
  Zip.Close();
}

// A pipe: read once, in order, and never seeked.
class TPipeStream final : public TStream {
public:
  // Stands in for a pipe so that a reader which seeks gets an exception, and one which takes a
  // short read for the end loses data.
  explicit TPipeStream(TBytes Bytes) : FBytes(std::move(Bytes)) {}
  int32_t Read(void* Buffer, int32_t Count) override {
    // As a pipe gives it: never more than a small part at once.
    const auto Got = static_cast<int32_t>(std::min<size_t>({static_cast<size_t>(Count), FBytes.size() - FAt, 3000}));
    // Got is at most 3000 and at most what is left, so FAt never passes the end; once everything
    // is given, Read returns 0. With 5000 bytes left and 4096 asked for, the reads give 3000 and
    // then 2000.
    std::copy_n(FBytes.begin() + static_cast<ptrdiff_t>(FAt), Got, static_cast<uint8_t*>(Buffer));
    FAt += static_cast<size_t>(Got);
    return Got;
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t, TSeekOrigin) override { throw EStreamError("Illegal seek"); }

private:
  TBytes FBytes;
  size_t FAt = 0;
};

// Reads the same damaged bytes in one pass. Unlike the walk, which lists whole entries only, the
// reader may hand out the broken entry too, so its data is allowed to fail but no other.
TEST_P(LocalWalk, ReadForwardGivesWhatTheWalkGives) {
  const TDamage& Damage = GetParam();
  const std::vector<TSampleEntry> Entries = SampleEntries();
  TPipeStream Pipe(Damage.Bytes);
  TZipFile Zip;
  TZipForwardReader Reader(Pipe, Zip);
  size_t Read = 0;
  while (Reader.Next()) {
    // Guards the index into Entries should the reader take junk for a further entry.
    ASSERT_LT(Read, Entries.size());
    const TSampleEntry& Entry = Entries[Read];
    EXPECT_EQ(Reader.Entry().FileName.Text(), Utf8ToUtf16(Entry.Name));
    TBytes Bytes;
    try {
      TStream& Data = Reader.Data();
      uint8_t Block[1000];
      for (int32_t Got = 0; (Got = Data.Read(Block, sizeof Block)) > 0;) Bytes.insert(Bytes.end(), Block, Block + Got);
    } catch (const EZipException& Error) {
      EXPECT_EQ(Read, Damage.Whole) << "only the broken entry fails: " << Error.Message();
    }
    // What was read of the broken entry before it failed is partial, so only the whole entries are
    // compared.
    if (Read < Damage.Whole) {
      EXPECT_EQ(Bytes, Entry.Plain) << Entry.Name;
    }
    ++Read;
  }
  const TZipRecovery& Found = Reader.Recovery();
  EXPECT_EQ(Found.WholeEntries, static_cast<int>(Damage.Whole));
  EXPECT_EQ(Found.BrokenEntry, Utf8ToUtf16(Damage.Broken));
  EXPECT_EQ(Found.StopFault.empty(), Damage.CleanEnd) << Found.StopFault;
  // Only these two rows keep the directory intact after the entries; in the others it is zeroed or
  // cut away.
  EXPECT_EQ(Reader.DirectoryFound(), Damage.Name == "EndRecordZeroed" || Damage.Name == "OneByteShort");
  EXPECT_EQ(Reader.DirectoryDifferences(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Damages, LocalWalk, ::testing::ValuesIn(Damages()),
                         [](const auto& Info) { return Info.param.Name; });

TEST(LocalWalkRefusal, AStreamWithoutALocalHeaderStaysNoArchive) {
  TMemoryStream Stream(Text(5000, 2));
  TZipFile Zip;
  ExpectError<EZipException>([&] { Zip.Open(Stream, zmRead, {.FromLocalHeaders = true}); }, NoArchive);
  EXPECT_EQ(Zip.Mode(), zmClosed);
}

TEST(LocalWalkRefusal, ASignatureInsideOtherBytesWithoutAWholeEntryStaysNoArchive) {
  TBytes Bytes = Text(5000, 2);
  // A stored entry named x whose compressed size field, 0xffff, claims 65535 bytes, far more than
  // follow. CutInEntry1 has no whole entry either but is opened, since there the header stands at
  // the very start.
  const TBytes Header = {0x50, 0x4b, 0x03, 0x04, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                         0xff, 0xff, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'x'};  // 64 KiB of data that is not there
  Bytes.insert(Bytes.begin() + 1000, Header.begin(), Header.end());
  TMemoryStream Stream(Bytes);
  TZipFile Zip;
  ExpectError<EZipException>([&] { Zip.Open(Stream, zmRead, {.FromLocalHeaders = true}); }, NoArchive);
}

TEST(LocalWalkRefusal, AStoredDescriptorWithoutSignatureEndsTheWalk) {
  // Stored data does not mark its own end as deflated data does, so only the descriptor can tell
  // where unsigned.bin stops.
  TBytes Bytes = BuildArchive({RawEntry("first.txt", Text(100, 2), Deflated),
                               RawDescriptorEntry("unsigned.bin", Text(400, 1), Stored)});
  const TBytes Signature = {0x50, 0x4b, 0x07, 0x08};
  const auto At = std::search(Bytes.begin(), Bytes.end(), Signature.begin(), Signature.end());
  // Removes just the signature; the CRC-32 and sizes stay, but the walk has nothing to recognise
  // them by.
  Bytes.erase(At, At + 4);
  Bytes.resize(Bytes.size() - 30);  // into the end record
  TMemoryStream Stream(Bytes);
  TZipFile Zip;
  Zip.Open(Stream, zmRead, {.FromLocalHeaders = true});
  EXPECT_EQ(Zip.FileNames(), std::vector<std::u16string>{u"first.txt"});
  EXPECT_EQ(Zip.Recovery().BrokenEntry, u"unsigned.bin");
  EXPECT_EQ(Zip.Recovery().StopFault, "no data descriptor agrees with the entry's data");
}

// The option is only a fallback: with a readable directory the local headers are not walked.
TEST(LocalWalkRefusal, AnArchiveWithItsDirectoryIsReadAsEver) {
  TMemoryStream Stream(BuildArchive(RawOf(SampleEntries())));
  TZipFile Zip;
  Zip.Open(Stream, zmRead, {.FromLocalHeaders = true});
  EXPECT_FALSE(Zip.Recovery().FromLocalHeaders);
  EXPECT_EQ(Zip.FileCount(), 5);
}

// Opened for writing, the whole entries get a directory after the last of them.
TEST(LocalWalkMending, CloseWritesADirectoryOfTheWholeEntries) {
  const std::vector<TSampleEntry> Entries = SampleEntries();
  const TRawArchive Whole = LayOutArchive(RawOf(Entries));
  TTempFolder Temp;
  // The cut falls 500 bytes into the third entry, which leaves two whole ones.
  const size_t CutAt = EntryStarts(Whole, 5)[2] + 500;
  WriteFileBytes(Temp.Path("cut.zip"), TBytes(Whole.Bytes.begin(), Whole.Bytes.begin() + static_cast<ptrdiff_t>(CutAt)));
  TZipFile Zip;
  Zip.Open(Temp("cut.zip"), zmReadWrite, {.FromLocalHeaders = true});
  EXPECT_EQ(Zip.FileCount(), 2);
  Zip.Close();
  // Opened without the option, so this succeeds only if Close has written a directory, although no
  // entry was added.
  Zip.Open(Temp("cut.zip"), zmRead);
  ASSERT_EQ(Zip.FileCount(), 2);
  for (int Index = 0; Index < 2; ++Index) {
    TBytes Bytes;
    Zip.Read(Index, Bytes);
    EXPECT_EQ(Bytes, Entries[static_cast<size_t>(Index)].Plain);
  }
  Zip.TestAll();
}

}  // namespace
}  // namespace corvane::test
