// Encrypted entries: AES-256 written and read back, the password remembered, asked for and
// refused, and data altered behind the authentication code.
#include <algorithm>
#include <mutex>
#include <optional>

#include <gtest/gtest.h>

#include "archive/ZipFile.hpp"
#include "tests/support/ArchiveBuilder.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/EngineArchive.hpp"
#include "tests/support/ExpectError.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

const TPassword Right("correct horse");
const TPassword Wrong("battery staple");

// Entries added under Right with AES-256, in memory.
TBytes EncryptedArchive(const std::vector<std::pair<std::u16string, TBytes>>& Entries,
                        TZipCompression Method = 8) {
  // The password and the encryption switch are set before the first Add because they apply to
  // entries as they are added. The bytes are taken after Close, when the archive is complete.
  TMemoryStream Stream;
  TZipFile Zip;
  Zip.Open(Stream, zmWrite);
  Zip.SetPassword(Right);
  Zip.SetEncryption(true);
  for (const auto& [Name, Data] : Entries) Zip.Add(Data, Name, Method);
  Zip.Close();
  return Stream.Bytes();
}

// Where an entry's stored bytes begin.
size_t DataStartOf(const TBytes& Archive, const TZipHeader& Entry) {
  // The fixed part of a local header is 30 bytes, with the lengths of the name and the extra field
  // at 26 and 28. A 5-byte name and an 11-byte extra field put the data 46 bytes past the header's
  // start. The lengths are read from the local header because the central one may carry a
  // different extra field.
  return Entry.LocalHeaderOffset + 30 + U16At(Archive, Entry.LocalHeaderOffset + 26) +
         U16At(Archive, Entry.LocalHeaderOffset + 28);
}

struct TRoundTrip {
  const char* Title;
  TZipCompression Method;
  size_t Size;
};

class AesRoundTrip : public ::testing::TestWithParam<TRoundTrip> {};

TEST_P(AesRoundTrip, WritesAnAe2EntryThatReadsBackWithThePassword) {
  const TBytes Plain = MixedData(GetParam().Size, 5);
  TOpenArchive Archive(EncryptedArchive({{u"a.bin", Plain}}, GetParam().Method));
  const TZipHeader Entry = Archive.Zip.GetFileInfo(0);
  EXPECT_EQ(Entry.Flag & 1, 1);
  // 99 only marks the entry as AES; the method that really packed the data stands in the extra
  // field, which is where DataCompressionOf gets it below.
  EXPECT_EQ(Entry.CompressionMethod, 99);
  EXPECT_EQ(Entry.RequiredVersion, 51);
  EXPECT_EQ(Entry.CRC32, 0u) << "AE-2 leaves the CRC-32 out";
  // Vendor version 2, "AE", strength 3 (256 bits), the real method.
  EXPECT_EQ(Entry.ExtraField, (TBytes{0x01, 0x99, 7, 0, 2, 0, 'A', 'E', 3, GetParam().Method, 0}));
  EXPECT_EQ(EncryptionOf(Entry), zeAes256);
  EXPECT_EQ(DataCompressionOf(Entry), GetParam().Method);
  // Set only now: everything checked above comes from the headers and needs no password.
  Archive.Zip.SetPassword(Right);
  EXPECT_EQ(Archive.ReadBytes(0), Plain);
  EXPECT_NO_THROW(Archive.Zip.Test(0));
}

// 0 and 13 bytes do not fill a single 16-byte AES block, while 300000 and 5 << 20 (5242880) span
// many, so both the short tail and the long run are covered for each method.
INSTANTIATE_TEST_SUITE_P(
    Sizes, AesRoundTrip,
    ::testing::Values(TRoundTrip{"EmptyStored", 0, 0}, TRoundTrip{"SmallStored", 0, 13},
                      TRoundTrip{"LargeStored", 0, 300000}, TRoundTrip{"SmallDeflated", 8, 13},
                      TRoundTrip{"LargeDeflated", 8, 5 << 20}),
    [](const ::testing::TestParamInfo<TRoundTrip>& Info) { return std::string(Info.param.Title); });

