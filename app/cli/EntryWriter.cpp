#include "app/cli/EntryWriter.hpp"

#include "archive/LocalEntry.hpp"

namespace corvane {

void AddEntries(TZipFile& Zip, const std::vector<TPlannedEntry>& Entries, TZipCompression Compression,
                std::optional<int> Level, int Threads, bool Symlinks) {
  std::vector<TAddItem> Items;
  Items.reserve(Entries.size());
  for (const TPlannedEntry& Entry : Entries) {
    TAddItem Item = LocalFileItem(Entry.Source, Entry.Name, Compression, Symlinks ? lpStore : lpFollow);
    if (!Item.FileName.empty()) Item.Level = Level;
    Items.push_back(std::move(Item));
  }
  TAddOptions Options;
  Options.Threads = Threads;
  Zip.Add(Items, Options);
}

}  // namespace corvane
