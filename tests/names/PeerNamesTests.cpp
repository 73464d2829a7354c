// Names, times, modes and links both ways between corvane-zip and the peer tools. A peer that is
// not installed skips its cases.
#include "archive/EntryInfo.hpp"
#include "platform/Paths.hpp"
#include "tests/names/NameFixtures.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

// The UTF-8 bytes of "café-ñ-日本.txt". It must stay free of spaces, since RunToolIn splits at them
// and the shell commands do not quote it.
constexpr const char* NonAscii = "caf\xC3\xA9-\xC3\xB1-\xE6\x97\xA5\xE6\x9C\xAC.txt";
// Split in two because a hex escape takes every hex digit that follows: in one literal the "a"
// would be read as part of "\xAD".
constexpr const char* Folder =
    "vac\xC3\xAD"
    "a";
// The seconds are even, so the two-second steps of MS-DOS times lose nothing and exact comparisons
// hold.
constexpr int64_t Seconds = 1600000000;  // 2020-09-13 12:26:40 UTC

// src/ holds NonAscii, Folder/inner.txt, run.sh (0755) and link -> run.sh, all at Seconds.
void MakeSources(const TTempFolder& Temp) {
  // The times are set last, as writing and linking would move them again; touch -h sets the time
  // of the link itself rather than that of run.sh.
  const std::string Script =
      "mkdir -p src/" + std::string(Folder) + " && printf x > src/" + NonAscii + " && printf y > src/" + Folder +
      "/inner.txt && printf '#!/bin/sh\\n' > src/run.sh && chmod 755 src/run.sh" +
      " && ln -s run.sh src/link && find src -exec touch -h -d @" + std::to_string(Seconds) + " {} +";
  const TProcessResult Made = RunShellIn(Temp.Path(), Script);
  ASSERT_EQ(Made.ExitCode, 0) << Describe(Made);
}

void RunIn(const TTempFolder& Temp, const std::string& Command) {
  // An ASSERT in a helper leaves only the helper: the calling test records the failure but runs
  // on.
  const TProcessResult Run = RunShellIn(Temp.Path(), Command);
  ASSERT_EQ(Run.ExitCode, 0) << Describe(Run);
}

void ExtractHere(const TTempFolder& Temp, const std::string& Archive) {
  const TProcessResult Extract = RunToolIn(Temp.Path(), "extract " + Archive + " out");
  ASSERT_EQ(Extract.ExitCode, 0) << (Extract.Out + Extract.Err);
}

// What the sources come back as, below Out.
void ExpectSources(const fs::path& Out, bool WithLink) {
  EXPECT_EQ(ReadFileBytes(Out / NonAscii), BytesOf("x"));
  EXPECT_EQ(ReadFileBytes(Out / Folder / "inner.txt"), BytesOf("y"));
  EXPECT_EQ(PermissionsOf(Out / "run.sh"), 0755u);
  EXPECT_EQ(SecondsOf(Out / "run.sh"), Seconds);
  EXPECT_EQ(SecondsOf(Out / NonAscii), Seconds);
  // Only callers whose tool is expected to bring the link back as a link ask for this check.
  if (WithLink) {
    ASSERT_TRUE(fs::is_symlink(Out / "link"));
    EXPECT_EQ(fs::read_symlink(Out / "link").string(), "run.sh");
  }
}

// Made by a peer in src/ with its links stored: zip -y, bsdtar.
class PeerArchives : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

// The peer runs inside src/ and writes the archive one level up, so the archive does not become
// part of what is being packed.
TEST_P(PeerArchives, ExtractAsUnzipExtractsThem) {
  const auto& [Tool, Command] = GetParam();
  if (!HasTool(Tool)) GTEST_SKIP() << Tool << " is not installed";
  TTempFolder Temp;
  MakeSources(Temp);
  RunIn(Temp, std::string("cd src && ") + Command);
  ExtractHere(Temp, "peer.zip");
  ExpectSources(Temp.Path("out"), true);
}

INSTANTIATE_TEST_SUITE_P(Peers, PeerArchives,
                         ::testing::Values(std::make_pair("zip", "zip -q -r -y ../peer.zip ."),
                                           std::make_pair("bsdtar", "bsdtar --format zip -cf ../peer.zip .")),
                         [](const auto& Info) { return std::string(Info.param.first); });

TEST(PeerNames, PythonModesLoseTheirSetIdBits) {
  if (!HasTool("python3")) GTEST_SKIP() << "python3 is not installed";
  TTempFolder Temp;
  // The script stands in double quotes for the shell, so the Python code may use single quotes
  // only. A create_system of 3 marks the entries as made on Unix, which is what makes their modes
  // count; the date is a local time without a zone, hence FileTimeOfLocal below.
  RunIn(
      Temp,
      "python3 -c \"import zipfile\n"
      "with zipfile.ZipFile('p.zip', 'w') as z:\n"
      "  for name, mode in (('suid', 0o104755), ('plain', 0o100640), ('sticky', 0o101777)):\n"
      "    i = zipfile.ZipInfo(name, (2021, 2, 3, 4, 5, 6)); i.create_system = 3; i.external_attr = mode << 16\n"
      "    z.writestr(i, name)\"");
  ExtractHere(Temp, "p.zip");
  EXPECT_EQ(PermissionsOf(Temp.Path("out/suid")), 0755u);
  EXPECT_EQ(PermissionsOf(Temp.Path("out/plain")), 0640u);
  EXPECT_EQ(PermissionsOf(Temp.Path("out/sticky")), 0777u);
  EXPECT_EQ(SecondsOf(Temp.Path("out/plain")), FileTimeOfLocal({2021, 2, 3, 4, 5, 6}).Seconds);
}

