// Link entries: made where their target stays inside the target folder, refused otherwise; and
// no entry is ever written through a link, one that stood there before or one an entry made.
#include <algorithm>
#include <ostream>

#include "tests/names/NameFixtures.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

// An empty Planted means that no link stands there beforehand. In Failures, "OUT" takes the place
// of the target folder's path, which is known only when the test runs.
struct TLinkCase {
  const char* Title;
  std::vector<TRawEntry> Entries;
  // Below the scratch folder before extracting: a link at out/Planted pointing to PlantedTarget.
  std::string Planted;
  std::string PlantedTarget;
  std::vector<std::string> Failures;                       // each failing entry's message, in order
  std::vector<std::pair<std::string, std::string>> Links;  // links made below out, and their targets
  std::vector<std::string> Files;                          // files and links below out
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its title instead
// of dumping the bytes of the struct.
void PrintTo(const TLinkCase& Case, std::ostream* Out) { *Out << Case.Title; }

// Files and links below Folder, each named as it stands there: links are never resolved.
std::vector<std::string> ItemsBelow(const fs::path& Folder) {
  // The recursive iterator does not enter linked folders unless told to, so nothing is listed
  // twice and a link such as "here" to "." cannot make it loop.
  std::vector<std::string> Items;
  for (const auto& Item : fs::recursive_directory_iterator(Folder)) {
    // symlink_status looks at the item itself; a status that follows links would take a link to a
    // folder for a folder and leave it out.
    if (!fs::is_directory(Item.symlink_status()))
      Items.push_back(Item.path().lexically_relative(Folder).string());
  }
  std::sort(Items.begin(), Items.end());
  return Items;
}

class LinkEntries : public ::testing::TestWithParam<TLinkCase> {};

TEST_P(LinkEntries, StayInsideTheTargetFolder) {
  const TLinkCase& Case = GetParam();
  TTempFolder Temp;
  // Stands beside the target folder, where "../outside" leads from it, so a write that escaped
  // through a link would show up here.
  WriteFileBytes(Temp.Path("outside/keep.txt"), BytesOf("keep"));
  fs::create_directories(Temp.Path("out"));
  if (!Case.Planted.empty()) fs::create_symlink(Case.PlantedTarget, Temp.Path("out/" + Case.Planted));
  WriteFileBytes(Temp.Path("a.zip"), BuildArchive(Case.Entries));

  TZipFile Zip;
  Zip.Open(Temp("a.zip"), zmRead);
  std::vector<std::string> Failures;
  TExtractOptions Options;
  // With one thread the failures arrive in the order of the entries, as the table lists them, and
  // the callback can append without a lock.
  Options.Threads = 1;
  // With a handler set, a failing entry is reported here and extraction goes on, which is why a
  // case can expect two failures or a link made beside a refused one.
  Options.OnFailure = [&](int, const std::exception& Error) { Failures.push_back(Error.what()); };
  Zip.ExtractAll(Temp("out"), Options);

  std::vector<std::string> Expected;
  for (std::string Message : Case.Failures) {
    // Only the first "OUT" of a message is replaced; a message without one is compared as it
    // stands.
    if (const size_t At = Message.find("OUT"); At != std::string::npos)
      Message.replace(At, 3, Temp.Path("out").string());
    Expected.push_back(Message);
  }
  EXPECT_EQ(Failures, Expected);
  for (const auto& [Link, Target] : Case.Links) {
    // Stops the test here because read_symlink throws on a path that is not a link.
    ASSERT_TRUE(fs::is_symlink(Temp.Path("out/" + Link))) << Link;
    EXPECT_EQ(fs::read_symlink(Temp.Path("out/" + Link)).string(), Target);
  }
  EXPECT_EQ(ItemsBelow(Temp.Path("out")), Case.Files);
  // Nothing outside the target folder changed or appeared.
  EXPECT_EQ(ItemsBelow(Temp.Path("outside")), std::vector<std::string>{"keep.txt"});
  EXPECT_EQ(ReadFileBytes(Temp.Path("outside/keep.txt")), BytesOf("keep"));
  // The top level is listed too, so that something written beside "out" and "outside" is noticed.
  std::vector<std::string> Top;
  for (const auto& Item : fs::directory_iterator(Temp.Path())) Top.push_back(Item.path().filename().string());
  std::sort(Top.begin(), Top.end());
  EXPECT_EQ(Top, (std::vector<std::string>{"a.zip", "out", "outside"}));
}

std::string Leaves(const std::string& Name) { return "Link leads out of the target folder: " + Name; }

// A target is judged from the folder its link stands in: "../sub/t.txt" in "sub" climbs to the
// target folder and comes down again, so it is made, while "../../outside" in "a" climbs one step
// too far. In Chain, "l1" is made although "l2" is refused, and stays behind pointing to nothing.
// Where an entry has the very name of a planted link, the link is replaced; that keep.txt still
// holds its text shows the write did not go through it. Where the link is a folder on the entry's
// path, the entry fails.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkEntries,
    ::testing::Values(
        TLinkCase{"Inside",
                  {UnixEntry("sub/t.txt", "t", 0100644), LinkEntry("sub/same", "t.txt"),
                   LinkEntry("sub/back", "../sub/t.txt"), LinkEntry("top", "sub/t.txt"), LinkEntry("here", ".")},
                  "",
                  "",
                  {},
                  {{"sub/same", "t.txt"}, {"sub/back", "../sub/t.txt"}, {"top", "sub/t.txt"}, {"here", "."}},
                  {"here", "sub/back", "sub/same", "sub/t.txt", "top"}},
        TLinkCase{"Absolute", {LinkEntry("abs", "/etc/passwd")}, "", "", {Leaves("abs")}, {}, {}},
        TLinkCase{"Relative", {LinkEntry("up", "../outside/keep.txt")}, "", "", {Leaves("up")}, {}, {}},
        TLinkCase{"RelativeFromAFolder", {LinkEntry("a/up", "../../outside")}, "", "", {Leaves("a/up")}, {}, {}},
        TLinkCase{"ClimbingAfterAName", {LinkEntry("l", "sub/../../outside")}, "", "", {Leaves("l")}, {}, {}},
        // "a/b" is a link to "..", which stays inside; through it, "a/b/../x" would not.
        TLinkCase{"ClimbingThroughALink",
                  {LinkEntry("a/b", ".."), LinkEntry("c", "a/b/../outside")},
                  "",
                  "",
                  {Leaves("c")},
                  {{"a/b", ".."}},
                  {"a/b"}},
        TLinkCase{"EmptyTarget", {LinkEntry("e", "")}, "", "", {Leaves("e")}, {}, {}},
        TLinkCase{"Chain",
                  {LinkEntry("l1", "l2"), LinkEntry("l2", "../outside")},
                  "",
                  "",
                  {Leaves("l2")},
                  {{"l1", "l2"}},
                  {"l1"}},
        TLinkCase{"EntryBelowALinkItMade",
                  {UnixEntry("sub/", "", 040755), LinkEntry("l", "sub"), UnixEntry("l/x.txt", "evil", 0100644)},
                  "",
                  "",
                  {"Cannot write below \"OUT/l\". It is a symbolic link, which is never followed"},
                  {{"l", "sub"}},
                  {"l"}},
        TLinkCase{"EntryBelowAPlantedLink",
                  {UnixEntry("planted/x.txt", "evil", 0100644), UnixEntry("planted/deep/y.txt", "evil", 0100644)},
                  "planted",
                  "../outside",
                  {"Cannot write below \"OUT/planted\". It is a symbolic link, which is never followed",
                   "Cannot write below \"OUT/planted\". It is a symbolic link, which is never followed"},
                  {{"planted", "../outside"}},
                  {"planted"}},
        TLinkCase{"LinkReplacesAPlantedLink",
                  {LinkEntry("planted", "inside.txt"), UnixEntry("inside.txt", "fine", 0100644)},
                  "planted",
                  "../outside/keep.txt",
                  {},
                  {{"planted", "inside.txt"}},
                  {"inside.txt", "planted"}},
        TLinkCase{"FileReplacesAPlantedLink",
                  {UnixEntry("planted", "fine", 0100644)},
                  "planted",
                  "../outside/keep.txt",
                  {},
                  {},
                  {"planted"}}),
    [](const auto& Info) { return std::string(Info.param.Title); });

}  // namespace
}  // namespace corvane::test