TEST(AesWrite, EachEntryHasAFreshSaltAndFoldersStayPlain) {
  // Same data, password and method for both entries, so only the salt can make their stored bytes
  // differ.
  const TBytes Same = BytesOf("the same bytes");
  const TBytes Bytes = EncryptedArchive({{u"one", Same}, {u"two", Same}, {u"dir/", {}}});
  TOpenArchive Archive(Bytes);
  const size_t First = DataStartOf(Bytes, Archive.Zip.GetFileInfo(0));
  const size_t Second = DataStartOf(Bytes, Archive.Zip.GetFileInfo(1));
  // With AES-256 the stored data opens with a 16-byte salt, so these are the two salts.
  EXPECT_NE(TBytes(Bytes.begin() + First, Bytes.begin() + First + 16),
            TBytes(Bytes.begin() + Second, Bytes.begin() + Second + 16));
  EXPECT_EQ(EncryptionOf(Archive.Zip.GetFileInfo(2)), zeNone);
}

TEST(AesWrite, WithoutAPasswordIsRefused) {
  TMemoryStream Stream;
  TZipFile Zip;
  Zip.Open(Stream, zmWrite);
  Zip.SetEncryption(true);
  ExpectError<EZipException>([&] { Zip.Add(BytesOf("x"), u"a.txt", 8); }, "Password required for encryption");
  // The refusal comes before the entry is recorded, so the failed Add leaves nothing in the list.
  EXPECT_EQ(Zip.FileCount(), 0);
}

struct TRefusal {
  const char* Title;
  // Nothing here means SetPassword is not called at all. That differs from an empty TPassword,
  // which counts as a password given and is refused as a wrong one.
  std::optional<TPassword> Given;
  std::string ReadMessage;
  std::string TestMessage;
};

class PasswordRefusal : public ::testing::TestWithParam<TRefusal> {};

TEST_P(PasswordRefusal, NamesTheEntryAndNeverThePassword) {
  TOpenArchive Archive(EncryptedArchive({{u"secret.txt", BytesOf("hidden")}}));
  if (GetParam().Given) Archive.Zip.SetPassword(*GetParam().Given);
  ExpectError<EZipPasswordError>([&] { Archive.ReadBytes(0); }, GetParam().ReadMessage);
  // Runs on the archive whose read has just failed, so a refusal must leave it usable. The test's
  // message leaves out the entry name that the read's message carries.
  ExpectError<EZipPasswordError>([&] { Archive.Zip.Test(0); }, GetParam().TestMessage);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordRefusal,
    ::testing::Values(TRefusal{"None", std::nullopt, "Password required for entry secret.txt",
                               "password required"},
                      TRefusal{"Wrong", Wrong, "Wrong password for entry secret.txt", "wrong password"},
                      TRefusal{"Empty", TPassword(), "Wrong password for entry secret.txt", "wrong password"}),
    [](const ::testing::TestParamInfo<TRefusal>& Info) { return std::string(Info.param.Title); });

// Answers from a list, recording each request.
struct TAsker {
  // Needs at least one element, since Event always picks one of them.
  std::vector<std::optional<TPassword>> Answers;
  // Gets one element for each request, so its size is also the number of times the password was
  // asked for.
  std::vector<bool> WrongBefore;
  // Guards WrongBefore, because requests may come from the worker threads of a TestAll.
  std::mutex Lock;

  // The returned function holds a pointer to this object, which has to outlive its use by the
  // archive.
  TPasswordEvent Event() {
    return [this](const TPasswordRequest& Request) -> std::optional<TPassword> {
      const std::lock_guard Guard(Lock);
      WrongBefore.push_back(Request.WrongBefore);
      // The last answer repeats once the list is used up. With the single answer Wrong, the third
      // request gives min(3, 1) - 1 = 0, so Wrong again; with two answers, the second request
      // gives index 1. The request is recorded first, so the size is at least 1 and the
      // subtraction cannot wrap.
      const size_t At = std::min(WrongBefore.size(), Answers.size()) - 1;
      return Answers[At];
    };
  }
};

TEST(PasswordQuestion, AskedAgainAfterAWrongAnswerThreeTimesAtMost) {
  TOpenArchive Archive(EncryptedArchive({{u"a.txt", BytesOf("a")}}));
  TAsker Asker{{Wrong}, {}, {}};
  Archive.Zip.SetOnPassword(Asker.Event());
  ExpectError<EZipPasswordError>([&] { Archive.ReadBytes(0); }, "Wrong password for entry a.txt");
  // The first request follows no attempt, the next two each follow a refused answer, and after the
  // third wrong one the read fails instead of asking again.
  EXPECT_EQ(Asker.WrongBefore, (std::vector<bool>{false, true, true}));
}

