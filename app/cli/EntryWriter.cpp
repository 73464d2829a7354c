#include "app/cli/EntryWriter.hpp"

#include "archive/LocalEntry.hpp"

namespace corvane {

void AddEntries(TZipFile& Zip, const std::vector<TPlannedEntry>& Entries, TZipCompression Compression, int Threads,
                bool Symlinks) {
  std::vector<TAddItem> Items;
  Items.reserve(Entries.size());
  for (const TPlannedEntry& Entry : Entries) {
    Items.push_back(LocalFileItem(Entry.Source, Entry.Name, Compression, Symlinks ? lpStore : lpFollow));
  }
  TAddOptions Options;
  Options.Threads = Threads;
  Zip.Add(Items, Options);
}

}  // namespace corvane
