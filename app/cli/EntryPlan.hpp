// Which entries the paths given to create and add become, decided before the archive is touched.
#pragma once

#include <string>
#include <vector>

namespace corvane {

struct TPlannedEntry {
  std::u16string Source;  // the file or folder on disk
  std::u16string Name;    // the entry name, "/" between its parts; a folder's ends in "/"
  bool IsFolder = false;
};

// In the order of Paths: a file under its own name; a folder as a folder entry of its own name,
// then everything below it in listing order. The contents of ".", ".." and the root have no
// prefix. The archive at ArchivePath is left out wherever it is met. A file that cannot be opened
// raises the platform's error. With Symlinks a symbolic link, even one to a folder or to nothing,
// is planned as a file of its own, to be stored as a link.
std::vector<TPlannedEntry> PlanEntries(const std::vector<std::u16string>& Paths,
                                       const std::u16string& ArchivePath, bool Symlinks = false);

}  // namespace corvane