TEST(PasswordQuestion, TheRightAnswerIsRememberedForEveryEntryOnEveryThread) {
  std::vector<std::pair<std::u16string, TBytes>> Entries;
  for (int I = 0; I < 300; ++I) Entries.emplace_back(u"f" + Utf8ToUtf16(std::to_string(I)), MixedData(100, I));
  TOpenArchive Archive(EncryptedArchive(Entries, 0));
  TAsker Asker{{Wrong, Right}, {}, {}};
  Archive.Zip.SetOnPassword(Asker.Event());
  TExtractOptions Options;
  Options.Threads = 4;
  Archive.Zip.TestAll(Options);
  // Two requests in all for 300 entries on four threads: once Right has been accepted, the other
  // entries and threads use it without a question of their own.
  EXPECT_EQ(Asker.WrongBefore, (std::vector<bool>{false, true}));
}

TEST(PasswordQuestion, NoAnswerIsNotAskedAgain) {
  TOpenArchive Archive(EncryptedArchive({{u"a.txt", BytesOf("a")}, {u"b.txt", BytesOf("b")}}));
  TAsker Asker{{std::nullopt}, {}, {}};
  Archive.Zip.SetOnPassword(Asker.Event());
  ExpectError<EZipPasswordError>([&] { Archive.ReadBytes(0); }, "Password required for entry a.txt");
  ExpectError<EZipPasswordError>([&] { Archive.ReadBytes(1); }, "Password required for entry b.txt");
  // The second read fails under its own entry's name, yet without a new request: having no answer
  // is remembered for the whole archive.
  EXPECT_EQ(Asker.WrongBefore.size(), 1u);
}

TEST(PasswordQuestion, CloseForgetsThePassword) {
  TMemoryStream Stream(EncryptedArchive({{u"a.txt", BytesOf("a")}}));
  TZipFile Zip;
  Zip.Open(Stream, zmRead);
  Zip.SetPassword(Right);
  TBytes Data;
  // Shows that the password works, so the refusal after reopening can only come from Close having
  // dropped it.
  Zip.Read(0, Data);
  Zip.Close();
  // The first session has moved the stream, so it is rewound before being opened again.
  Stream.SetPosition(0);
  Zip.Open(Stream, zmRead);
  ExpectError<EZipPasswordError>([&] { Zip.Read(0, Data); }, "Password required for entry a.txt");
}

class AlteredAes : public ::testing::TestWithParam<TZipCompression> {};

