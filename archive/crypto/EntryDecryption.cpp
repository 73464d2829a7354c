/*
 * Chooses the decryption layer for an entry from its flags and compression method, and finds the
 * password that opens it. OpenDecryption passes an encrypted entry to OpenAes or OpenTraditional,
 * which first read the salt and verifier, or the 12-byte header, from Stored, so that the stream
 * they return starts at the ciphertext. Both try passwords through TPasswordKeeper::Find, whose
 * callback keeps the keys of the one that fits. The AES extra field gives the key strength and the
 * compression method hidden under MethodAes.
 */
#include "archive/crypto/EntryDecryption.hpp"

#include <optional>

#include "archive/crypto/AesCrypto.hpp"
#include "archive/crypto/PasswordKeeper.hpp"
#include "archive/crypto/TraditionalCrypto.hpp"
#include "archive/format/ExtraFields.hpp"
#include "archive/format/LittleEndian.hpp"
#include "archive/format/ZipRecords.hpp"

namespace corvane {

namespace {

// The AES field's data, in order; one list for reading and writing.
template <class TFields, class TAes>
void AesFieldList(TFields& Fields, TAes& Aes) {
  Fields.U16(Aes.Vendor).U16(Aes.VendorId).U8(Aes.Strength).U16(Aes.Method);
}

// The reader is given no length, so Data must already be known to hold AesExtraFieldSize bytes.
TAesField ReadAesField(std::span<const uint8_t> Data) {
  TAesField Field;
  TFieldReader Reader(Data.data());
  AesFieldList(Reader, Field);
  return Field;
}

// The local header's field wins; the central one serves only where the local has none.
std::optional<TAesField> AesFieldOf(const TZipHeader& Central, const TZipHeader& Local) {
  std::optional<TAesField> Field = FindAesField(Local.ExtraField);
  return Field ? Field : FindAesField(Central.ExtraField);
}

bool ReadFully(TStream& Stream, uint8_t* Buffer, int32_t Count) {
  return ReadAvailable(Stream, Buffer, Count) == Count;
}

// "for entry" rather than the fault's "in entry": the password is what is missing, not the data.
[[noreturn]] void RaiseNoPassword(TPasswordOutcome Outcome, TFaultStyle Style, const std::string& Name) {
  // poWrong means that at least one password was tried and failed, poRequired that there was none
  // to try.
  const std::string Reason = Outcome == poWrong ? "Wrong password" : "Password required";
  throw EZipPasswordError(Style == fsTest ? EntryFault(Style, Reason, Name) : Reason + " for entry " + Name);
}

std::unique_ptr<TDecryptingStream> OpenTraditional(TStream& Stored, const TZipHeader& Central,
                                                   const TZipHeader& Local, TPasswordKeeper& Passwords,
                                                   TFaultStyle Style, const std::string& Name) {
  TTraditionalHeader Header{};
  if (!ReadFully(Stored, Header.data(), TraditionalHeaderSize)) {
    throw EZipException(EntryFault(Style, "Encrypted data cut short", Name));
  }
  // With a data descriptor the CRC-32 was not known when the header was made.
  const auto Check = static_cast<uint8_t>((Local.Flag & FlagDataDescriptor) != 0 ? Local.ModifiedDateTime >> 8
                                                                                 : Central.CRC32 >> 24);
  std::optional<TTraditionalKeys> Opened;
  const TPasswordOutcome Outcome = Passwords.Find(Central.FileName.Text(), [&](const TPassword& Password) {
    TTraditionalKeys Keys(Password);
    // OpensHeader steps Keys through the header, so they are copied only afterwards, ready for the
    // first data byte. It takes Header by value, which leaves the ciphertext whole for the next
    // password.
    if (!OpensHeader(Keys, Header, Check)) return false;
    Opened = Keys;
    return true;
  });
  if (Outcome != poFound) RaiseNoPassword(Outcome, Style, Name);
  return std::make_unique<TTraditionalDecryptor>(Stored, *Opened);
}

std::unique_ptr<TDecryptingStream> OpenAes(TStream& Stored, const TZipHeader& Central, const TZipHeader& Local,
                                           TPasswordKeeper& Passwords, TFaultStyle Style, const std::string& Name,
                                           bool SizeKnown) {
  const std::optional<TAesField> Field = AesFieldOf(Central, Local);
  // Strength must be in range before it sets the salt's size and the keys' length below.
  if (!Field || (Field->Vendor != AesVendorAE1 && Field->Vendor != AesVendorAE2) ||
      Field->Strength < AesStrength128 || Field->Strength > AesStrength256) {
    throw EZipException(EntryFault(Style, "Unsupported encryption", Name));
  }
  // The stored bytes are salt, verifier, ciphertext and code. For AES-256 that is at least 16 + 2
  // + 10 = 28 bytes, the size of an entry with no data, so a known size of 27 is refused.
  const int32_t SaltSize = AesSaltSize(Field->Strength);
  // Where the size is not known, data too short for its code is found at its end.
  const bool TooShort =
      SizeKnown && AsPosition(Central.CompressedSize) < int64_t{SaltSize} + AesVerifierSize + AesCodeSize;
  TBytes Salt(static_cast<size_t>(SaltSize));
  TAesVerifier Verifier{};
  if (TooShort || !ReadFully(Stored, Salt.data(), SaltSize) ||
      !ReadFully(Stored, Verifier.data(), AesVerifierSize)) {
    throw EZipException(EntryFault(Style, "Encrypted data cut short", Name));
  }
  // Held by pointer because TAesKeys cannot be copied or moved.
  std::unique_ptr<TAesKeys> Opened;
  const TPasswordOutcome Outcome = Passwords.Find(Central.FileName.Text(), [&](const TPassword& Password) {
    auto Keys = std::make_unique<TAesKeys>(Password, Salt.data(), Field->Strength);
    // The verifier has only two bytes, so about one wrong password in 65,536 passes here; the
    // authentication code then fails at the end of the data.
    if (Keys->Verifier() != Verifier) return false;
    Opened = std::move(Keys);
    return true;
  });
  if (Outcome != poFound) RaiseNoPassword(Outcome, Style, Name);
  // Opened is destroyed on return. The decryptor sets up its cipher and HMAC contexts from the
  // keys while it is constructed and keeps no reference to them.
  return std::make_unique<TAesDecryptor>(Stored, *Opened, Field->Vendor == AesVendorAE1);
}

}  // namespace

std::optional<TAesField> FindAesField(const TBytes& ExtraField) {
  const auto Data = FindExtraField(ExtraField, AesExtraFieldId, [](std::span<const uint8_t> Data) {
    // The size is tested first, since ReadAesField would otherwise read past a short field.
    return Data.size() >= AesExtraFieldSize && ReadAesField(Data).VendorId == AesVendorId;
  });
  if (!Data) return std::nullopt;
  return ReadAesField(*Data);
}

TBytes PackAesField(const TAesField& Field) {
  // The list writes 2 + 2 + 1 + 2 = 7 bytes, and the size given here must agree with it.
  return MakeExtraField(AesExtraFieldId, AesExtraFieldSize,
                        [&](TFieldWriter& Writer) { AesFieldList(Writer, Field); });
}

TZipCompression DataCompressionOf(const TZipHeader& Central, const TZipHeader& Local) {
  if (CompressionOf(Central) == MethodAes && (Central.Flag & FlagEncrypted) != 0) {
    if (const std::optional<TAesField> Field = AesFieldOf(Central, Local)) {
      return static_cast<TZipCompression>(Field->Method & 0xFF);
    }
  }
  // An AES entry without a usable field comes out as MethodAes itself.
  return CompressionOf(Central);
}

std::unique_ptr<TDecryptingStream> OpenDecryption(TStream& Stored, const TZipHeader& Central,
                                                  const TZipHeader& Local, TPasswordKeeper& Passwords,
                                                  TFaultStyle Style, const std::string& Name, bool SizeKnown) {
  if ((Central.Flag & FlagEncrypted) == 0) return nullptr;
  // Tested before the method, because neither of the two readers below handles strong encryption.
  if ((Central.Flag & FlagStrongEncryption) != 0) {
    throw EZipException(EntryFault(Style, "Unsupported encryption", Name));
  }
  if (CompressionOf(Central) == MethodAes) return OpenAes(Stored, Central, Local, Passwords, Style, Name, SizeKnown);
  return OpenTraditional(Stored, Central, Local, Passwords, Style, Name);
}

TZipCompression DataCompressionOf(const TZipHeader& Entry) { return DataCompressionOf(Entry, Entry); }

TZipEncryption EncryptionOf(const TZipHeader& Entry) {
  if ((Entry.Flag & FlagEncrypted) == 0) return zeNone;
  if (CompressionOf(Entry) != MethodAes) return zeTraditional;
  // This only reports: a missing field or an unlisted strength gives zeUnknown, where OpenAes
  // throws.
  const std::optional<TAesField> Field = FindAesField(Entry.ExtraField);
  if (!Field) return zeUnknown;
  switch (Field->Strength) {
    case AesStrength128: return zeAes128;
    case AesStrength192: return zeAes192;
    case AesStrength256: return zeAes256;
    default: return zeUnknown;
  }
}

}  // namespace corvane
