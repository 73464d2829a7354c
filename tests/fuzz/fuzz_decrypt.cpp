// Arbitrary bytes as an encrypted entry's stored bytes, through the decryption layer with a fixed
// password: traditional, or AES of each strength and vendor version, chosen by the first byte.
// The password check is made to pass (the check byte or verifier is written in), so the fuzzer
// reaches the data. Read in sizes taken in turn, with bytes handed back and read again, which
// must give the same bytes; then the end is checked. Nothing may crash, leak or read out of
// bounds.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "archive/crypto/AesCrypto.hpp"
#include "archive/io/BoundedStream.hpp"
#include "archive/crypto/EntryDecryption.hpp"
#include "archive/crypto/PasswordKeeper.hpp"
#include "archive/crypto/TraditionalCrypto.hpp"
#include "archive/ZipFile.hpp"

namespace corvane {
namespace {

const TPassword FixedPassword("fuzz");
constexpr std::array<int32_t, 5> ReadSizes = {1, 7, 4096, 100, 65536};

// The 12-byte header's last byte made to decrypt to the check byte.
void OpenTraditionalHeader(TBytes& Data, uint8_t Check) {
  TTraditionalHeader Header{};
  std::copy_n(Data.begin(), TraditionalHeaderSize, Header.begin());
  TTraditionalKeys Probe(FixedPassword);
  Probe.Decrypt(Header.data(), TraditionalHeaderSize - 1);
  uint8_t Last = 0;
  Probe.Decrypt(&Last, 1);  // the key byte: 0 decrypts to it
  Data[TraditionalHeaderSize - 1] = static_cast<uint8_t>(Last ^ Check);
}

void OpenAesHeader(TBytes& Data, uint8_t Strength) {
  const TAesKeys Keys(FixedPassword, Data.data(), Strength);
  const TAesVerifier Verifier = Keys.Verifier();
  std::copy(Verifier.begin(), Verifier.end(), Data.begin() + AesSaltSize(Strength));
}

void Run(const uint8_t* Input, size_t Size) {
  if (Size < 1) return;
  const uint8_t Kind = Input[0] % 7;  // 0: traditional; then AE-1 and AE-2 of each strength
  TBytes Data(Input + 1, Input + Size);
  TZipHeader Central;
  Central.Flag = FlagEncrypted;
  Central.CRC32 = 0xA5000000;
  Central.CompressedSize = static_cast<uint32_t>(Data.size());
  if (Kind == 0) {
    if (Data.size() >= TraditionalHeaderSize) OpenTraditionalHeader(Data, 0xA5);
  } else {
    const auto Strength = static_cast<uint8_t>(AesStrength128 + (Kind - 1) / 2);
    Central.CompressionMethod = MethodAes;
    Central.ExtraField = PackAesField({static_cast<uint16_t>(Kind % 2 == 1 ? AesVendorAE1 : AesVendorAE2),
                                       Strength, MethodStored});
    Central.ExtraFieldLength = static_cast<uint16_t>(Central.ExtraField.size());
    if (Data.size() >= static_cast<size_t>(AesSaltSize(Strength) + AesVerifierSize))
      OpenAesHeader(Data, Strength);
  }
  TMemoryStream Archive(Data);
  TBoundedStream Stored(Archive, 0, static_cast<int64_t>(Data.size()));
  TPasswordKeeper Passwords;
  Passwords.SetPassword(FixedPassword);
  std::unique_ptr<TDecryptingStream> Plain;
  try {
    Plain = OpenDecryption(Stored, Central, Central, Passwords, fsTest, "fuzz", true);
  } catch (const EZipException&) {
    return;  // too short for its header
  }
  TBytes Buffer(65536);
  TBytes Again(65536);
  for (size_t Turn = 0;; ++Turn) {
    const int32_t Got = Plain->Read(Buffer.data(), ReadSizes[Turn % ReadSizes.size()]);
    if (Got == 0) break;
    const int32_t Back = Got / 2 + 1;
    Plain->Seek(-Back, soCurrent);
    if (Plain->Read(Again.data(), Back) != Back ||
        std::memcmp(Again.data(), Buffer.data() + Got - Back, Back) != 0) {
      std::abort();  // bytes handed back read again differently
    }
  }
  Plain->Authentic();
}

}  // namespace
}  // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  corvane::Run(Data, Size);
  return 0;
}
