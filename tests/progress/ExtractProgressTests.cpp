// Extracting under a progress handler: what it is told, and a stop at any report leaving the
// files finished before and nothing of the one in progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/ZipFile.hpp"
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
// 4194304 + 1000 = 4195304 bytes, for each of the two large entries.
constexpr int64_t LargeSize = (4 << 20) + 1000;

struct TEntrySpec {
  std::string Name;
  TBytes Data;
  TZipCompression Method;
};

// Both methods, a folder, an empty file, entries of one piece and of several, and large entries,
// which a second thread writes.
const std::vector<TEntrySpec>& Entries() {
  // Built at the first call and shared by all tests, so the data written to the archive and the
  // data compared with later are the same objects.
  static const std::vector<TEntrySpec> List = {
      {"a.txt", test::MixedData(700, 1), Deflate},
      {"sub/", {}, Stored},
      {"sub/b.bin", test::MixedData(200000, 2), Deflate},
      {"c.bin", test::MixedData(90000, 3), Stored},
      {"e.txt", {}, Deflate},
      {"d.bin", test::MixedData(130000, 4), Deflate},
      {"f.bin", test::MixedData(LargeSize, 5), Deflate},
      {"g.bin", test::MixedData(LargeSize, 6), Stored},
  };
  return List;
}

class ExtractProgress : public ::testing::Test {
protected:
  // Adds from memory, so the folder on disk holds only the archive until a test extracts. The
  // order of Entries() becomes the order of the archive, on which the stop test depends.
  ExtractProgress() {
    TZipFile Zip;
    Zip.Open(Temp("all.zip"), zmWrite);
    for (const TEntrySpec& Entry : Entries()) Zip.Add(Entry.Data, Utf8ToUtf16(Entry.Name), Entry.Method);
    Zip.Close();
  }

  // The reports of extracting everything into Folder, stopped at report StopAt (0: never).
  std::vector<TReport> ExtractAll(const std::string& Folder, size_t StopAt) {
    TProgressRecorder Recorder(StopAt);
    TZipFile Zip;
    Zip.Open(Temp("all.zip"), zmRead);
    Recorder.Attach(Zip);
    // The recorder compares StopAt with a count that is at least 1, so 0 never aborts. The cases
    // are kept apart because a run that is to be stopped must throw, and a full one must not.
    if (StopAt == 0) {
      Zip.ExtractAll(Temp(Folder));
    } else {
      test::ExpectError<EZipAborted>([&] { Zip.ExtractAll(Temp(Folder)); }, "Operation cancelled");
    }
    Zip.Close();
    return Recorder.Reports();
  }

  TTempFolder Temp;
};

TEST_F(ExtractProgress, AStopAtAnyReportKeepsExactlyTheFilesBefore) {
  const std::vector<TReport> Reports = ExtractAll("full", 0);
  ASSERT_GT(Reports.size(), Entries().size());
  for (size_t StopAt = 1; StopAt <= Reports.size(); ++StopAt) {
    SCOPED_TRACE("stopped at report " + std::to_string(StopAt));
    // Each stop gets a folder of its own, so files left by an earlier round cannot pass for files
    // of this one.
    const std::string Folder = "out" + std::to_string(StopAt);
    EXPECT_EQ(ExtractAll(Folder, StopAt).size(), StopAt);
    std::vector<std::string> Before;
    for (const TEntrySpec& Entry : Entries()) {
      // Entries are extracted in archive order, so the files due are those listed before the entry
      // named by the report. A stop at sub/ leaves a.txt alone.
      if (Utf8ToUtf16(Entry.Name) == Reports[StopAt - 1].FileName) break;
      // Folders are left out because the list compared below holds files only.
      if (Entry.Name.back() == '/') continue;
      Before.push_back(Entry.Name);
      EXPECT_EQ(test::ReadFileBytes(Temp.Path(Folder + "/" + Entry.Name)), Entry.Data) << Entry.Name;
    }
    // Archive order is not name order: sub/b.bin is listed before c.bin but sorts after it.
    std::sort(Before.begin(), Before.end());
    // Compares the whole list, so a partly written file of the entry in progress would show up as
    // one too many.
    EXPECT_EQ(test::FilesBelow(Temp.Path(Folder)), Before);
  }
}

TEST_F(ExtractProgress, DoneCountsTheWholeCall) {
  const std::vector<TReport> Reports = ExtractAll("full", 0);
  // 420700 + 2 * 4195304 = 8811308. The folder and the empty file add nothing.
  const int64_t All = 700 + 200000 + 90000 + 130000 + 2 * LargeSize;
  EXPECT_EQ(Reports.front(), (TReport{u"a.txt", 0, All}));
  EXPECT_EQ(Reports[1], (TReport{u"a.txt", 700, All}));
  // A folder has its own report although it has no bytes, so Done stays at the 700 of a.txt.
  EXPECT_EQ(Reports[2], (TReport{u"sub/", 700, All}));
  EXPECT_EQ(Reports.back(), (TReport{u"g.bin", All, All}));
  for (size_t Index = 1; Index < Reports.size(); ++Index) {
    EXPECT_GE(Reports[Index].Done, Reports[Index - 1].Done) << Index;
  }
}

// The total is the 90000 bytes of c.bin, not the 8811308 of the archive: Extract counts only the
// entry it was asked for.
TEST_F(ExtractProgress, OneEntryCountsItself) {
  TProgressRecorder Recorder;
  TZipFile Zip;
  Zip.Open(Temp("all.zip"), zmRead);
  Recorder.Attach(Zip);
  Zip.Extract(u"c.bin", Temp("one"));
  Zip.Close();
  EXPECT_EQ(Recorder.Reports().front(), (TReport{u"c.bin", 0, 90000}));
  EXPECT_EQ(Recorder.Reports().back(), (TReport{u"c.bin", 90000, 90000}));
}

}  // namespace
}  // namespace corvane
