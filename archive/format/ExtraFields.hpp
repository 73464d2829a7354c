// The extra field blocks the engine reads and writes: Unicode names and comments, and times.
// Internal to the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/FileTimes.hpp"
#include "platform/Text.hpp"

namespace corvane {

// The data of the first block with Id; none when there is none or the blocks run past the end.
std::optional<std::span<const uint8_t>> FindExtraBlock(const TBytes& Extra, uint16_t Id);

// The text of a Unicode path or comment block, when it stands for exactly the Stored bytes
// (its CRC-32 matches them) and is valid UTF-8.
std::optional<std::u16string> UnicodeBlockText(const TBytes& Extra, uint16_t Id, const TBytes& Stored);

// The modification time of an extended timestamp or an NTFS block, in that order of trust.
std::optional<TFileTime> ExtraModifiedTime(const TBytes& Extra);

// An extended timestamp block holding Modified, to the second; none when it does not fit the
// block's 32 bits.
TBytes ExtendedTimeBlock(const TFileTime& Modified);

}  // namespace corvane
