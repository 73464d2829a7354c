// Adding under a progress handler: what it is told, and a stop at any report leaving the archive
// as if the entry in progress had never been begun.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "archive/ZipFile.hpp"
#include "archive/format/ZipRecords.hpp"
#include "platform/Text.hpp"
#include "tests/progress/ProgressRecorder.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/ExpectError.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane {
namespace {

using test::TProgressRecorder;
using test::TReport;
using test::TTempFolder;

constexpr TZipCompression Stored = 0;
constexpr TZipCompression Deflate = 8;
constexpr int64_t Buffer = AddBufferSize;

struct TFileSpec {
  std::string Name;
  size_t Size;
  TZipCompression Method;
};

// Both methods, an empty file, files of one piece and of several.
const std::vector<TFileSpec> Files = {
    {"a.txt", 700, Deflate}, {"b.bin", 200000, Deflate}, {"c.bin", 90000, Stored},
    {"e.txt", 0, Deflate},   {"d.bin", 130000, Deflate},
};

// How the files go in: one Add each, as the window's old loop did; a batch on the calling
// thread; a batch on four threads, large files in pieces.
enum TWay { wyEach, wyInTurn, wyAtOnce };

// Counts up from 0, so FirstFiles(3) gives {0, 1, 2}. A Count of 0 gives an empty list, with which
// Expected yields the old archive and nothing added.
std::vector<size_t> FirstFiles(size_t Count) {
  std::vector<size_t> Indices(Count);
  std::iota(Indices.begin(), Indices.end(), size_t{0});
  return Indices;
}

// The index doubles as the number of files that go in before this one: d.bin gives 4, for a.txt,
// b.bin, c.bin and e.txt. A name not in Files gives Files.size(), which would select all of them.
size_t IndexOfFile(const std::u16string& Name) {
  const auto Found = std::find_if(Files.begin(), Files.end(), [&](const TFileSpec& File) {
    return Utf8ToUtf16(File.Name) == Name;
  });
  return static_cast<size_t>(Found - Files.begin());
}

class AddProgress : public ::testing::TestWithParam<TWay> {
protected:
  // Runs anew for each test and each way. The old archive is closed here so that OpenCopy copies a
  // finished file; its one entry shows whether a stop harms what was there before.
  AddProgress() {
    uint32_t Seed = 1;
    for (const TFileSpec& File : Files)
      test::WriteFileBytes(Temp.Path(File.Name), test::MixedData(File.Size, Seed++));
    TZipFile Old;
    Old.Open(Temp("old.zip"), zmWrite);
    Old.Add(test::BytesOf("an entry from before"), u"old.txt");
    Old.Close();
  }

  void AddFiles(TZipFile& Zip, const std::vector<size_t>& Indices) const {
    if (GetParam() == wyEach) {
      // An abort thrown by one Add leaves the loop as well, so the files after it are never begun.
      for (const size_t Index : Indices) Zip.Add(Temp(Files[Index].Name), u"", Files[Index].Method);
      return;
    }
    std::vector<TAddItem> Items;
    for (const size_t Index : Indices)
      Items.push_back(Zip.FileItem(Temp(Files[Index].Name), u"", Files[Index].Method));
    TAddOptions Options;
    Options.Threads = GetParam() == wyInTurn ? 1 : 4;
    // At 65536 bytes a piece, b.bin, c.bin and d.bin are larger than one piece, while a.txt and
    // e.txt fit in one.
    Options.PieceSize = 64 * 1024;
    Zip.Add(Items, Options);
  }

  // A copy of the archive from before, opened to add to.
  void OpenCopy(TZipFile& Zip, const std::string& Name) const {
    // The stop test copies to the same two names in every round; without overwriting, the second
    // copy would fail.
    std::filesystem::copy_file(Temp.Path("old.zip"), Temp.Path(Name),
                               std::filesystem::copy_options::overwrite_existing);
    Zip.Open(Temp(Name), zmReadWrite);
  }

  // The archive from before with the files added, and no handler.
  TBytes Expected(const std::vector<size_t>& Indices) const {
    // Adds in the same way as the test under way, since several threads may lay out a large
    // deflated file otherwise than one thread does. Bytes are therefore compared only within one
    // way.
    TZipFile Zip;
    OpenCopy(Zip, "expected.zip");
    AddFiles(Zip, Indices);
    Zip.Close();
    return test::ReadFileBytes(Temp.Path("expected.zip"));
  }

  std::vector<TReport> FullRun() const {
    // Declared before Zip and so destroyed after it, because the handler set on Zip points to this
    // recorder.
    TProgressRecorder Recorder;
    TZipFile Zip;
    OpenCopy(Zip, "full.zip");
    Recorder.Attach(Zip);
    AddFiles(Zip, FirstFiles(Files.size()));
    Zip.Close();
    return Recorder.Reports();
  }

