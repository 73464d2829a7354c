// Which entries files and folders on disk become, decided before the archive is touched: one walk
// and one naming for every front end that adds them.
#pragma once

#include <string>
#include <vector>

namespace corvane {

struct TPlannedEntry {
  std::u16string Source;  // the file or folder on disk
  std::u16string Name;    // the entry name, "/" between its parts; a folder's ends in "/"
  bool IsFolder = false;
};

struct TPlanRules {
  // A symbolic link, even one to a folder or to nothing, is planned as a file of its own, to be
  // stored as a link.
  bool Symlinks = false;
  // A file goes under its last name component, a folder's contents under the folder's own name.
  bool JunkPaths = false;
};

// In the order of Paths: a file under the relative path it is named by ("/" between its steps;
// a leading "/" and "." steps dropped; a ".." step refused with EInOutError naming the path); a
// folder as a folder entry of that name, then everything below it in listing order. The contents
// of ".", the root (and with JunkPaths "..") have no prefix. The archive at ArchivePath is left out
// wherever it is met. One file named twice is planned once; two that would get one name raise
// EInOutError naming both. A file that cannot be opened raises the platform's error.
std::vector<TPlannedEntry> PlanEntries(const std::vector<std::u16string>& Paths,
                                       const std::u16string& ArchivePath, const TPlanRules& Rules);

}  // namespace corvane
