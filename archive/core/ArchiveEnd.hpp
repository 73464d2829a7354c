// Finding where an archive's central directory is: the end records, read as the best readers
// read them. Internal to the engine.
#pragma once

#include <cstdint>
#include <optional>

#include "archive/format/ZipRecords.hpp"

namespace corvane {

struct TArchiveEnd {
  int64_t EndRecordStart = 0;  // the end record's signature
  uint16_t CommentLength = 0;
  // As the end records give them, the ZIP64 one where there is one.
  uint64_t TotalEntries = 0;
  uint64_t DirectorySize = 0;
  uint64_t DirectoryOffset = 0;
  // Where the directory's records must end: the ZIP64 end record, or else the end record.
  int64_t DirectoryEnd = 0;
  // Added to every offset the archive gives: the bytes that stand before an archive whose
  // offsets were not adjusted to them (a self-extractor's stub).
  int64_t Shift = 0;
  // A disk number other than 0: a part of a split or spanned archive.
  bool Split = false;
};

// Going back from the end of Stream, the first end record whose comment reaches the end of the
// stream and whose directory stands where it says, or where it would stand behind a stub; where
// none does, the last end record of the stream as it is. Nothing where there is no end record.
std::optional<TArchiveEnd> FindArchiveEnd(TStream& Stream);

}  // namespace corvane
