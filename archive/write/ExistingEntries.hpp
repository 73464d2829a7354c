// Which items of a batch add, and which entries, the names already in the archive decide.
// Internal to the engine.
#pragma once

#include <vector>

#include "archive/ZipFile.hpp"

namespace corvane {

// The items whose names neither Files nor an item before them holds, in order.
std::vector<TAddItem> ItemsNotHeld(const std::vector<TZipHeader>& Files, const std::vector<TAddItem>& Items);
// The entries that a later entry of the same name, one of those from FirstNew on, replaces.
std::vector<int> EntriesReplaced(const std::vector<TZipHeader>& Files, size_t FirstNew);

}  // namespace corvane
