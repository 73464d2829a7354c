// Faults while entries are read and extracted: the archive stays open for reading and a second
// try, without the fault, gives every entry whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "archive/ZipFile.hpp"
#include "tests/faults/FaultFixtures.hpp"
#include "tests/faults/FaultSweep.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

// Reads through the entry stream up to the entry's size, as a caller that knows it does.
TBytes ReadThroughStream(TZipFile& Zip, int Index) {
  std::unique_ptr<TStream> Stream;
  TZipHeader LocalHeader;
  Zip.Read(Index, Stream, LocalHeader);
  // The size is taken from the archive's entry list and not from LocalHeader, because the ZIP
  // format lets a local header leave it zero when a data descriptor follows the data.
  const uint32_t Size = Zip.GetFileInfo(Index).UncompressedSize;
  TBytes Data(Size);
  uint32_t Done = 0;
  while (Done < Size) {
    const int32_t Got = Stream->Read(Data.data() + Done,
                                     static_cast<int32_t>(std::min<uint32_t>(Size - Done, 10000)));
    // A short read just leads to another turn; zero ends the loop, as otherwise a stream that
    // stops early would keep it running forever.
    if (Got <= 0) break;
    Done += static_cast<uint32_t>(Got);
  }
  // Cut to what arrived, so that missing bytes show as a wrong length and not as zeros at the end.
  Data.resize(Done);
  return Data;
}

TBytes ReadIntoBytes(TZipFile& Zip, int Index) {
  TBytes Data;
  Zip.Read(Index, Data);
  return Data;
}

struct TReadCase {
  std::string Name;
  // A plain function pointer, so both ways of reading share one signature and one test body.
  TBytes (*Read)(TZipFile&, int);
};

class ReadFaults : public ::testing::TestWithParam<std::tuple<TReadCase, int>> {};

TEST_P(ReadFaults, LeaveTheArchiveReadable) {
  const auto& [Case, Index] = GetParam();
  const TBytes& Expected = SampleEntries()[static_cast<size_t>(Index)].Data;
  SweepFaults([&](const TFaultPlan& Plan) {
    TFaultStream Archive(SampleArchive());
    TZipFile Zip;
    Zip.Open(Archive, zmRead);
    TBytes Data;
    Archive.Arm(Plan);
    // Data is assigned only if the read returns. When a short read went unreported, the comparison
    // below is what shows whether the bytes are still right.
    const bool Failed = Attempt(Plan, Archive, [&] { Data = Case.Read(Zip, Index); });
    Archive.Disarm();
    EXPECT_EQ(Zip.Mode(), zmRead);
    if (!Failed) {
      EXPECT_EQ(Data, Expected) << "a fault let wrong data through";
    }
    // The same Zip and stream are used again, so a position or state spoilt by the fault would
    // show here. The stream is disarmed, so these calls do not add to the counts returned.
    EXPECT_EQ(Case.Read(Zip, Index), Expected);
    EXPECT_EQ(Archive.Bytes(), SampleArchive());
    return Archive.Calls();
  });
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ReadFaults,
    ::testing::Combine(::testing::Values(TReadCase{"IntoBytes", ReadIntoBytes},
                                         TReadCase{"ThroughTheStream", ReadThroughStream}),
                       ::testing::Range(0, static_cast<int>(SampleEntries().size()))),
    [](const auto& Info) {
      // Two readers and indexes 0 to 3 (Range leaves out its end) give 8 tests, with names such as
      // IntoBytesEntry0.
      return std::get<0>(Info.param).Name + "Entry" + std::to_string(std::get<1>(Info.param));
    });

// Every entry in its file below Folder.
void ExpectExtracted(const TTempFolder& Temp, const std::string& Folder) {
  for (const TExpectedEntry& Entry : SampleEntries()) {
    const std::string Name = Utf16ToUtf8(Entry.Name);
    // A trailing slash marks a folder entry, which has no data to compare. back() needs a name
    // that is not empty, as those in the sample are.
    if (Name.back() == '/') {
      EXPECT_TRUE(std::filesystem::is_directory(Temp.Path(Folder + "/" + Name))) << Name;
    } else {
      EXPECT_EQ(ReadFileBytes(Temp.Path(Folder + "/" + Name)), Entry.Data) << Name;
    }
  }
}

TEST(ExtractFaults, CloseTheTargetFileAndLeaveTheArchiveReadable) {
  TTempFolder Temp;
  SweepFaults([&](const TFaultPlan& Plan) {
    // The temporary folder is shared by the whole sweep. Without this, files from the run before
    // could pass for the work of this one.
    std::filesystem::remove_all(Temp.Path("out"));
    TFaultStream Archive(SampleArchive());
    TZipFile Zip;
    Zip.Open(Archive, zmRead);
    Archive.Arm(Plan);
    const bool Failed = Attempt(Plan, Archive, [&] { Zip.ExtractAll(Temp("out")); });
    Archive.Disarm();
    EXPECT_EQ(Zip.Mode(), zmRead);
    if (!Failed) ExpectExtracted(Temp, "out");
    // Extracts over whatever the first attempt left, so a partly written file must be replaced and
    // must not stand in the way.
    Zip.ExtractAll(Temp("out"));
    ExpectExtracted(Temp, "out");
    // The folder entry yields no file, so four entries leave three. A leftover file under another
    // name would raise the number.
    EXPECT_EQ(FilesBelow(Temp.Path()).size(), SampleEntries().size() - 1) << "nothing but the entries' files";
    return Archive.Calls();
  });
}

}  // namespace
}  // namespace corvane::test
