// The archive the fault sweeps work on, and the check that an archive holds what it should.
#pragma once

#include <string>
#include <vector>

#include "archive/ZipFile.hpp"
#include "platform/Stream.hpp"

namespace corvane::test {

struct TExpectedEntry {
  std::u16string Name;
  TBytes Data;
};

// A folder entry, a stored one, a deflated one larger than the copy, inflate and cache buffers,
// and a deflated one with a data descriptor.
const std::vector<TExpectedEntry>& SampleEntries();
const TBytes& SampleArchive();

// The local headers and data of Zip's entries as Archive holds them: what the central directory
// will be written after.
TBytes EntriesOf(const TZipFile& Zip, const TBytes& Archive);

// Opens a copy of Archive and reads every entry: exactly these names, in order, each with its
// data; and, when Prefix is given, Archive begins with it.
void ExpectArchiveHolds(const TBytes& Archive, const std::vector<TExpectedEntry>& Entries,
                        const TBytes& Prefix = {});

}  // namespace corvane::test
