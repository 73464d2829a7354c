// A batch add and the names the archive already holds: keep both, replace or skip.
#include "archive/write/ExistingEntries.hpp"

#include <set>
#include <string>
#include <unordered_map>

#include "archive/core/ZipState.hpp"

namespace corvane {

std::vector<TAddItem> ItemsNotHeld(const std::vector<TZipHeader>& Files, const std::vector<TAddItem>& Items) {
  std::set<std::u16string> Held;
  for (const TZipHeader& File : Files) Held.insert(File.FileName.Text());
  std::vector<TAddItem> Kept;
  for (const TAddItem& Item : Items) {
    if (Held.insert(Item.Header.FileName.Text()).second) Kept.push_back(Item);
  }
  return Kept;
}

std::vector<int> EntriesReplaced(const std::vector<TZipHeader>& Files, size_t FirstNew) {
  std::unordered_map<std::u16string, size_t> Last;  // of each name added, the entry that stays
  for (size_t I = FirstNew; I < Files.size(); ++I) Last[Files[I].FileName.Text()] = I;
  std::vector<int> Replaced;
  for (size_t I = 0; I < Files.size(); ++I) {
    const auto It = Last.find(Files[I].FileName.Text());
    if (It != Last.end() && It->second != I) Replaced.push_back(static_cast<int>(I));
  }
  return Replaced;
}

void TZipFile::Add(const std::vector<TAddItem>& Items, const TAddOptions& Options) {
  CheckWritable();
  switch (Options.Existing) {
    case aeKeepBoth: AddInOrder(Items, Options); break;
    case aeSkip: AddInOrder(ItemsNotHeld(*FState->Files, Items), Options); break;
    case aeReplace: {
      const size_t FirstNew = FState->Files->size();
      AddInOrder(Items, Options);
      Delete(EntriesReplaced(*FState->Files, FirstNew));
      break;
    }
  }
}

}  // namespace corvane
