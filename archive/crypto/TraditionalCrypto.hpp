// Traditional PKWARE encryption, read only: the engine never writes it. Internal to the engine.
#pragma once

#include <array>
#include <cstdint>

#include "archive/crypto/DecryptingStream.hpp"
#include "archive/Passwords.hpp"
#include "archive/format/ZipFormat.hpp"

namespace corvane {

// The cipher's three keys, set up from a password and stepped by each plain byte. No library
// offers this cipher; it is weak and kept only to read old archives.
class TTraditionalKeys {
public:
  explicit TTraditionalKeys(const TPassword& Password);
  ~TTraditionalKeys();
  TTraditionalKeys(const TTraditionalKeys&) = default;
  TTraditionalKeys& operator=(const TTraditionalKeys&) = default;

  void Decrypt(uint8_t* Data, size_t Count);

private:
  void Update(uint8_t Plain);
  uint8_t KeyByte() const;

  std::array<uint32_t, 3> FKeys;
};

using TTraditionalHeader = std::array<uint8_t, TraditionalHeaderSize>;

// Keys that decrypt Header to end in Check: the password seems right (one wrong password in 256
// passes; the CRC-32 then tells).
bool OpensHeader(TTraditionalKeys& Keys, TTraditionalHeader Header, uint8_t Check);

class TTraditionalDecryptor final : public TDecryptingStream {
public:
  // Keys as OpensHeader left them; Source stands after the 12-byte header and ends with the data.
  TTraditionalDecryptor(TStream& Source, const TTraditionalKeys& Keys) : TDecryptingStream(Source, 0), FKeys(Keys) {}

protected:
  void Decrypt(uint8_t* Data, size_t Count) override { FKeys.Decrypt(Data, Count); }

private:
  TTraditionalKeys FKeys;
};

}  // namespace corvane
