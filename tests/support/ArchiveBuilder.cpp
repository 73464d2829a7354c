/*
 * Lays out ZIP archives in memory, field by field. LayOutArchive writes the local entries and
 * notes where each begins, then writes the central records that point back to them, and last the
 * end record, which needs the directory's size and place. The appending functions build on PutU16,
 * so the byte order does not depend on the host. SetU16, SetU32, U16At and U32At work on finished
 * bytes and check their bounds through at().
 */
#include "tests/support/ArchiveBuilder.hpp"

#include "tests/support/Data.hpp"
#include "tests/support/Deflate.hpp"

namespace corvane::test {

namespace {

constexpr uint32_t LocalSignature = 0x04034b50;
constexpr uint32_t CentralSignature = 0x02014b50;
constexpr uint32_t DescriptorSignature = 0x08074b50;
constexpr uint32_t EndSignature = 0x06054b50;
constexpr uint16_t DescriptorFlag = 0x0008;
constexpr uint16_t VersionNeeded = 20;
// The low word is the time and the high word the date, as PutU32 writes the low half first. One
// fixed value keeps equal entries byte for byte equal.
constexpr uint32_t FixedDosTime = 0x3F216000;
constexpr uint16_t TextFile = 1;  // internal attributes

void Append(TBytes& Bytes, std::string_view Text) { Bytes.insert(Bytes.end(), Text.begin(), Text.end()); }
void Append(TBytes& Bytes, const TBytes& More) { Bytes.insert(Bytes.end(), More.begin(), More.end()); }

// What the central record says; the local header says the same unless bit 3 is set.
struct TSums {
  uint32_t Crc;
  uint32_t CompressedSize;
  uint32_t UncompressedSize;
};

// Each field falls back on its own, and always to Data as stored. A deflated entry with no CRC set
// therefore gets the checksum of its compressed bytes, which is why RawEntry sets all three.
TSums SumsOf(const TRawEntry& Entry) {
  const auto Size = static_cast<uint32_t>(Entry.Data.size());
  return {Entry.Crc.value_or(Crc32Of(Entry.Data)), Entry.CompressedSize.value_or(Size),
          Entry.UncompressedSize.value_or(Size)};
}

void PutLocalEntry(TBytes& B, const TRawEntry& Entry) {
  // Empty means "same as the central record", so an empty local name is possible only when Name is
  // empty too.
  const std::string& Name = Entry.LocalName.empty() ? Entry.Name : Entry.LocalName;
  const TBytes& Extra = Entry.LocalExtra.empty() ? Entry.Extra : Entry.LocalExtra;
  // Flag alone decides this. Bit 3 given through LocalFlag shows in the local header, but the CRC
  // and sizes stay there and no descriptor follows.
  const bool Descriptor = (Entry.Flag & DescriptorFlag) != 0;
  const TSums Sums = SumsOf(Entry);
  PutU32(B, LocalSignature);
  PutU16(B, VersionNeeded);
  PutU16(B, Entry.Flag | Entry.LocalFlag);
  PutU16(B, Entry.Method);
  PutU32(B, FixedDosTime);
  PutU32(B, Descriptor ? 0 : Sums.Crc);
  PutU32(B, Descriptor ? 0 : Sums.CompressedSize);
  PutU32(B, Descriptor ? 0 : Sums.UncompressedSize);
  PutU16(B, static_cast<uint16_t>(Name.size()));
  PutU16(B, static_cast<uint16_t>(Extra.size()));
  Append(B, Name);
  Append(B, Extra);
  Append(B, Entry.Data);
  // Sixteen bytes with the signature, which the ZIP format leaves optional, and with 32-bit sizes.
  if (Descriptor) {
    PutU32(B, DescriptorSignature);
    PutU32(B, Sums.Crc);
    PutU32(B, Sums.CompressedSize);
    PutU32(B, Sums.UncompressedSize);
  }
}

// Takes none of the Local overrides, so a test that sets one makes the two headers disagree.
void PutCentralRecord(TBytes& B, const TRawEntry& Entry, uint32_t LocalOffset) {
  const TSums Sums = SumsOf(Entry);
  PutU32(B, CentralSignature);
  PutU16(B, Entry.MadeBy);
  PutU16(B, VersionNeeded);
  PutU16(B, Entry.Flag);
  PutU16(B, Entry.Method);
  PutU32(B, FixedDosTime);
  PutU32(B, Sums.Crc);
  PutU32(B, Sums.CompressedSize);
  PutU32(B, Sums.UncompressedSize);
  PutU16(B, static_cast<uint16_t>(Entry.Name.size()));
  PutU16(B, static_cast<uint16_t>(Entry.Extra.size()));
  PutU16(B, static_cast<uint16_t>(Entry.Comment.size()));
  PutU16(B, 0);  // disk
  PutU16(B, TextFile);
  PutU32(B, Entry.ExternalAttributes);
  PutU32(B, LocalOffset);
  Append(B, Entry.Name);
  Append(B, Entry.Extra);
  Append(B, Entry.Comment);
}

}  // namespace

TRawEntry RawEntry(const std::string& Name, const TBytes& Plain, uint16_t Method) {
  TRawEntry Entry;
  Entry.Name = Name;
  Entry.Method = Method;
  // Only method 8 compresses. Another number goes into the headers as given, with Plain's bytes
  // stored unchanged.
  Entry.Data = Method == 8 ? ZLibDeflate(Plain) : Plain;
  Entry.Crc = Crc32Of(Plain);
  Entry.CompressedSize = static_cast<uint32_t>(Entry.Data.size());
  Entry.UncompressedSize = static_cast<uint32_t>(Plain.size());
  return Entry;
}

TRawEntry RawDescriptorEntry(const std::string& Name, const TBytes& Plain, uint16_t Method) {
  TRawEntry Entry = RawEntry(Name, Plain, Method);
  // The sums stay set in the entry; PutLocalEntry sees the flag and moves them behind the data.
  Entry.Flag = DescriptorFlag;
  return Entry;
}

TRawArchive LayOutArchive(const std::vector<TRawEntry>& Entries, std::string_view Comment, size_t Prefix) {
  TRawArchive Archive;
  Archive.Bytes.assign(Prefix, 'J');
  std::vector<uint32_t> LocalOffsets;
  for (const TRawEntry& Entry : Entries) {
    // With a Prefix of 10 the first entry starts at Bytes[10] but gets offset 0, while DirOffset
    // below includes those 10 bytes.
    LocalOffsets.push_back(static_cast<uint32_t>(Archive.Bytes.size() - Prefix));
    PutLocalEntry(Archive.Bytes, Entry);
  }
  Archive.DirOffset = static_cast<uint32_t>(Archive.Bytes.size());
  // The directory keeps the order of Entries, so LocalOffsets[I] belongs to Entries[I].
  for (size_t I = 0; I < Entries.size(); ++I) PutCentralRecord(Archive.Bytes, Entries[I], LocalOffsets[I]);
  Archive.EndOffset = static_cast<uint32_t>(Archive.Bytes.size());
  // The directory's size is the distance between the two marks. The entry count and comment length
  // have 16 bits, so both must stay within 65535 to be stated truly.
  Append(Archive.Bytes,
         EndRecordBytes(static_cast<uint16_t>(Entries.size()), Archive.EndOffset - Archive.DirOffset,
                        Archive.DirOffset, static_cast<uint16_t>(Comment.size())));
  Append(Archive.Bytes, Comment);
  return Archive;
}

TBytes BuildArchive(const std::vector<TRawEntry>& Entries, std::string_view Comment, size_t Prefix) {
  return LayOutArchive(Entries, Comment, Prefix).Bytes;
}

TBytes EndRecordBytes(uint16_t TotalEntries, uint32_t DirSize, uint32_t DirOffset, uint16_t CommentLength) {
  TBytes B;
  PutU32(B, EndSignature);
  PutU16(B, 0);  // this disk
  PutU16(B, 0);  // the directory's disk
  // Written twice: the entries on this disk and the entries in all, equal because the archive has
  // one disk.
  PutU16(B, TotalEntries);
  PutU16(B, TotalEntries);
  PutU32(B, DirSize);
  PutU32(B, DirOffset);
  PutU16(B, CommentLength);
  return B;
}

// The low byte goes first: 0x1234 becomes 34 12.
void PutU16(TBytes& Bytes, uint16_t Value) {
  Bytes.push_back(static_cast<uint8_t>(Value));
  Bytes.push_back(static_cast<uint8_t>(Value >> 8));
}

// LocalSignature, 0x04034b50, becomes 50 4B 03 04, which begins with the letters PK.
void PutU32(TBytes& Bytes, uint32_t Value) {
  PutU16(Bytes, static_cast<uint16_t>(Value));
  PutU16(Bytes, static_cast<uint16_t>(Value >> 16));
}

// Never grows Bytes: at() throws std::out_of_range past the end. With At on the last byte, that
// byte is already changed when the second access throws.
void SetU16(TBytes& Bytes, size_t At, uint16_t Value) {
  Bytes.at(At) = static_cast<uint8_t>(Value);
  Bytes.at(At + 1) = static_cast<uint8_t>(Value >> 8);
}

void SetU32(TBytes& Bytes, size_t At, uint32_t Value) {
  SetU16(Bytes, At, static_cast<uint16_t>(Value));
  SetU16(Bytes, At + 2, static_cast<uint16_t>(Value >> 16));
}

uint16_t U16At(const TBytes& Bytes, size_t At) {
  return static_cast<uint16_t>(Bytes.at(At) | Bytes.at(At + 1) << 8);
}

uint32_t U32At(const TBytes& Bytes, size_t At) {
  // The cast comes before the shift because uint16_t promotes to int, where a high half of 0x8000
  // or more would reach the sign bit.
  return U16At(Bytes, At) | static_cast<uint32_t>(U16At(Bytes, At + 2)) << 16;
}

}  // namespace corvane::test
