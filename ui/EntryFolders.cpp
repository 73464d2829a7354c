#include "ui/EntryFolders.hpp"

#include <string_view>
#include <unordered_set>

namespace corvane {

namespace {

bool IsFolderName(std::u16string_view Name) { return !Name.empty() && Name.back() == u'/'; }

// Whether one of the folders that hold Name is among Folders.
bool LiesBelowOneOf(std::u16string_view Name, const std::unordered_set<std::u16string_view>& Folders) {
  for (size_t Slash = Name.find(u'/'); Slash != std::u16string_view::npos && Slash + 1 < Name.size();
       Slash = Name.find(u'/', Slash + 1)) {
    if (Folders.count(Name.substr(0, Slash + 1)) != 0) return true;
  }
  return false;
}

}  // namespace

// Each name's folders are looked up among the chosen ones, so that choosing every row of a large
// archive costs one pass over the names.
std::vector<int> WithEntriesBelow(const std::vector<std::u16string>& Names, const std::vector<int>& Chosen) {
  std::vector<bool> Taken(Names.size(), false);
  std::unordered_set<std::u16string_view> Folders;
  for (const int Index : Chosen) {
    if (static_cast<size_t>(Index) >= Names.size()) continue;
    Taken[Index] = true;
    if (IsFolderName(Names[Index])) Folders.insert(Names[Index]);
  }
  std::vector<int> Entries;
  for (size_t Index = 0; Index < Names.size(); ++Index) {
    if (Taken[Index] || (!Folders.empty() && LiesBelowOneOf(Names[Index], Folders))) {
      Entries.push_back(static_cast<int>(Index));
    }
  }
  return Entries;
}

}  // namespace corvane
