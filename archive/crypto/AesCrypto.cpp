/*
 * Encrypts and authenticates data with AES in counter mode and HMAC-SHA1 through OpenSSL. Password
 * and salt are stretched into one block of key material that supplies the cipher key, the MAC key
 * and a short verifier. The code covers the encrypted bytes, so writing encrypts before updating
 * it and reading updates it before decrypting. The encryptor emits salt, verifier, encrypted data
 * and, at Finish, the code.
 */
#include "archive/crypto/AesCrypto.hpp"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>

#include "archive/ZipFile.hpp"

namespace corvane {

namespace {

constexpr int32_t AesBlockSize = 16;
constexpr int32_t EncryptBufferSize = 64 * 1024;

// Eight bytes at a time where it can, which the compiler does not do by itself at -O2.
void XorInto(uint8_t* Data, const uint8_t* Key, size_t Count) {
  size_t I = 0;
  for (; I + sizeof(uint64_t) <= Count; I += sizeof(uint64_t)) {
    uint64_t Word = 0;
    uint64_t KeyWord = 0;
    // Copied through memcpy because neither pointer need be aligned: the key side starts wherever
    // the last call stopped.
    std::memcpy(&Word, Data + I, sizeof Word);
    std::memcpy(&KeyWord, Key + I, sizeof KeyWord);
    Word ^= KeyWord;
    std::memcpy(Data + I, &Word, sizeof Word);
  }
  for (; I < Count; ++I) Data[I] ^= Key[I];
}

[[noreturn]] void RaiseCryptoFailure() { throw EZipException("Cryptographic library failure"); }

// Compares with 1 rather than testing for nonzero, since OpenSSL calls such as RAND_bytes can also
// report failure as a negative value.
void Check(int Result) {
  if (Result != 1) RaiseCryptoFailure();
}

const EVP_CIPHER* EcbCipher(uint8_t Strength) {
  switch (Strength) {
    case AesStrength128: return EVP_aes_128_ecb();
    case AesStrength192: return EVP_aes_192_ecb();
    default: return EVP_aes_256_ecb();
  }
}

// From the system's secure source.
TBytes NewSalt() {
  TBytes Salt(static_cast<size_t>(AesSaltSize(TAesEncryptor::Strength)));
  Check(RAND_bytes(Salt.data(), static_cast<int>(Salt.size())));
  return Salt;
}

}  // namespace

// One derivation yields both keys and the verifier: 32-byte keys and a 2-byte verifier would take
// 66 bytes. Salt must hold AesSaltSize(Strength) bytes.
TAesKeys::TAesKeys(const TPassword& Password, const uint8_t* Salt, uint8_t Strength)
    : FStrength(Strength), FMaterial(static_cast<size_t>(2 * AesKeySize(Strength) + AesVerifierSize)) {
  const std::string& Text = Password.Text();
  Check(PKCS5_PBKDF2_HMAC_SHA1(Text.data(), static_cast<int>(Text.size()), Salt, AesSaltSize(Strength),
                               AesKeyIterations, static_cast<int>(FMaterial.size()), FMaterial.data()));
}

// A plain memset before the memory is released could be optimised away; OPENSSL_cleanse is not.
TAesKeys::~TAesKeys() { OPENSSL_cleanse(FMaterial.data(), FMaterial.size()); }

TAesVerifier TAesKeys::Verifier() const {
  TAesVerifier Verifier{};
  std::copy_n(FMaterial.end() - AesVerifierSize, AesVerifierSize, Verifier.begin());
  return Verifier;
}

TAesCounterMode::TAesCounterMode(const TAesKeys& Keys) : FContext(EVP_CIPHER_CTX_new()) {
  if (!FContext) RaiseCryptoFailure();
  // ECB only turns counter blocks into keystream here. OpenSSL's own CTR mode counts big-endian,
  // so it would produce different bytes from this little-endian counter.
  Check(EVP_EncryptInit_ex(FContext.get(), EcbCipher(Keys.Strength()), nullptr, Keys.CipherKey(), nullptr));
  Check(EVP_CIPHER_CTX_set_padding(FContext.get(), 0));
}

// Encrypts and decrypts alike, in place. Unused keystream is kept between calls, so 10 bytes and
// then 20 give the same result as 30 at once.
void TAesCounterMode::Apply(uint8_t* Data, size_t Count) {
  for (size_t Done = 0; Done < Count;) {
    if (FUsed == FFilled) {
      // The next counter blocks, each the counter's 16 bytes, little-endian (the high 8 stay 0);
      // encrypted in one call.
      for (size_t Block = 0; Block < FCounters.size(); Block += AesBlockSize) {
        // Lowest byte first: a counter of 258 is stored as 2, 1 and then zeros.
        for (size_t Byte = 0; Byte < sizeof FCounter; ++Byte) {
          FCounters[Block + Byte] = static_cast<uint8_t>(FCounter >> (8 * Byte));
        }
        ++FCounter;
      }
      int Made = 0;
      Check(EVP_EncryptUpdate(FContext.get(), FKeystream.data(), &Made, FCounters.data(),
                              static_cast<int>(FCounters.size())));
      FFilled = static_cast<size_t>(Made);
      FUsed = 0;
    }
    const size_t Length = std::min(Count - Done, FFilled - FUsed);
    XorInto(Data + Done, FKeystream.data() + FUsed, Length);
    FUsed += Length;
    Done += Length;
  }
}

TAesCodeMaker::TAesCodeMaker(const TAesKeys& Keys) {
  EVP_MAC* const Mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  if (!Mac) RaiseCryptoFailure();
  FContext.reset(EVP_MAC_CTX_new(Mac));
  EVP_MAC_free(Mac);  // the context holds its own reference
  if (!FContext) RaiseCryptoFailure();
  // A writable array because the parameter constructor takes a non-const pointer; the length 0
  // makes it measure the string.
  char Digest[] = "SHA1";
  const OSSL_PARAM Params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, Digest, 0),
                               OSSL_PARAM_construct_end()};
  Check(EVP_MAC_init(FContext.get(), Keys.MacKey(), static_cast<size_t>(AesKeySize(Keys.Strength())), Params));
}

