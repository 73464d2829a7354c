// A batch add meeting names the archive already holds: both kept, the old replaced in the same
// change, or the new left out; on a caller's stream and on a file changed by name alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/ZipFile.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/EngineArchive.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

// An entry's name and what it holds.
using TContents = std::vector<std::pair<std::u16string, std::string>>;

TBytes OldArchive() {
  return WriteArchive([](TZipFile& Zip) {
    Zip.Add(BytesOf("old a"), u"a.txt");
    Zip.Add(BytesOf("untouched b"), u"b.txt", 0);
  });
}

// a.txt again, and c.txt twice: a name the archive holds and one the batch itself repeats.
std::vector<TAddItem> Batch(const TTempFolder& Dir, const TZipFile& Zip) {
  WriteFile(Dir.Path("a.txt"), "new a");
  WriteFile(Dir.Path("c1.txt"), "first c");
  WriteFile(Dir.Path("c2.txt"), "second c");
  return {Zip.FileItem(Dir("a.txt"), u"a.txt"), Zip.FileItem(Dir("c1.txt"), u"c.txt"),
          Zip.FileItem(Dir("c2.txt"), u"c.txt", 0)};
}

TContents ContentsOf(TZipFile& Zip) {
  TContents Contents;
  for (int I = 0; I < Zip.FileCount(); ++I) {
    TBytes Data;
    Zip.Read(I, Data);
    Contents.emplace_back(Zip.GetFileName(I), std::string(Data.begin(), Data.end()));
  }
  return Contents;
}

struct TExistingCase {
  const char* Title;
  TAddExisting Existing;
  TContents After;
};

class AddExisting : public testing::TestWithParam<std::tuple<TExistingCase, int>> {
protected:
  TTempFolder Dir;
  TAddOptions Options() const {
    TAddOptions Options;
    Options.Existing = std::get<0>(GetParam()).Existing;
    Options.Threads = std::get<1>(GetParam());
    return Options;
  }
};

TEST_P(AddExisting, OnACallersStream) {
  TMemoryStream Stream(OldArchive());
  TZipFile Zip;
  Zip.Open(Stream, zmReadWrite);
  Zip.Add(Batch(Dir, Zip), Options());
  Zip.Close();
  TOpenArchive After(Stream.Bytes());
  EXPECT_EQ(ContentsOf(After.Zip), std::get<0>(GetParam()).After);
  EXPECT_NO_THROW(After.Zip.TestAll());
}

TEST_P(AddExisting, OnAFileChangedByName) {
  WriteFileBytes(Dir.Path("x.zip"), OldArchive());
  TZipFile Zip;
  Zip.Open(Dir("x.zip"), zmReadWrite);
  Zip.Add(Batch(Dir, Zip), Options());
  Zip.Close();
  Zip.Open(Dir("x.zip"), zmRead);
  EXPECT_EQ(ContentsOf(Zip), std::get<0>(GetParam()).After);
  EXPECT_NO_THROW(Zip.TestAll());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddExisting,
    testing::Combine(
        testing::Values(
            TExistingCase{"KeepBoth",
                          aeKeepBoth,
                          {{u"a.txt", "old a"},
                           {u"b.txt", "untouched b"},
                           {u"a.txt", "new a"},
                           {u"c.txt", "first c"},
                           {u"c.txt", "second c"}}},
            TExistingCase{"Replace", aeReplace, {{u"b.txt", "untouched b"}, {u"a.txt", "new a"}, {u"c.txt", "second c"}}},
            TExistingCase{"Skip", aeSkip, {{u"a.txt", "old a"}, {u"b.txt", "untouched b"}, {u"c.txt", "first c"}}}),
        testing::Values(1, 4)),
    [](const testing::TestParamInfo<std::tuple<TExistingCase, int>>& Info) {
      return std::string(std::get<0>(Info.param).Title) + "On" + std::to_string(std::get<1>(Info.param)) +
             "Threads";
    });

// An item left out for failing replaces nothing: its name keeps the entry it had.
TEST(AddExistingTest, AFailedItemLeavesTheEntryItWouldReplace) {
  TTempFolder Dir;
  TMemoryStream Stream(OldArchive());
  TZipFile Zip;
  Zip.Open(Stream, zmReadWrite);
  WriteFile(Dir.Path("b.txt"), "new b");
  TAddOptions Options;
  Options.Existing = aeReplace;
  Options.SkipFailures = true;
  Zip.Add({Zip.FileItem(Dir("gone.txt"), u"a.txt"), Zip.FileItem(Dir("b.txt"), u"b.txt")}, Options);
  EXPECT_EQ(ContentsOf(Zip), (TContents{{u"a.txt", "old a"}, {u"b.txt", "new b"}}));
}

}  // namespace
}  // namespace corvane::test
