// What the files and folders the user gives the window become, before the archive is touched.
#pragma once

#include <string>
#include <vector>

#include "archive/ZipFile.hpp"

namespace corvane {

// One path the user gave and the entries it becomes.
struct TAddGroup {
  std::u16string Path;
  bool IsFolder = false;
  std::vector<TAddItem> Items;
};

// Where the paths come from: the dialog of files, which offers files only, the dialog of folders,
// or a drop of both, which leaves out what it cannot add.
enum TAddSource { asFileDialog, asFolderDialog, asDrop };

// In the order of Paths: a file as an entry of its own name; from a folder dialog or a drop, a
// folder as corvane-zip add stores it, a folder entry of its own name and everything below it
// under that name, links followed, the archive at ArchivePath left out. A drop leaves out a folder
// that cannot be walked; otherwise its error is raised. A file is not opened here: the add
// reports it.
std::vector<TAddGroup> AddGroups(const std::vector<std::u16string>& Paths, const std::u16string& ArchivePath,
                                 TAddSource Source);

// The entry name an item is added under.
std::u16string ItemName(const TAddItem& Item);

}  // namespace corvane
