// Which encryption an entry's data has, and the layer that undoes it. Internal to the engine.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "archive/crypto/DecryptingStream.hpp"
#include "archive/read/EntryStream.hpp"
#include "archive/format/ZipFormat.hpp"

namespace corvane {

class TPasswordKeeper;

// The body of the AES extra field.
struct TAesField {
  uint16_t Vendor = AesVendorAE2;
  uint8_t Strength = AesStrength256;
  uint16_t Method = MethodStored;  // the method of the data under the encryption
  uint16_t VendorId = AesVendorId;
};

// The entry's AES field, if its extra field holds a whole one.
std::optional<TAesField> FindAesField(const TBytes& ExtraField);
// The whole field, id and size first.
TBytes PackAesField(const TAesField& Field);

// The method whose decompressor reads the entry's plain data: for AES, the one its field names.
TZipCompression DataCompressionOf(const TZipHeader& Central, const TZipHeader& Local);

// The decryption layer over the entry's stored bytes, its password found through Passwords; null
// for an entry that is not encrypted. Raises EZipPasswordError when no password opens the entry,
// EZipException for an encryption the engine does not read. SizeKnown: Central's compressed
// size is the stored bytes', not one still to be found at their end.
std::unique_ptr<TDecryptingStream> OpenDecryption(TStream& Stored, const TZipHeader& Central,
                                                  const TZipHeader& Local, TPasswordKeeper& Passwords,
                                                  TFaultStyle Style, const std::string& Name, bool SizeKnown);

}  // namespace corvane
