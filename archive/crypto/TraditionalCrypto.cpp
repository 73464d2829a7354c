/*
 * Runs the traditional ZIP stream cipher: three keys are stirred by the password, then by each
 * plain byte, and yield one mask byte at a time. Because the state depends on all bytes so far,
 * data must be decrypted in order and without gaps, header first.
 */
#include "archive/crypto/TraditionalCrypto.hpp"

#include <openssl/crypto.h>
#include <zlib.h>

namespace corvane {

namespace {

constexpr std::array<uint32_t, 3> InitialKeys{0x12345678, 0x23456789, 0x34567890};
constexpr uint32_t KeyMultiplier = 134775813;

// One byte of CRC-32 without the pre- and post-inversion that zlib's crc32() adds.
uint32_t CrcStep(uint32_t Crc, uint8_t Byte) {
  static const z_crc_t* const Table = get_crc_table();
  return static_cast<uint32_t>(Table[(Crc ^ Byte) & 0xFF]) ^ (Crc >> 8);
}

}  // namespace

TTraditionalKeys::TTraditionalKeys(const TPassword& Password) : FKeys(InitialKeys) {
  for (const char C : Password.Text()) Update(static_cast<uint8_t>(C));
}

TTraditionalKeys::~TTraditionalKeys() { OPENSSL_cleanse(FKeys.data(), sizeof FKeys); }

// Each key feeds the next, so the order of these steps is part of the cipher.
void TTraditionalKeys::Update(uint8_t Plain) {
  FKeys[0] = CrcStep(FKeys[0], Plain);
  FKeys[1] = (FKeys[1] + (FKeys[0] & 0xFF)) * KeyMultiplier + 1;
  FKeys[2] = CrcStep(FKeys[2], static_cast<uint8_t>(FKeys[1] >> 24));
}

// With FKeys[2] at 0x34567890, Temp is 0x7892; 0x7892 * 0x7893 is 0x38C9ABD6, which gives 0xAB.
uint8_t TTraditionalKeys::KeyByte() const {
  const uint32_t Temp = (FKeys[2] | 2) & 0xFFFF;  // 32 bits wide, so the product cannot overflow
  return static_cast<uint8_t>((Temp * (Temp ^ 1)) >> 8);
}

void TTraditionalKeys::Decrypt(uint8_t* Data, size_t Count) {
  for (size_t I = 0; I < Count; ++I) {
    Data[I] = static_cast<uint8_t>(Data[I] ^ KeyByte());
    // Updated with the byte just made plain, not with the ciphertext.
    Update(Data[I]);
  }
}

// Header is a copy, so the caller's stays encrypted for the next password; Keys is advanced past
// it.
bool OpensHeader(TTraditionalKeys& Keys, TTraditionalHeader Header, uint8_t Check) {
  Keys.Decrypt(Header.data(), Header.size());
  return Header.back() == Check;
}

}  // namespace corvane
