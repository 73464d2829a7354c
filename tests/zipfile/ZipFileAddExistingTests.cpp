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

// An item that fails replaces nothing: its name keeps the entry it had, whether the item is left
// out or stops the batch (the items before it added). By name, where the entries replaced are left
// out of the one copy the change makes, the file is the caller's stream's archive byte for byte.
struct TFailureCase {
  const char* Title;
  bool SkipFailures;
  std::vector<std::pair<const char*, std::u16string>> Items;  // a file of the folder, its entry's name
  bool Raises;
  TContents After;
};

class AddReplacingFails : public testing::TestWithParam<TFailureCase> {
protected:
  TTempFolder Dir;

  // The batch on Zip, open for writing: what it leaves in the archive object, then Close.
  void AddAndClose(TZipFile& Zip) {
    const TFailureCase& Case = GetParam();
    std::vector<TAddItem> Items;
    for (const auto& [File, Name] : Case.Items) Items.push_back(Zip.FileItem(Dir(File), Name));
    TAddOptions Options;
    Options.Existing = aeReplace;
    Options.SkipFailures = Case.SkipFailures;
    if (Case.Raises) {
      EXPECT_THROW(Zip.Add(Items, Options), EFOpenError);
    } else {
      Zip.Add(Items, Options);
    }
    EXPECT_EQ(ContentsOf(Zip), Case.After);
    Zip.Close();
  }
};

TEST_P(AddReplacingFails, KeepsTheEntryOfTheFailedItem) {
  WriteFile(Dir.Path("a.txt"), "new a");
  WriteFile(Dir.Path("b.txt"), "new b");
  TMemoryStream Stream(OldArchive());
  TZipFile Zip;
  Zip.Open(Stream, zmReadWrite);
  AddAndClose(Zip);

  WriteFileBytes(Dir.Path("x.zip"), OldArchive());
  Zip.Open(Dir("x.zip"), zmReadWrite);
  AddAndClose(Zip);
  EXPECT_TRUE(ReadFileBytes(Dir.Path("x.zip")) == Stream.Bytes());
  Zip.Open(Dir("x.zip"), zmRead);
  EXPECT_EQ(ContentsOf(Zip), GetParam().After);
  EXPECT_NO_THROW(Zip.TestAll());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddReplacingFails,
    testing::Values(
        TFailureCase{"NoneFails", false, {{"b.txt", u"b.txt"}, {"a.txt", u"a.txt"}}, false,
                     {{u"b.txt", "new b"}, {u"a.txt", "new a"}}},
        TFailureCase{"OneIsLeftOut", true, {{"gone.txt", u"a.txt"}, {"b.txt", u"b.txt"}}, false,
                     {{u"a.txt", "old a"}, {u"b.txt", "new b"}}},
        TFailureCase{"OneStopsTheBatch", false, {{"b.txt", u"b.txt"}, {"gone.txt", u"a.txt"}}, true,
                     {{u"a.txt", "old a"}, {u"b.txt", "untouched b"}, {u"b.txt", "new b"}}}),
    [](const testing::TestParamInfo<TFailureCase>& Info) { return std::string(Info.param.Title); });

}  // namespace
}  // namespace corvane::test
