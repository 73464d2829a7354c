// Interop of encrypted archives: what the peers encrypt, traditionally or with AES, reads here
// with its password byte for byte and is refused without it; what corvane-zip encrypts, 7-Zip
// reads with the password and refuses with another.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/CorvaneZip.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

const std::string Password = "open sesame 7";
const std::string EmptyName = "tree/empty.txt";

// Files only, ASCII names: every peer encrypts every file entry of it.
void MakeSecretTree(const std::string& Root) {
  WriteFile(Root + "/tree/hello.txt", "hello, world\n");
  WriteFileBytes(Root + "/tree/nested/mixed.bin", MixedData(300 * 1024, 7));
  WriteFile(Root + "/tree/nested/deep/text.txt", std::string(20000, 'z') + "\nend\n");
  WriteFile(Root + "/" + EmptyName, "");
}

std::vector<std::string> SortedLines(const std::string& Text) {
  std::vector<std::string> Sorted = Lines(Text);
  std::sort(Sorted.begin(), Sorted.end());
  return Sorted;
}

// The entries --tsv marks encrypted in its last column, sorted.
std::vector<std::string> EncryptedNames(const std::string& Listing) {
  std::vector<std::string> Names;
  for (const std::string& Line : SortedLines(Listing)) {
    if (!Line.ends_with("\t")) Names.push_back(Line.substr(0, Line.find('\t')));
  }
  return Names;
}

bool HasLineFor(const std::vector<std::string>& Lines, const std::string& Name) {
  return std::any_of(Lines.begin(), Lines.end(),
                     [&](const std::string& Line) { return Line.starts_with("corvane-zip: " + Name + ": "); });
}

// Err holds one line for each of Names, in order, saying Reason; or, where Traditional, any
// reason: a wrong password passes the check byte of traditional encryption once in 256 times,
// and the data then fails its CRC-32 or its decompression instead, or, for the empty entry that
// has nothing to check, opens.
void ExpectFailureLines(const std::string& Err, std::vector<std::string> Names, const std::string& Reason,
                        bool Traditional) {
  const std::vector<std::string> Got = SortedLines(Err);
  if (Traditional && !HasLineFor(Got, EmptyName)) std::erase(Names, EmptyName);
  ASSERT_EQ(Got.size(), Names.size()) << Err;
  for (size_t I = 0; I < Names.size(); ++I) {
    const std::string Prefix = "corvane-zip: " + Names[I] + ": ";
    if (Traditional && Got[I].starts_with(Prefix)) continue;
    EXPECT_EQ(Got[I], Prefix + Reason);
  }
}

struct TEncryptedPeer {
  const char* Title;
  const char* Command;  // run by sh in the source folder with $PW set; writes ../peer.zip
  bool Traditional = false;
};

class EncryptedPeerTest : public ::testing::TestWithParam<TEncryptedPeer> {
protected:
  TTempFolder Dir;
  std::string Source = Dir.Path("src").string();
  std::string Archive = Dir.Path("peer.zip").string();

  void SetUp() override {
    MakeSecretTree(Source);
    WriteFile(Dir.Path("right.txt").string(), Password + "\n");
    WriteFile(Dir.Path("wrong.txt").string(), "open sesame 8\n");
    const std::vector<std::string> Argv{"sh", "-c", "PW='" + Password + "'; " + GetParam().Command};
    const TProcessResult Made = RunProcess(Argv, {Source, {}});
    ASSERT_EQ(Made.ExitCode, 0) << Describe(Made);
  }
};

