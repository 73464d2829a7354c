// The folders that an archive's entry names make, "/" between the steps: each folder's
// subfolders and files, also for folders that have no entry of their own. A folder's row stands
// for the folder and everything below it, for every action on the rows chosen in the list.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace corvane {

class TEntryFolders {
public:
  // A folder keeps its own step of the path, not the whole path: a name of thousands of steps
  // costs its length once, not once a step.
  struct TFolder {
    std::u16string Name;    // "b" for "a/b/"; empty for the top folder
    size_t PathLength = 0;  // of "a/b/"
    int Parent = -1;        // none for the top folder
    // The entries named Path, first the one that stands for the folder; none for a folder that
    // only the names below it make.
    std::vector<int> Own;
    std::vector<int> Folders;  // in the order the names first make them
    std::vector<int> Files;    // in entry order
  };

  static constexpr int Top = 0;

  TEntryFolders();
  // NameOf(i) is entry i's name, for i below Count.
  TEntryFolders(size_t Count, const std::function<std::u16string(size_t Index)>& NameOf);
  explicit TEntryFolders(const std::vector<std::u16string>& Names);

  const TFolder& Folder(int Id) const { return FFolders[Id]; }
  // The folder that holds the entry, or for a folder's entry the folder it names.
  int FolderOf(int Entry) const { return FFolderOf[Entry]; }
  // The folder of that path, "a/b/"; -1 when no name makes it.
  int FolderAt(const std::u16string& Path) const;
  // "a/b/"; empty for the top folder.
  std::u16string PathOf(int Id) const;

  // The entries that the chosen entries and folders stand for, ascending and each once: every
  // one of them, and for a folder (a name that ends in "/") every entry whose name lies below it.
  std::vector<int> EntriesBelow(const std::vector<int>& Entries, const std::vector<int>& Folders = {}) const;

private:
  struct TStepHash {
    size_t operator()(const std::pair<int, std::u16string>& Step) const;
  };

  // The subfolder of Parent whose step is Name, made when it is not there yet.
  int Subfolder(int Parent, const std::u16string& Name);

  std::vector<TFolder> FFolders;
  std::vector<int> FFolderOf;  // by entry
  // Each folder by its parent and its step.
  std::unordered_map<std::pair<int, std::u16string>, int, TStepHash> FSteps;
};

}  // namespace corvane