TEST(PeerNames, SevenZipNtfsTimesAreRead) {
  if (!HasTool("7zz")) GTEST_SKIP() << "7zz is not installed";
  TTempFolder Temp;
  MakeSources(Temp);
  // The switch -mtc=on asks 7zz to store NTFS times, so the time must come out to the second and
  // without a fraction in ModifiedTimeOf.
  RunIn(Temp, "cd src && 7zz a -tzip -mtc=on ../s.zip run.sh " + std::string(NonAscii) + " >/dev/null");
  TZipFile Zip;
  Zip.Open(Temp("s.zip"), zmRead);
  const TZipHeader Entry = Zip.GetFileInfo(Zip.IndexOf(u"run.sh"));
  EXPECT_EQ(ModifiedTimeOf(Entry), (TFileTime{Seconds, 0}));
  // Looks the name up as UTF-16 text, which shows that the bytes of NonAscii were decoded as
  // UTF-8; an index below 0 is no entry.
  EXPECT_GE(Zip.IndexOf(u"café-ñ-日本.txt"), 0);
  Zip.Close();
  ExtractHere(Temp, "s.zip");
  EXPECT_EQ(SecondsOf(Temp.Path("out/run.sh")), Seconds);
  EXPECT_EQ(ReadFileBytes(Temp.Path(std::string("out/") + NonAscii)), BytesOf("x"));
}

// Our archive, made with links stored, read back by each peer.
class OurArchives : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

// The sources are named one by one, and Folder/inner.txt gets in only because its folder is packed
// with its contents. The peer then unpacks into an "out" of its own making, and ExpectSources
// checks it just as it checks our extraction.
TEST_P(OurArchives, ComeOutOfThePeerAsTheyWent) {
  const auto& [Tool, Command] = GetParam();
  if (!HasTool(Tool)) GTEST_SKIP() << Tool << " is not installed";
  TTempFolder Temp;
  MakeSources(Temp);
  const TProcessResult Create =
      RunToolIn(Temp.Path() / "src",
                "create --symlinks ../ours.zip " + std::string(NonAscii) + " " + Folder + " run.sh link");
  ASSERT_EQ(Create.ExitCode, 0) << (Create.Out + Create.Err);
  RunIn(Temp, std::string("mkdir out && cd out && ") + Command);
  // The link is not checked after 7zz. Tool is a char pointer, so it is made a string first;
  // comparing it directly would compare addresses.
  ExpectSources(Temp.Path("out"), std::string(Tool) != "7zz");
}

INSTANTIATE_TEST_SUITE_P(Peers, OurArchives,
                         ::testing::Values(std::make_pair("unzip", "unzip -q ../ours.zip"),
                                           std::make_pair("bsdtar", "bsdtar -xpf ../ours.zip"),
                                           std::make_pair("7zz", "7zz x ../ours.zip >/dev/null")),
                         [](const auto& Info) { return std::string(Info.param.first); });

// Python prints the header fields as it reads them, so this checks what is stored rather than what
// an extraction makes of it.
TEST(PeerNames, PythonReadsOurNamesModesAndTimes) {
  if (!HasTool("python3")) GTEST_SKIP() << "python3 is not installed";
  TTempFolder Temp;
  MakeSources(Temp);
  ASSERT_EQ(RunToolIn(Temp.Path() / "src", "create --symlinks ../ours.zip run.sh link " + std::string(NonAscii))
                .ExitCode,
            0);
  const TProcessResult Python =
      RunShellIn(Temp.Path(),
                 "python3 -c \"import zipfile, time\n"
                 "for i in zipfile.ZipFile('ours.zip').infolist():\n"
                 "  print(i.filename, oct(i.external_attr >> 16), i.create_system, i.date_time == "
                 "time.localtime(" +
                     std::to_string(Seconds) + ")[:6])\"");
  ASSERT_EQ(Python.ExitCode, 0) << Describe(Python);
  const std::string& Output = Python.Out;
  // The lines follow the order of the arguments to create. The upper mode digits are the file
  // type, 0o100000 for a file and 0o120000 for a link, and 3 is the Unix host. The 0o644 of the
  // last file is what the shell gives a new file under a umask of 022.
  EXPECT_EQ(Output,
            "run.sh 0o100755 3 True\nlink 0o120777 3 True\n" + std::string(NonAscii) + " 0o100644 3 True\n");
}

}  // namespace
}  // namespace corvane::test
