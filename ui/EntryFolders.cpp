#include "ui/EntryFolders.hpp"

#include <algorithm>

namespace corvane {

namespace {

// "a/b/" for "a/b/c.txt" and for "a/b/c/"; empty for a name in the top folder.
std::u16string ParentPath(const std::u16string& Name) {
  if (Name.size() < 2) return {};
  const size_t Slash = Name.rfind(u'/', Name.size() - 2);
  return Slash == std::u16string::npos ? std::u16string() : Name.substr(0, Slash + 1);
}

bool IsFolderName(const std::u16string& Name) { return !Name.empty() && Name.back() == u'/'; }

}  // namespace

TEntryFolders::TEntryFolders() : FFolders(1), FPaths{{std::u16string(), Top}} {}

// Neighbouring names mostly share their folder, which is then looked up once.
TEntryFolders::TEntryFolders(size_t Count, const std::function<std::u16string(size_t Index)>& NameOf)
    : TEntryFolders() {
  const auto Find = [&](const std::u16string& Path) {
    if (const auto Found = FPaths.find(Path); Found != FPaths.end()) return Found->second;
    std::vector<std::u16string> Missing{Path};
    while (!FPaths.count(ParentPath(Missing.back()))) Missing.push_back(ParentPath(Missing.back()));
    int Id = FPaths.at(ParentPath(Missing.back()));
    for (auto Step = Missing.rbegin(); Step != Missing.rend(); ++Step) {
      const int Parent = Id;
      Id = static_cast<int>(FFolders.size());
      FFolders.push_back({*Step, Parent, {}, {}, {}});
      FFolders[Parent].Folders.push_back(Id);
      FPaths.emplace(*Step, Id);
    }
    return Id;
  };
  FFolderOf.resize(Count);
  std::u16string LastPath;
  int LastId = Top;
  for (size_t Index = 0; Index < Count; ++Index) {
    const std::u16string Name = NameOf(Index);
    const bool Folder = IsFolderName(Name);
    std::u16string Path = Folder ? Name : ParentPath(Name);
    if (Path != LastPath) {
      LastId = Find(Path);
      LastPath = std::move(Path);
    }
    FFolderOf[Index] = LastId;
    (Folder ? FFolders[LastId].Own : FFolders[LastId].Files).push_back(static_cast<int>(Index));
  }
}

TEntryFolders::TEntryFolders(const std::vector<std::u16string>& Names)
    : TEntryFolders(Names.size(), [&Names](size_t Index) { return Names[Index]; }) {}

int TEntryFolders::FolderAt(const std::u16string& Path) const {
  const auto Found = FPaths.find(Path);
  return Found == FPaths.end() ? -1 : Found->second;
}

std::u16string TEntryFolders::FolderName(int Id) const {
  const TFolder& Folder = FFolders[Id];
  if (Folder.Parent < 0) return {};
  const size_t Start = FFolders[Folder.Parent].Path.size();
  return Folder.Path.substr(Start, Folder.Path.size() - Start - 1);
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
