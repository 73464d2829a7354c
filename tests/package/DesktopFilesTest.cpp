// The installed desktop entry and metainfo, checked by the tools desktops and software centres
// check them with, and agreeing with each other.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "tests/package/InstalledTree.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

class DesktopFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!CORVANE_WINDOW) GTEST_SKIP() << "built without the window";
  }
  std::string DesktopFile() const {
    return (InstalledPrefix() / "share/applications" / DesktopFileName()).string();
  }
  std::string Metainfo() const { return (InstalledPrefix() / "share/metainfo" / MetainfoFileName()).string(); }
};

const std::set<std::string> ZipTypes = {"application/zip", "application/x-zip", "application/x-zip-compressed"};

// The value of Key= in the desktop entry, empty when it has none.
std::string DesktopValue(const std::string& Entry, const std::string& Key) {
  for (const std::string& Line : Lines(Entry)) {
    if (Line.starts_with(Key + "=")) return Line.substr(Key.size() + 1);
  }
  return "";
}

std::set<std::string> Split(const std::string& List, char Separator) {
  std::set<std::string> Items;
  std::istringstream In(List);
  for (std::string Item; std::getline(In, Item, Separator);) {
    if (!Item.empty()) Items.insert(Item);
  }
  return Items;
}

// The text of every <Tag>...</Tag> in Xml.
std::set<std::string> XmlTexts(const std::string& Xml, const std::string& Tag) {
  std::set<std::string> Texts;
  const std::string Open = "<" + Tag + ">", Close = "</" + Tag + ">";
  for (size_t At = Xml.find(Open); At != std::string::npos; At = Xml.find(Open, At)) {
    At += Open.size();
    Texts.insert(Xml.substr(At, Xml.find(Close, At) - At));
  }
  return Texts;
}

TEST_F(DesktopFilesTest, DesktopEntryPassesDesktopFileValidate) {
  const TProcessResult Result = RunProcess({"desktop-file-validate", DesktopFile()});
  EXPECT_EQ(Result.ExitCode, 0) << Describe(Result);
  EXPECT_EQ(Result.Out + Result.Err, "") << Describe(Result);
}

// The metainfo checked in the tree it lands in, which finds its desktop entry there too; pedantic
// notes aside (the id's capital letters are the desktop entry's name), nothing to say.
TEST_F(DesktopFilesTest, InstalledTreePassesAppstreamValidateTree) {
  const TProcessResult Result = RunProcess({"appstreamcli", "validate-tree", "--no-net", "--pedantic",
                                            InstalledPrefix().parent_path().string()});
  EXPECT_EQ(Result.ExitCode, 0) << Describe(Result);
  for (const std::string& Line : Lines(Result.Out + Result.Err)) {
    EXPECT_FALSE(Line.starts_with("E:") || Line.starts_with("W:") || Line.starts_with("I:")) << Describe(Result);
  }
}

TEST_F(DesktopFilesTest, EntryOpensOneArchiveOfEveryZipTypeWithItsIcon) {
  const std::string Entry = ReadFile(DesktopFile());
  EXPECT_EQ(DesktopValue(Entry, "Exec"), "corvane %f");
  EXPECT_EQ(DesktopValue(Entry, "Icon"), CORVANE_APP_ID);
  EXPECT_EQ(Split(DesktopValue(Entry, "MimeType"), ';'), ZipTypes);
  EXPECT_NE(DesktopValue(Entry, "Comment[es]"), "");
}

// What a file manager reads to offer the window for an archive: the cache that
// update-desktop-database makes of the entries in a folder.
TEST_F(DesktopFilesTest, FileManagersFindTheEntryForEveryZipType) {
  const TTempFolder Applications;
  std::filesystem::copy_file(DesktopFile(), Applications.Path(DesktopFileName()));
  const TProcessResult Result = RunProcess({"update-desktop-database", Applications.Path().string()});
  ASSERT_EQ(Result.ExitCode, 0) << Describe(Result);
  std::set<std::string> Handled;
  for (const std::string& Line : Lines(ReadFile(Applications.Path("mimeinfo.cache")))) {
    const size_t Equals = Line.find('=');
    if (Equals != std::string::npos && Split(Line.substr(Equals + 1), ';').contains(DesktopFileName())) {
      Handled.insert(Line.substr(0, Equals));
    }
  }
  EXPECT_EQ(Handled, ZipTypes);
}

TEST_F(DesktopFilesTest, MetainfoLaunchesTheEntryAndProvidesWhatItInstalls) {
  const std::string Xml = ReadFile(Metainfo());
  EXPECT_EQ(XmlTexts(Xml, "id"), std::set<std::string>{CORVANE_APP_ID});
  EXPECT_NE(Xml.find("<launchable type=\"desktop-id\">" + DesktopFileName() + "</launchable>"),
            std::string::npos);
  EXPECT_EQ(XmlTexts(Xml, "mediatype"), ZipTypes);
  EXPECT_EQ(XmlTexts(Xml, "binary"), (std::set<std::string>{"corvane", "corvane-zip"}));
  EXPECT_NE(Xml.find("<release version=\"" CORVANE_VERSION "\""), std::string::npos);
}

}  // namespace
}  // namespace corvane::test
