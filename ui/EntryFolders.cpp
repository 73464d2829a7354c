/*
 * Builds a tree of folders from the entry names and answers questions about it by folder id, an
 * index into FFolders. The constructor splits each name at its slashes, and Subfolder finds or
 * makes every step through FSteps, which FolderAt later follows to turn a path back into an id.
 * Parents are made before their subfolders, and ids stay valid as long as the object is not
 * replaced.
 */
#include "ui/EntryFolders.hpp"

#include <algorithm>

namespace corvane {

namespace {

bool IsFolderName(const std::u16string& Name) { return !Name.empty() && Name.back() == u'/'; }

// The length of the path of the folder that holds Name: of "a/b/" for "a/b/c.txt" and "a/b/c/".
size_t ParentLength(const std::u16string& Name) {
  if (Name.size() < 2) return 0;
  // Starting at the last but one character skips a closing slash: for "a/b/" the search starts at
  // 2, finds the slash at 1 and gives 2, the length of "a/".
  const size_t Slash = Name.rfind(u'/', Name.size() - 2);
  return Slash == std::u16string::npos ? 0 : Slash + 1;
}

}  // namespace

TEntryFolders::TEntryFolders() : FFolders(1) {}

// Neighbouring names mostly share their folder, whose path is then walked once.
TEntryFolders::TEntryFolders(size_t Count, const std::function<std::u16string(size_t Index)>& NameOf)
    : TEntryFolders() {
  FFolderOf.resize(Count);
  std::u16string LastPath;
  int LastId = Top;
  for (size_t Index = 0; Index < Count; ++Index) {
    const std::u16string Name = NameOf(Index);
    const bool Folder = IsFolderName(Name);
    const size_t Length = Folder ? Name.size() : ParentLength(Name);
    if (Length != LastPath.size() || Name.compare(0, Length, LastPath) != 0) {
      LastPath = Name.substr(0, Length);
      LastId = Top;
      // The first Length characters end in a slash, so find always succeeds here. For "a/b/c.txt"
      // Length is 4: the steps are "a" from 0 and "b" from 2, and Start reaches 4.
      for (size_t Start = 0; Start < Length;) {
        const size_t Slash = Name.find(u'/', Start);
        LastId = Subfolder(LastId, Name.substr(Start, Slash - Start));
        Start = Slash + 1;
      }
    }
    FFolderOf[Index] = LastId;
    (Folder ? FFolders[LastId].Own : FFolders[LastId].Files).push_back(static_cast<int>(Index));
  }
}

TEntryFolders::TEntryFolders(const std::vector<std::u16string>& Names)
    : TEntryFolders(Names.size(), [&Names](size_t Index) { return Names[Index]; }) {}

size_t TEntryFolders::TStepHash::operator()(const std::pair<int, std::u16string>& Step) const {
  return std::hash<std::u16string>()(Step.second) * 31 + static_cast<size_t>(Step.first);
}

int TEntryFolders::Subfolder(int Parent, const std::u16string& Name) {
  // The size of FFolders is the id the new folder will get; when the step is already known,
  // try_emplace ignores it and Found holds the existing id.
  const auto [Found, Made] = FSteps.try_emplace({Parent, Name}, static_cast<int>(FFolders.size()));
  if (Made) {
    FFolders.push_back({Name, FFolders[Parent].PathLength + Name.size() + 1, Parent, {}, {}, {}});
    FFolders[Parent].Folders.push_back(Found->second);
  }
  return Found->second;
}

int TEntryFolders::FolderAt(const std::u16string& Path) const {
  // Refusing a path without a closing slash also ensures that the loop below finds a slash for
  // every step.
  if (!Path.empty() && Path.back() != u'/') return -1;
  int Id = Top;
  for (size_t Start = 0; Start < Path.size() && Id >= 0;) {
    const size_t Slash = Path.find(u'/', Start);
    const auto Found = FSteps.find({Id, Path.substr(Start, Slash - Start)});
    Id = Found == FSteps.end() ? -1 : Found->second;
    Start = Slash + 1;
  }
  return Id;
}

std::u16string TEntryFolders::PathOf(int Id) const {
  // Filled with slashes first, so only the names need writing, deepest first. For "a/b/" the
  // length is 4: "b" goes to 4 - 1 - 1 = 2, then "a" to 2 - 1 - 1 = 0.
  std::u16string Path(FFolders[Id].PathLength, u'/');
  for (; FFolders[Id].Parent >= 0; Id = FFolders[Id].Parent) {
    const TFolder& Folder = FFolders[Id];
    Path.replace(Folder.PathLength - Folder.Name.size() - 1, Folder.Name.size(), Folder.Name);
  }
  return Path;
}

// Each folder is walked once however many of the chosen lie in it, so that choosing every row of
// a large archive costs one pass over its entries.
std::vector<int> TEntryFolders::EntriesBelow(const std::vector<int>& Entries, const std::vector<int>& Folders) const {
  std::vector<bool> Taken(FFolderOf.size(), false);
  std::vector<bool> Walked(FFolders.size(), false);
  std::vector<int> ToWalk;
  for (const int Entry : Entries) {
    if (Entry < 0 || static_cast<size_t>(Entry) >= FFolderOf.size()) continue;
    Taken[Entry] = true;
    const TFolder& Holder = FFolders[FFolderOf[Entry]];
    // Only an entry that names the folder itself brings in what lies below; a chosen file does not
    // pull in its neighbours.
    if (std::find(Holder.Own.begin(), Holder.Own.end(), Entry) != Holder.Own.end()) {
      ToWalk.push_back(FFolderOf[Entry]);
    }
  }
  for (const int Folder : Folders) {
    if (Folder >= 0 && static_cast<size_t>(Folder) < FFolders.size()) ToWalk.push_back(Folder);
  }
  while (!ToWalk.empty()) {
    const int Id = ToWalk.back();
    ToWalk.pop_back();
    if (Walked[Id]) continue;
    Walked[Id] = true;
    const TFolder& Folder = FFolders[Id];
    for (const int Entry : Folder.Own) Taken[Entry] = true;
    for (const int Entry : Folder.Files) Taken[Entry] = true;
    ToWalk.insert(ToWalk.end(), Folder.Folders.begin(), Folder.Folders.end());
  }
  std::vector<int> Chosen;
  for (size_t Index = 0; Index < Taken.size(); ++Index) {
    if (Taken[Index]) Chosen.push_back(static_cast<int>(Index));
  }
  return Chosen;
}

}  // namespace corvane
