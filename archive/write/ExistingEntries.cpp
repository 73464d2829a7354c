// A batch add and the names the archive already holds: keep both, replace or skip.
#include "archive/write/ExistingEntries.hpp"

#include <algorithm>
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
    // The set holds the archive's names and those of items already kept, so insert fails for
    // either: items a, b, a against an archive holding b keep the first a alone.
    if (Held.insert(Item.Header.FileName.Text()).second) Kept.push_back(Item);
  }
  return Kept;
}

std::vector<int> EntriesReplaced(const std::vector<TZipHeader>& Files, size_t FirstNew) {
  std::unordered_map<std::u16string, size_t> Last;  // of each name added, the entry that stays
  // Later indexes overwrite earlier ones. With names a, b, a, a and FirstNew 2, a maps to 3, so 0
  // and 2 are returned, ascending, and b stays.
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
    case aeReplace: AddReplacing(Items, Options); break;
  }
}

// By name, before any change, the entries the items replace are left out of the one copy of the
// old file that the change makes, instead of being copied with it and dropped by a second copy.
// An item that fails keeps its old entry all the same: the archive is then made as adding first
// and deleting after makes it.
void TZipFile::AddReplacing(const std::vector<TAddItem>& Items, const TAddOptions& Options) {
  std::vector<TZipHeader>& Files = *FState->Files;
  const bool InOnePass = FState->Replacement && FState->ReplacementEmpty;
  const std::vector<TZipHeader> Before = InOnePass ? Files : std::vector<TZipHeader>();
  const int64_t BeforeEnd = FState->EndFileData;
  std::vector<int> Held;
  if (InOnePass) {
    std::set<std::u16string> Named;
    for (const TAddItem& Item : Items) Named.insert(Item.Header.FileName.Text());
    for (size_t I = 0; I < Files.size(); ++I)
      if (Named.contains(Files[I].FileName.Text())) Held.push_back(static_cast<int>(I));
    Delete(Held);
  }
  const int64_t KeptEnd = FState->EndFileData;
  size_t FirstNew = Files.size();
  try {
    AddInOrder(Items, Options);
  } catch (...) {
    if (!Held.empty()) RestoreLeftOut(Before, BeforeEnd, KeptEnd, FirstNew);
    throw;
  }
  if (!Held.empty()) {
    std::set<std::u16string> Added;
    for (size_t I = FirstNew; I < Files.size(); ++I) Added.insert(Files[I].FileName.Text());
    const bool AllReplaced = std::all_of(Held.begin(), Held.end(), [&](int Index) {
      return Added.contains(Before[static_cast<size_t>(Index)].FileName.Text());
    });
    if (!AllReplaced) RestoreLeftOut(Before, BeforeEnd, KeptEnd, FirstNew);
  }
  Delete(EntriesReplaced(Files, FirstNew));
}

// A failure here leaves the archive object with the entries left out: the change is lost, as a
// failing write loses any.
void TZipFile::RestoreLeftOut(const std::vector<TZipHeader>& Before, int64_t BeforeEnd, int64_t KeptEnd,
                              size_t& FirstNew) {
  TState& State = *FState;
  auto Replacement = std::make_unique<TReplacingFile>(State.FileStream->FileName(), laFollow);
  TFileStream& Target = Replacement->Stream();
  Target.CopyRange(*State.FileStream, 0, BeforeEnd);
  Target.CopyRange(State.Replacement->Stream(), KeptEnd, State.EndFileData - KeptEnd);
  const int64_t Shift = BeforeEnd - KeptEnd;
  std::vector<TZipHeader> Files = Before;
  for (size_t I = FirstNew; I < State.Files->size(); ++I) {
    Files.push_back(std::move((*State.Files)[I]));
    Files.back().LocalHeaderOffset = static_cast<uint64_t>(static_cast<int64_t>(Files.back().LocalHeaderOffset) + Shift);
  }
  State.Cache = std::make_unique<TCachedStream>(Target);
  State.Stream = State.Cache.get();
  State.Replacement = std::move(Replacement);
  FirstNew = Before.size();
  *State.Files = std::move(Files);
  State.EndFileData += Shift;
}

}  // namespace corvane
