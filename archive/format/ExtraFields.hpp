// Extra fields: the one walk over a list of them, the making of one, and the fields the engine
// reads and writes: Unicode names and comments, and times. Internal to the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "archive/format/LittleEndian.hpp"
#include "archive/format/ZipFormat.hpp"
#include "platform/FileTimes.hpp"
#include "platform/Text.hpp"

namespace corvane {

// One field of a list: its id, its data, and where its header starts in the list.
struct TExtraField {
  uint16_t Id = 0;
  std::span<const uint8_t> Data;
  size_t Start = 0;
};

// Calls Visit(Field) for each field of Extra in order. False, having visited the fields before
// it, where a field runs past the end or bytes too few for a header are left over.
template <class TVisit>
bool ForEachExtraField(std::span<const uint8_t> Extra, TVisit&& Visit) {
  size_t At = 0;
  while (At + ExtraFieldHeaderSize <= Extra.size()) {
    TExtraField Field;
    uint16_t Length = 0;
    TFieldReader(Extra.data() + At).U16(Field.Id).U16(Length);
    if (At + ExtraFieldHeaderSize + Length > Extra.size()) return false;
    Field.Data = Extra.subspan(At + ExtraFieldHeaderSize, Length);
    Field.Start = At;
    Visit(Field);
    At += ExtraFieldHeaderSize + size_t{Length};
  }
  return At == Extra.size();
}

// The data of the first field with Id that Accept takes (any, without one); none when there is
// none before the fields run past the end.
template <class TAccept>
std::optional<std::span<const uint8_t>> FindExtraField(std::span<const uint8_t> Extra, uint16_t Id,
                                                       TAccept&& Accept) {
  std::optional<std::span<const uint8_t>> Found;
  ForEachExtraField(Extra, [&](const TExtraField& Field) {
    if (!Found && Field.Id == Id && Accept(Field.Data)) Found = Field.Data;
  });
  return Found;
}
std::optional<std::span<const uint8_t>> FindExtraField(std::span<const uint8_t> Extra, uint16_t Id);

// A whole field of Id with Size bytes of data, which Fill writes through the writer it is given.
template <class TFill>
TBytes MakeExtraField(uint16_t Id, uint16_t Size, TFill&& Fill) {
  TBytes Field(ExtraFieldHeaderSize + size_t{Size});
  TFieldWriter Writer(Field.data());
  Writer.U16(Id).U16(Size);
  Fill(Writer);
  return Field;
}

// The text of a Unicode path or comment field, when it stands for exactly the Stored bytes
// (its CRC-32 matches them) and is valid UTF-8.
std::optional<std::u16string> UnicodeFieldText(const TBytes& Extra, uint16_t Id, const TBytes& Stored);

// The modification time of an extended timestamp or an NTFS field, in that order of trust.
std::optional<TFileTime> ExtraModifiedTime(const TBytes& Extra);

// An extended timestamp field holding Modified, to the second; none when it does not fit the
// field's 32 bits.
TBytes ExtendedTimeField(const TFileTime& Modified);

}  // namespace corvane
