/*
 * Holds one sample archive and the entries it must give back, each built on first use and kept for
 * later callers. The archive is packed from the entry list's data, in the same order, so an index
 * means the same entry in both. EntriesOf cuts out what lies before the directory, and
 * ExpectArchiveHolds reads an archive back through TZipFile and compares it with a list.
 */
#include "tests/faults/FaultFixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "archive/ZipFile.hpp"
#include "tests/support/ArchiveBuilder.hpp"
#include "tests/support/Data.hpp"

namespace corvane::test {

const std::vector<TExpectedEntry>& SampleEntries() {
  static const std::vector<TExpectedEntry> Entries = {
      {u"dir/", {}},
      {u"dir/stored.txt", BytesOf("stored, as it is")},
      {u"deflated.bin", MixedData(700000, 3)},
      {u"descriptor.txt", MixedData(5000, 4)},
  };
  return Entries;
}

const TBytes& SampleArchive() {
  static const TBytes Archive = [] {
    const auto& E = SampleEntries();
    return BuildArchive({RawEntry("dir/", {}, 0), RawEntry("dir/stored.txt", E[1].Data, 0),
                         RawEntry("deflated.bin", E[2].Data, 8),
                         RawDescriptorEntry("descriptor.txt", E[3].Data, 8)});
  }();
  return Archive;
}

TBytes EntriesOf(const TZipFile& Zip, const TBytes& Archive) {
  constexpr size_t LocalHeaderSize = 30;
  size_t End = 0;
  for (const TZipHeader& Entry : Zip.FileInfos()) {
    // The furthest end wins, so the directory's order does not matter. A stored 3-byte entry named
    // two.bin at offset 0, without an extra field, ends at 30 + 7 + 0 + 3 = 40.
    End = std::max<size_t>(End, size_t{Entry.LocalHeaderOffset} + LocalHeaderSize + Entry.FileNameLength +
                                    Entry.ExtraFieldLength + Entry.CompressedSize);
  }
  return TBytes(Archive.begin(), Archive.begin() + static_cast<ptrdiff_t>(End));
}

void ExpectArchiveHolds(const TBytes& Archive, const std::vector<TExpectedEntry>& Entries, const TBytes& Prefix) {
  // The sizes are compared first because std::equal would read past the end of an archive shorter
  // than the prefix.
  EXPECT_TRUE(Archive.size() >= Prefix.size() && std::equal(Prefix.begin(), Prefix.end(), Archive.begin()))
      << "what was complete before is not as it was";
  TMemoryStream Stream(Archive);
  TZipFile Zip;
  Zip.Open(Stream, zmRead);
  ASSERT_EQ(Zip.FileCount(), static_cast<int>(Entries.size()));
  for (size_t Index = 0; Index < Entries.size(); ++Index) {
    EXPECT_EQ(Zip.GetFileName(static_cast<int>(Index)), Entries[Index].Name);
    TBytes Data;
    Zip.Read(static_cast<int>(Index), Data);
    EXPECT_EQ(Data, Entries[Index].Data) << Utf16ToUtf8(Entries[Index].Name);
  }
  Zip.Close();
}

}  // namespace corvane::test
