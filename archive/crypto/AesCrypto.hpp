// WinZip AES, AE-1 and AE-2, on OpenSSL's libcrypto: keys, the counter mode, the authentication
// code, and the layers that decrypt an entry's data and encrypt a new entry's. Internal to the
// engine.
#pragma once

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "archive/crypto/DecryptingStream.hpp"
#include "archive/Passwords.hpp"
#include "archive/format/ZipFormat.hpp"

namespace corvane {

using TAesVerifier = std::array<uint8_t, AesVerifierSize>;
using TAesCode = std::array<uint8_t, AesCodeSize>;

// What PBKDF2-HMAC-SHA1 derives from a password and an entry's salt: the AES key, the HMAC key
// and the password verifier, in that order; cleared when destroyed.
class TAesKeys {
public:
  TAesKeys(const TPassword& Password, const uint8_t* Salt, uint8_t Strength);
  ~TAesKeys();
  TAesKeys(const TAesKeys&) = delete;
  TAesKeys& operator=(const TAesKeys&) = delete;

  uint8_t Strength() const { return FStrength; }
  const uint8_t* CipherKey() const { return FMaterial.data(); }
  const uint8_t* MacKey() const { return FMaterial.data() + AesKeySize(FStrength); }
  TAesVerifier Verifier() const;

private:
  uint8_t FStrength;
  TBytes FMaterial;
};

// AES in counter mode with the format's counter, little-endian from 1, which OpenSSL's own
// big-endian counter mode is not: the counter blocks are encrypted in ECB mode and XORed in.
class TAesCounterMode {
public:
  explicit TAesCounterMode(const TAesKeys& Keys);
  void Apply(uint8_t* Data, size_t Count);

private:
  struct TFreeContext {
    void operator()(EVP_CIPHER_CTX* Context) const { EVP_CIPHER_CTX_free(Context); }
  };
  std::unique_ptr<EVP_CIPHER_CTX, TFreeContext> FContext;
  uint64_t FCounter = 1;
  // Keystream made 64 KiB at a time: OpenSSL encrypts many blocks in one call far faster.
  TBytes FCounters = TBytes(64 * 1024);
  TBytes FKeystream = TBytes(64 * 1024);
  size_t FUsed = 0;  // of the keystream's bytes, as many as have been applied
  size_t FFilled = 0;
};

// HMAC-SHA1 over the ciphertext, cut to the format's 10 bytes.
class TAesCodeMaker {
public:
  explicit TAesCodeMaker(const TAesKeys& Keys);
  void Update(const uint8_t* Data, size_t Count);
  TAesCode Final();

private:
  struct TFreeContext {
    void operator()(EVP_MAC_CTX* Context) const { EVP_MAC_CTX_free(Context); }
  };
  std::unique_ptr<EVP_MAC_CTX, TFreeContext> FContext;
};

// The ciphertext, the code right behind it at the end of Source.
class TAesDecryptor final : public TDecryptingStream {
public:
  TAesDecryptor(TStream& Source, const TAesKeys& Keys, bool KeepsCrc)
      : TDecryptingStream(Source, AesCodeSize), FCounter(Keys), FCode(Keys), FKeepsCrc(KeepsCrc) {}

  // Compared in constant time, so that the comparison tells an attacker nothing; asked again, the
  // same answer.
  bool Authentic() override;
  bool KeepsCrc() const override { return FKeepsCrc; }

protected:
  void Decrypt(uint8_t* Data, size_t Count) override;

private:
  TAesCounterMode FCounter;
  TAesCodeMaker FCode;
  const bool FKeepsCrc;
  std::optional<bool> FAuthentic;
};

// A new entry's data, encrypted with AES-256 under a fresh salt, as an AE-2 entry holds it:
// salt and verifier as soon as it is made, the code on Finish.
class TAesEncryptor final : public TStream {
public:
  static constexpr uint8_t Strength = AesStrength256;
  // What the encryption adds to the data.
  static constexpr int32_t Overhead = AesSaltSize(Strength) + AesVerifierSize + AesCodeSize;

  TAesEncryptor(TStream& Target, const TPassword& Password);

  int32_t Read(void* Buffer, int32_t Count) override;  // refused: 0
  int32_t Write(const void* Buffer, int32_t Count) override;
  // Only where it stands: a compressor asks for its target's position.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  void Finish() override;

private:
  TStream& FTarget;
  TBytes FSalt;
  TAesKeys FKeys;
  TAesCounterMode FCounter;
  TAesCodeMaker FCode;
  TBytes FBuffer;
  int64_t FWritten = 0;
  bool FFinished = false;
};

}  // namespace corvane