// One byte of ciphertext changed, near its end, where deflate may not notice.
TEST_P(AlteredAes, IsRefusedByItsCodeAndNothingIsWritten) {
  TBytes Bytes = EncryptedArchive({{u"a.txt", MixedData(5000, 3)}}, GetParam());
  // Copied out of an archive that is opened only to learn the entry's place and size, and is gone
  // before the bytes are changed.
  TZipHeader Entry;
  {
    TOpenArchive Archive(Bytes);
    Entry = Archive.Zip.GetFileInfo(0);
  }
  // The last 10 stored bytes are the authentication code, so 11 from the end is the last byte of
  // ciphertext. Stored, the 5000 bytes take 16 + 2 + 5000 + 10 = 5028, and offset 5017 is the end
  // of the ciphertext that began at 18.
  Bytes[DataStartOf(Bytes, Entry) + Entry.CompressedSize - 11] ^= 0x01;
  TOpenArchive Archive(Bytes);
  Archive.Zip.SetPassword(Right);
  // The exact message is checked for stored data only; with deflate the changed byte may upset the
  // decompressor first, which gives another error. Both methods have to fail in Extract and leave
  // no file.
  if (GetParam() == 0) {
    ExpectError<EZipException>([&] { Archive.ReadBytes(0); }, "Authentication code mismatch in entry a.txt");
    ExpectError<EZipException>([&] { Archive.Zip.Test(0); }, "authentication code mismatch");
  }
  TTempFolder Folder;
  EXPECT_ANY_THROW(Archive.Zip.Extract(0, Folder()));
  EXPECT_EQ(FilesBelow(Folder.Path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Methods, AlteredAes, ::testing::Values(0, 8));

TEST(AlteredAes, TheCodeItselfAlteredIsRefused) {
  TBytes Bytes = EncryptedArchive({{u"a.txt", BytesOf("plain enough")}}, 0);
  // Skips the 16-byte salt, the 2-byte verifier and the 12 bytes of "plain enough", landing on the
  // first byte of the code. The data still decrypts correctly, so only the comparison of the code
  // can refuse it.
  Bytes[DataStartOf(Bytes, TOpenArchive(Bytes).Zip.GetFileInfo(0)) + 16 + 2 + 12] ^= 0x80;
  TOpenArchive Archive(Bytes);
  Archive.Zip.SetPassword(Right);
  ExpectError<EZipException>([&] { Archive.ReadBytes(0); }, "Authentication code mismatch in entry a.txt");
}

// An AES entry made unreadable in one way: how, and what reading it says.
struct THostileAes {
  const char* Title;
  // A plain function pointer, so the lambdas in the table cannot capture; each one changes the
  // archive in place.
  void (*Damage)(TBytes& Archive);
  std::string Message;
};

// Gives the first central header, which is the entry's own in these archives of one entry. Without
// a match the result is Archive.size(), which is no valid index.
size_t CentralRecordOf(const TBytes& Archive) {
  const TBytes Signature{'P', 'K', 1, 2};
  return static_cast<size_t>(std::search(Archive.begin(), Archive.end(), Signature.begin(), Signature.end()) -
                             Archive.begin());
}

// In the local and the central extra field alike.
void SetStrength(TBytes& Archive, uint8_t Strength) {
  const TBytes Field{0x01, 0x99, 7, 0, 2, 0, 'A', 'E'};
  for (auto At = Archive.begin();
       (At = std::search(At, Archive.end(), Field.begin(), Field.end())) != Archive.end();) {
    // Stepping over the match lands on the strength byte and also lets the next search start
    // behind it, so each copy is found once and the loop ends.
    At += static_cast<std::ptrdiff_t>(Field.size());
    *At = Strength;
  }
}

class HostileAes : public ::testing::TestWithParam<THostileAes> {};

TEST_P(HostileAes, IsRefusedBeforeAnythingIsRead) {
  TBytes Bytes = EncryptedArchive({{u"a.txt", BytesOf("some data")}}, 0);
  GetParam().Damage(Bytes);
  TOpenArchive Archive(Bytes);
  // The password is right, so each refusal has to come from the damage.
  Archive.Zip.SetPassword(Right);
  ExpectError<EZipException>([&] { Archive.ReadBytes(0); }, GetParam().Message);
}

// Offset 20 of a central header is the low byte of the compressed size. "some data" takes 16 + 2 +
// 9 + 10 = 37 bytes; the header now claims 20, fewer than the 28 that salt, verifier and code
// need. Strength 4 lies past the defined 1 to 3. Offset 8 is the low byte of the flags, where 0x40
// is the bit for strong encryption.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileAes,
    ::testing::Values(THostileAes{"ShorterThanSaltVerifierAndCode",
                                  [](TBytes& Archive) { Archive[CentralRecordOf(Archive) + 20] = 20; },
                                  "Encrypted data cut short in entry a.txt"},
                      THostileAes{"UnknownStrength", [](TBytes& Archive) { SetStrength(Archive, 4); },
                                  "Unsupported encryption in entry a.txt"},
                      THostileAes{"StrongEncryptionFlag",
                                  [](TBytes& Archive) { Archive[CentralRecordOf(Archive) + 8] |= 0x40; },
                                  "Unsupported encryption in entry a.txt"}),
    [](const ::testing::TestParamInfo<THostileAes>& Info) { return std::string(Info.param.Title); });

TEST(Password, IsEmptiedWhenMovedFrom) {
  TPassword From("abc");
  // A moved-from std::string is only promised to be in some valid state; TPassword is held to
  // more, that the source ends up empty.
  const TPassword To(std::move(From));
  EXPECT_EQ(To.Text(), "abc");
  EXPECT_TRUE(From.Empty());  // NOLINT: the point of the test
  std::string Typed = "typed";
  // Taking empties the caller's string too, so the typed text does not stay in it.
  EXPECT_EQ(TPassword::Taking(Typed).Text(), "typed");
  EXPECT_TRUE(Typed.empty());
}

}  // namespace
}  // namespace corvane::test
