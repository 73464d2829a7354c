// A folder's row stands for the folder and everything below it, for every action on the rows
// chosen in the list.
#pragma once

#include <string>
#include <vector>

namespace corvane {

// The entries that Chosen, indexes into Names, stand for, ascending and each once: every one of
// them and, for a folder (a name that ends in "/"), every entry whose name lies below it, also
// where the folders between have no entry of their own.
std::vector<int> WithEntriesBelow(const std::vector<std::u16string>& Names, const std::vector<int>& Chosen);

}  // namespace corvane
