// Faults while an entry is added, in the archive stream and in the data: the archive object stays
// open for writing, the entry is not recorded, and once closed the archive holds every earlier
// entry as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "archive/ZipFile.hpp"
#include "tests/faults/FaultFixtures.hpp"
#include "tests/faults/FaultSweep.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

const TBytes& NewData() {
  static const TBytes Data = MixedData(200000, 9);  // more than one copy piece and deflate buffer
  return Data;
}

TZipHeader CoreHeader() {
  TZipHeader Header;
  Header.CompressionMethod = 8;
  Header.FileName = MakeRawByteString(u"new.bin", CP_OEM437);
  Header.FileNameLength = static_cast<uint16_t>(Header.FileName.Bytes.size());
  return Header;
}

enum TStruck { stArchive, stData };

struct TAddCase {
  std::string Name;
  TStruck Struck;
  // Adds NewData as "new.bin"; Data holds it for the overloads that take a stream, File for the
  // one that takes a file.
  std::function<void(TZipFile&, TStream& Data, const std::u16string& File)> Add;
  friend void PrintTo(const TAddCase& Case, std::ostream* Out) { *Out << Case.Name; }
};

const std::vector<TAddCase>& AddCases() {
  static const std::vector<TAddCase> Cases = [] {
    const auto ByFile = [](TZipCompression Method) {
      return [Method](TZipFile& Zip, TStream&, const std::u16string& File) { Zip.Add(File, u"new.bin", Method); };
    };
    const auto ByStream = [](TZipFile& Zip, TStream& Data, const std::u16string&) { Zip.Add(Data, u"new.bin"); };
    const auto ByCore = [](TZipFile& Zip, TStream& Data, const std::u16string&) {
      TZipHeader Central = CoreHeader();
      const TZipHeader Given = Central;
      try {
        Zip.Add(Data, CoreHeader(), &Central);
      } catch (...) {
        EXPECT_EQ(Central, Given) << "a failed add filled the caller's central header";
        throw;
      }
    };
    return std::vector<TAddCase>{
        {"FileDeflated", stArchive, ByFile(8)},
        {"FileStored", stArchive, ByFile(0)},
        {"Bytes", stArchive,
         [](TZipFile& Zip, TStream&, const std::u16string&) { Zip.Add(NewData(), u"new.bin"); }},
        {"StreamIntoTheArchive", stArchive, ByStream},
        {"StreamFromItsData", stData, ByStream},
        {"CoreIntoTheArchive", stArchive, ByCore},
        {"CoreFromItsData", stData, ByCore},
    };
  }();
  return Cases;
}

// What follows the failed or successful add before the archive is closed.
enum TThen { thClose, thAddAnotherAndClose };

class AddFaults : public ::testing::TestWithParam<std::tuple<TAddCase, TThen>> {
protected:
  AddFaults() { WriteFileBytes(Temp.Path("new.bin"), NewData()); }
  TTempFolder Temp;
};

TEST_P(AddFaults, LeaveEveryEarlierEntryIntact) {
  const auto& [Case, Then] = GetParam();
  SweepFaults([&](const TFaultPlan& Plan) {
    TFaultStream Archive(SampleArchive());
    TFaultStream Data(NewData());
    TFaultStream& Struck = Case.Struck == stArchive ? Archive : Data;
    TZipFile Zip;
    Zip.Open(Archive, zmReadWrite);
    const TBytes Earlier = EntriesOf(Zip, Archive.Bytes());

    Struck.Arm(Plan);
    const bool Failed = Attempt(Plan, Struck, [&] { Case.Add(Zip, Data, Temp("new.bin")); });
    Struck.Disarm();
    EXPECT_EQ(Zip.Mode(), zmReadWrite);

    std::vector<TExpectedEntry> Expected = SampleEntries();
    if (!Failed) Expected.push_back({u"new.bin", NewData()});
    if (Then == thAddAnotherAndClose) {
      Zip.Add(BytesOf("after the fault"), u"after.txt");
      Expected.push_back({u"after.txt", BytesOf("after the fault")});
    }
    Zip.Close();
    ExpectArchiveHolds(Archive.Bytes(), Expected, Earlier);
    return Struck.Calls();
  });
}

INSTANTIATE_TEST_SUITE_P(
    Overloads, AddFaults,
    ::testing::Combine(::testing::ValuesIn(AddCases()), ::testing::Values(thClose, thAddAnotherAndClose)),
    [](const auto& Info) {
      return std::get<0>(Info.param).Name + (std::get<1>(Info.param) == thClose ? "ThenClose" : "ThenAddAnother");
    });

// The batch add stops at the first failure with the items before it added, on one thread and on
// several, and lets go of every file it opened.
class BatchAddFaults : public ::testing::TestWithParam<int> {
protected:
  BatchAddFaults() {
    WriteFileBytes(Temp.Path("new.bin"), NewData());
    WriteFileBytes(Temp.Path("small.txt"), BytesOf("small"));
  }
  TTempFolder Temp;
};

TEST_P(BatchAddFaults, AddTheItemsBeforeTheFaultAndLeaveEveryEarlierEntryIntact) {
  const std::vector<TExpectedEntry> Items = {{u"new.bin", NewData()}, {u"small.txt", BytesOf("small")}};
  SweepFaults([&](const TFaultPlan& Plan) {
    TFaultStream Archive(SampleArchive());
    TZipFile Zip;
    Zip.Open(Archive, zmReadWrite);
    const TBytes Earlier = EntriesOf(Zip, Archive.Bytes());
    std::vector<TAddItem> Batch;
    for (const TExpectedEntry& Item : Items)
      Batch.push_back(Zip.FileItem(Temp(Utf16ToUtf8(Item.Name)), Item.Name));
    TAddOptions Options;
    Options.Threads = GetParam();

    Archive.Arm(Plan);
    const bool Failed = Attempt(Plan, Archive, [&] { Zip.Add(Batch, Options); });
    Archive.Disarm();
    EXPECT_EQ(Zip.Mode(), zmReadWrite);

    const auto Added = static_cast<size_t>(Zip.FileCount()) - SampleEntries().size();
    EXPECT_EQ(Added == Items.size(), !Failed);
    std::vector<TExpectedEntry> Expected = SampleEntries();
    Expected.insert(Expected.end(), Items.begin(),
                    Items.begin() + static_cast<ptrdiff_t>(std::min(Added, Items.size())));
    Zip.Close();
    ExpectArchiveHolds(Archive.Bytes(), Expected, Earlier);
    return Archive.Calls();
  });
}

INSTANTIATE_TEST_SUITE_P(Threads, BatchAddFaults, ::testing::Values(1, 4), [](const auto& Info) {
  return "On" + std::to_string(Info.param);
});

}  // namespace
}  // namespace corvane::test
