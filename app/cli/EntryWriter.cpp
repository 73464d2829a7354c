/*
 * Turns planned entries into items for the archive object and hands them over in a single Add
 * call. NewerOnly thins out such a plan beforehand by comparing each entry with the one of the
 * same name in the archive; its result has the form AddEntries takes.
 */
#include "app/cli/EntryWriter.hpp"

#include "archive/EntryInfo.hpp"
#include "archive/LocalEntry.hpp"
#include "platform/FileStatus.hpp"

namespace corvane {

void AddEntries(TZipFile& Zip, const std::vector<TPlannedEntry>& Entries, const TCommandLine& Line) {
  std::vector<TAddItem> Items;
  Items.reserve(Entries.size());
  for (const TPlannedEntry& Entry : Entries) {
    TAddItem Item = LocalFileItem(Entry.Source, Entry.Name, Line.Method, Line.Symlinks ? lpStore : lpFollow);
    // An item without a source file name keeps the level that LocalFileItem gave it.
    if (!Item.FileName.empty()) Item.Level = Line.Level;
    Items.push_back(std::move(Item));
  }
  TAddOptions Options;
  Options.Threads = Line.Threads;
  Options.Existing = aeReplace;
  Options.StoreUnlessSmaller = true;
  Zip.Add(Items, Options);
}

namespace {

// An MS-DOS time keeps even seconds only: a file one second past its entry is the same file.
bool NewerThan(const TPlannedEntry& Entry, const TZipHeader& Central, bool Symlinks) {
  const std::optional<TFileTime> Stored = ModifiedTimeOf(Central);
  // An entry without a usable time counts as older, so its file is taken.
  if (!Stored) return true;
  const TFileTime Modified = FileStatusOf(Entry.Source, !Symlinks).Modified;
  // Without a zoned time, an entry at second 4 is not outdated by a file at second 5, but by one
  // at second 6. With a zoned time second 5 is enough.
  return Modified.Seconds > Stored->Seconds + (HasZonedTime(Central) ? 0 : 1);
}

}  // namespace

std::vector<TPlannedEntry> NewerOnly(const TZipFile& Zip, const std::vector<TPlannedEntry>& Entries,
                                     const TCommandLine& Line) {
  std::vector<TPlannedEntry> Kept;
  for (const TPlannedEntry& Entry : Entries) {
    const int Index = Zip.IndexOf(Entry.Name);
    // A negative index means the archive lacks the name: --update takes such an entry, --freshen
    // does not.
    const bool Take = Index < 0 ? Line.Update
                                : !Entry.IsFolder && NewerThan(Entry, Zip.GetFileInfo(Index), Line.Symlinks);
    if (Take) Kept.push_back(Entry);
  }
  return Kept;
}

}  // namespace corvane
