// The extra fields the engine reads and writes: Unicode names and comments, and times.
// Internal to the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/FileTimes.hpp"
#include "platform/Text.hpp"

namespace corvane {

// The data of the first field with Id; none when there is none or the fields run past the end.
std::optional<std::span<const uint8_t>> FindExtraField(const TBytes& Extra, uint16_t Id);

// The text of a Unicode path or comment field, when it stands for exactly the Stored bytes
// (its CRC-32 matches them) and is valid UTF-8.
std::optional<std::u16string> UnicodeFieldText(const TBytes& Extra, uint16_t Id, const TBytes& Stored);

// The modification time of an extended timestamp or an NTFS field, in that order of trust.
std::optional<TFileTime> ExtraModifiedTime(const TBytes& Extra);

// An extended timestamp field holding Modified, to the second; none when it does not fit the
// field's 32 bits.
TBytes ExtendedTimeField(const TFileTime& Modified);

}  // namespace corvane
