/*
 * Turns each path the user gave into one group of items to add, in the order given. A path from
 * the file dialog, or one that is no directory, becomes a single item; other paths go through
 * PlanEntries, and each planned entry becomes an item.
 */
#include "ui/AddPlan.hpp"

#include "archive/EntryPlan.hpp"
#include "archive/LocalEntry.hpp"
#include "platform/Paths.hpp"

namespace corvane {

namespace {

std::vector<TAddItem> FolderItems(const std::u16string& Folder, const std::u16string& ArchivePath) {
  std::vector<TAddItem> Items;
  for (const TPlannedEntry& Entry : PlanEntries({Folder}, ArchivePath, {.Symlinks = false, .JunkPaths = true})) {
    Items.push_back(LocalFileItem(Entry.Source, Entry.Name));
  }
  return Items;
}

}  // namespace

std::vector<TAddGroup> AddGroups(const std::vector<std::u16string>& Paths, const std::u16string& ArchivePath,
                                 TAddSource Source) {
  std::vector<TAddGroup> Groups;
  for (const std::u16string& Path : Paths) {
    if (Source == asFileDialog || !DirectoryExists(Path)) {
      Groups.push_back({Path, false, {LocalFileItem(Path, ExtractFileName(Path))}});
      continue;
    }
    try {
      Groups.push_back({Path, true, FolderItems(Path, ArchivePath)});
    } catch (const Exception&) {
      // FolderItems throws before push_back runs, so a dropped folder that fails leaves no
      // half-filled group behind.
      if (Source != asDrop) throw;
    }
  }
  return Groups;
}

std::u16string ItemName(const TAddItem& Item) { return Item.Header.FileName.Text(); }

}  // namespace corvane