void TAesCodeMaker::Update(const uint8_t* Data, size_t Count) {
  Check(EVP_MAC_update(FContext.get(), Data, Count));
}

// Keeps the first AesCodeSize bytes of the 20 that HMAC-SHA1 gives. It ends the computation, so
// both callers guard against a second call.
TAesCode TAesCodeMaker::Final() {
  std::array<uint8_t, EVP_MAX_MD_SIZE> Full{};
  size_t Length = 0;
  Check(EVP_MAC_final(FContext.get(), Full.data(), &Length, Full.size()));
  if (Length < AesCodeSize) RaiseCryptoFailure();
  TAesCode Code{};
  std::copy_n(Full.begin(), AesCodeSize, Code.begin());
  return Code;
}

void TAesDecryptor::Decrypt(uint8_t* Data, size_t Count) {
  FCode.Update(Data, Count);
  FCounter.Apply(Data, Count);
}

bool TAesDecryptor::Authentic() {
  // The verdict is remembered because the code can be finalised only once.
  if (FAuthentic) return *FAuthentic;
  ReadToEnd();
  const TBytes& Stored = Trailer();
  const TAesCode Computed = FCode.Final();
  // The size is tested first so that the comparison, whose time does not depend on where bytes
  // differ, cannot run past a short trailer.
  FAuthentic = Stored.size() == AesCodeSize && CRYPTO_memcmp(Stored.data(), Computed.data(), AesCodeSize) == 0;
  return *FAuthentic;
}

// FKeys reads FSalt, and FCounter and FCode read FKeys, so the members must stay declared in that
// order.
TAesEncryptor::TAesEncryptor(TStream& Target, const TPassword& Password)
    : FTarget(Target), FSalt(NewSalt()), FKeys(Password, FSalt.data(), Strength), FCounter(FKeys), FCode(FKeys) {
  FTarget.WriteBuffer(FSalt.data(), static_cast<int64_t>(FSalt.size()));
  const TAesVerifier Verifier = FKeys.Verifier();
  FTarget.WriteBuffer(Verifier.data(), AesVerifierSize);
}

int32_t TAesEncryptor::Read(void*, int32_t) { return 0; }

// Encrypts in a copy, leaving the caller's buffer untouched: 150,000 bytes go as 65,536, 65,536
// and 18,928. A negative Count writes nothing and returns 0.
int32_t TAesEncryptor::Write(const void* Buffer, int32_t Count) {
  const auto* Source = static_cast<const uint8_t*>(Buffer);
  for (int32_t Done = 0; Done < Count;) {
    const int32_t Length = std::min(Count - Done, EncryptBufferSize);
    FBuffer.assign(Source + Done, Source + Done + Length);
    FCounter.Apply(FBuffer.data(), FBuffer.size());
    FCode.Update(FBuffer.data(), FBuffer.size());
    FTarget.WriteBuffer(FBuffer.data(), Length);
    Done += Length;
  }
  FWritten += std::max(Count, 0);
  return std::max(Count, 0);
}

// Answers only position queries, counting the bytes passed to Write without salt, verifier or
// code.
int64_t TAesEncryptor::Seek(int64_t Offset, TSeekOrigin Origin) {
  if (Offset != 0 || Origin == soBeginning) throw EStreamError("Invalid stream position");
  return FWritten;
}

void TAesEncryptor::Finish() {
  if (FFinished) return;
  // Set before the work, so even a failed attempt is not finalised again.
  FFinished = true;
  const TAesCode Code = FCode.Final();
  FTarget.WriteBuffer(Code.data(), AesCodeSize);
}

}  // namespace corvane