TEST_P(EncryptedPeerTest, ReadsWithItsPasswordOnly) {
  const TProcessResult Listed = RunTool({"list", "--tsv", Archive});
  ASSERT_EQ(Listed.ExitCode, 0) << Describe(Listed);
  const std::vector<std::string> Encrypted = EncryptedNames(Listed.Out);
  for (const char* Name : {"tree/hello.txt", "tree/nested/deep/text.txt", "tree/nested/mixed.bin"}) {
    EXPECT_NE(std::find(Encrypted.begin(), Encrypted.end(), Name), Encrypted.end()) << Listed.Out;
  }

  const TProcessResult Tested = RunTool({"test", "--password-file", Dir.Path("right.txt").string(), Archive});
  EXPECT_EQ(Tested.ExitCode, 0) << Describe(Tested);
  const TProcessResult Extracted =
      RunTool({"extract", "--password-file", Dir.Path("right.txt").string(), Archive, Dir.Path("out").string()});
  EXPECT_EQ(Extracted.ExitCode, 0) << Describe(Extracted);
  EXPECT_EQ(TreeDifference(Source, Dir.Path("out").string()), "");

  const TProcessResult Wrong = RunTool({"test", "--password-file", Dir.Path("wrong.txt").string(), Archive});
  EXPECT_EQ(Wrong.ExitCode, 1);
  ExpectFailureLines(Wrong.Err, Encrypted, "wrong password", GetParam().Traditional);
  const TProcessResult Missing = RunTool({"test", Archive});
  EXPECT_EQ(Missing.ExitCode, 1);
  ExpectFailureLines(Missing.Err, Encrypted, "password required", false);

  // Nothing of an entry that no password opens is written.
  const TProcessResult Refused = RunTool({"extract", "--password-file", Dir.Path("wrong.txt").string(), Archive,
                                          Dir.Path("refused").string()});
  EXPECT_EQ(Refused.ExitCode, 1);
  for (const std::string& Path : TreeListing(Dir.Path("refused").string())) {
    if (GetParam().Traditional && Path == EmptyName) continue;  // opened by chance, as above: empty all the same
    EXPECT_EQ(std::find(Encrypted.begin(), Encrypted.end(), Path), Encrypted.end()) << Path;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Peers, EncryptedPeerTest,
    ::testing::Values(
        TEncryptedPeer{"ZipDeflate", "zip -q -r -e -P \"$PW\" ../peer.zip tree", true},
        TEncryptedPeer{"ZipStored", "zip -q -r -0 -e -P \"$PW\" ../peer.zip tree", true},
        // Streamed, with data descriptors: the check byte comes from the time.
        TEncryptedPeer{"ZipStreamed", "zip -q -r -e -P \"$PW\" - tree | cat > ../peer.zip", true},
        TEncryptedPeer{"SevenZipZipCrypto", "7zz a -tzip -p\"$PW\" -mem=ZipCrypto -bso0 -bsp0 ../peer.zip tree",
                       true},
        TEncryptedPeer{"SevenZipAes128", "7zz a -tzip -p\"$PW\" -mem=AES128 -bso0 -bsp0 ../peer.zip tree"},
        TEncryptedPeer{"SevenZipAes192Stored",
                       "7zz a -tzip -p\"$PW\" -mem=AES192 -mx0 -bso0 -bsp0 ../peer.zip tree"},
        TEncryptedPeer{"SevenZipAes256", "7zz a -tzip -p\"$PW\" -mem=AES256 -bso0 -bsp0 ../peer.zip tree"},
        TEncryptedPeer{
            "BsdtarTraditional",
            "bsdtar --format zip --options zip:encryption=traditional --passphrase \"$PW\" -cf ../peer.zip "
            "tree",
            true}),
    [](const ::testing::TestParamInfo<TEncryptedPeer>& Info) { return std::string(Info.param.Title); });

struct TOurEncrypted {
  const char* Title;
  bool Store;
  bool ByAdd;  // the files added to an archive that holds one file already
};

class OurEncryptedTest : public ::testing::TestWithParam<TOurEncrypted> {};

TEST_P(OurEncryptedTest, SevenZipReadsItWithThePasswordOnly) {
  TTempFolder Dir;
  const std::string Source = Dir.Path("src").string();
  MakeSecretTree(Source);
  WriteFile(Dir.Path("right.txt").string(), Password + "\n");
  const std::string Archive = Dir.Path("ours.zip").string();
  std::vector<std::string> Args{"create", "--encrypt", "--password-file", Dir.Path("right.txt").string(),
                                Archive,  "tree"};
  if (GetParam().Store) Args.push_back("--store");
  if (GetParam().ByAdd) {
    WriteFile(Source + "/first.txt", "first\n");
    const TProcessResult Created =
        RunTool({"create", "--encrypt", "--password-file", Dir.Path("right.txt").string(), Archive, "first.txt"},
                {Source, {}});
    ASSERT_EQ(Created.ExitCode, 0) << Created.Err;
    Args[0] = "add";
  }
  const TProcessResult Made = RunTool(Args, {Source, {}});
  ASSERT_EQ(Made.ExitCode, 0) << Describe(Made);

  const TProcessResult Tested = RunProcess({"7zz", "t", "-p" + Password, Archive});
  EXPECT_NE(Tested.Out.find("Everything is Ok"), std::string::npos) << Describe(Tested);
  const TProcessResult Extracted =
      RunProcess({"7zz", "x", "-p" + Password, "-bso0", "-bsp0", "-o" + Dir.Path("out").string(), Archive});
  EXPECT_EQ(Extracted.ExitCode, 0) << Describe(Extracted);
  EXPECT_EQ(TreeDifference(Source, Dir.Path("out").string()), "");
  const TProcessResult Wrong = RunProcess({"7zz", "t", "-pnot it", Archive});
  EXPECT_NE(Wrong.ExitCode, 0) << Describe(Wrong);
}

INSTANTIATE_TEST_SUITE_P(
    Ours, OurEncryptedTest,
    ::testing::Values(TOurEncrypted{"CreateDeflate", false, false}, TOurEncrypted{"CreateStored", true, false},
                      TOurEncrypted{"AddDeflate", false, true}),
    [](const ::testing::TestParamInfo<TOurEncrypted>& Info) { return std::string(Info.param.Title); });

}  // namespace
}  // namespace corvane::test