  TTempFolder Temp;
};

// Runs the whole add once per report, stopping one report later each time. This relies on a
// stopped run giving the same reports as the full run up to the stop, also with four threads.
TEST_P(AddProgress, AStopAtAnyReportKeepsExactlyTheEntriesBefore) {
  const std::vector<TReport> Reports = FullRun();
  ASSERT_GT(Reports.size(), Files.size());
  for (size_t StopAt = 1; StopAt <= Reports.size(); ++StopAt) {
    SCOPED_TRACE("stopped at report " + std::to_string(StopAt));
    TProgressRecorder Recorder(StopAt);
    TZipFile Zip;
    OpenCopy(Zip, "stopped.zip");
    Recorder.Attach(Zip);
    test::ExpectError<EZipAborted>([&] { AddFiles(Zip, FirstFiles(Files.size())); }, "Operation cancelled");
    Zip.Close();
    // No report may follow the one that asked to stop, not even from a file that another thread
    // has already read.
    EXPECT_EQ(Recorder.Reports().size(), StopAt);
    // StopAt counts from 1 and the list from 0. A stop at report 1 names a.txt, index 0, so only
    // old.txt may remain. A file's last report still counts as in progress, even with all its
    // bytes done.
    const size_t InProgress = IndexOfFile(Reports[StopAt - 1].FileName);
    EXPECT_EQ(test::ReadFileBytes(Temp.Path("stopped.zip")), Expected(FirstFiles(InProgress)));
  }
}

// b.bin is stopped at its first report and d.bin added through the same open TZipFile. Equal bytes
// mean that b.bin left neither data nor a directory entry behind.
TEST_P(AddProgress, AStoppedAddLeavesTheArchiveOpenForTheNext) {
  TProgressRecorder Recorder(1);
  TZipFile Zip;
  OpenCopy(Zip, "stopped.zip");
  Recorder.Attach(Zip);
  EXPECT_THROW(AddFiles(Zip, {1}), EZipAborted);
  Zip.SetOnProgress(nullptr);
  AddFiles(Zip, {4});
  Zip.Close();
  EXPECT_EQ(test::ReadFileBytes(Temp.Path("stopped.zip")), Expected({4}));
}

TEST_P(AddProgress, DoneGrowsToTheTotalOfEachCall) {
  const std::vector<TReport> Reports = FullRun();
  // 700 + 200000 + 90000 + 0 + 130000 = 420700, the total a batch reports from its first report
  // on. With one Add each, the total is the size of the single file.
  const int64_t All =
      std::accumulate(Files.begin(), Files.end(), int64_t{0},
                      [](int64_t Sum, const TFileSpec& File) { return Sum + int64_t(File.Size); });
  EXPECT_EQ(Reports.front(), (TReport{u"a.txt", 0, GetParam() == wyEach ? 700 : All}));
  EXPECT_EQ(Reports.back(),
            (TReport{u"d.bin", GetParam() == wyEach ? 130000 : All, GetParam() == wyEach ? 130000 : All}));
  for (size_t Index = 1; Index < Reports.size(); ++Index) {
    // Done starts again from 0 with each separate Add, as from a.txt at 700 to b.bin at 0. A batch
    // is one call, so there the comparison also holds from one file to the next.
    const bool NewCall = GetParam() == wyEach && Reports[Index].FileName != Reports[Index - 1].FileName;
    if (!NewCall) {
      EXPECT_GE(Reports[Index].Done, Reports[Index - 1].Done) << Index;
    }
    EXPECT_LE(Reports[Index].Done, Reports[Index].Total) << Index;
  }
}

std::string WayName(const ::testing::TestParamInfo<TWay>& Info) {
  // Indexed by the value of TWay, so the names must keep the order of the enumerators.
  const char* const Names[] = {"OneAddEach", "BatchInTurn", "BatchAtOnce"};
  return Names[Info.param];
}

INSTANTIATE_TEST_SUITE_P(Ways, AddProgress, ::testing::Values(wyEach, wyInTurn, wyAtOnce), WayName);

TEST(AddProgressReports, EveryBufferOfAnEntry) {
  TTempFolder Temp;
  // Three full buffers and a short rest give five reports: one at 0, one after each full buffer
  // and one at the end. The list below holds only while 12000 bytes fit in one buffer.
  constexpr int64_t Size = 3 * Buffer + 12000;
  test::WriteFileBytes(Temp.Path("b.bin"), test::MixedData(Size));
  TProgressRecorder Recorder;
  TZipFile Zip;
  Zip.Open(Temp("b.zip"), zmWrite);
  Recorder.Attach(Zip);
  Zip.Add(Temp("b.bin"), u"", Stored);
  Zip.Close();
  EXPECT_EQ(Recorder.Reports(),
            (std::vector<TReport>{{u"b.bin", 0, Size},
                                  {u"b.bin", Buffer, Size},
                                  {u"b.bin", 2 * Buffer, Size},
                                  {u"b.bin", 3 * Buffer, Size},
                                  {u"b.bin", Size, Size}}));
}

// The other tests show that an add with a handler reports at least its start, so an empty list
// means the cleared handler was not called at all.
TEST(AddProgressReports, NoneOnceTheHandlerIsCleared) {
  TProgressRecorder Recorder;
  TZipFile Zip;
  TMemoryStream Archive;
  Zip.Open(Archive, zmWrite);
  Recorder.Attach(Zip);
  Zip.SetOnProgress(nullptr);
  Zip.Add(test::MixedData(100000), u"m.bin");
  Zip.Close();
  EXPECT_TRUE(Recorder.Reports().empty());
}

}  // namespace
}  // namespace corvane
