// How an entry's stored name and comment become text, and the path its name leads to.
// Internal to the engine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/ZipFile.hpp"

namespace corvane {

// Bit 11: UTF-8. Without it, a Unix host (3) writes names as its files have them, UTF-8 by and
// large, so the bytes are read as the system's own (CP_UNIX_BYTES); MS-DOS and every other host
// write code page 437.
uint16_t TextCodePage(uint16_t MadeByVersion, uint16_t Flag);

// Tags a central header's name and comment with their code page, and gives them the text of a
// Unicode path or comment field that stands for their bytes.
void TagEntryText(TZipHeader& Central);

// The entry's name with "/" between its steps. MS-DOS has no "\" in a file name, so an MS-DOS
// entry (host 0) whose name has no "/" uses "\" as its separator, and a trailing "\" always marks
// a folder; for every other host "\" is an ordinary character.
std::u16string PathNameOf(const TZipHeader& Central);

// The parts of a name between its "/", empty ones included.
std::vector<std::u16string_view> SplitSteps(std::u16string_view Name);
// The steps of the path a name leads to: "." and empty steps left out and ".." taken back.
std::vector<std::u16string_view> NormalSteps(std::u16string_view Name);

}  // namespace corvane
