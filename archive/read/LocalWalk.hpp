// Reading an archive from its local headers, where its central directory is missing or cannot be
// read: a download cut short, a copy that stopped when a disk filled. Internal to the engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/ZipFile.hpp"

namespace corvane {

struct TLocalWalk {
  // One central header for each whole entry, made from its local header and, for an entry with a
  // data descriptor, from the descriptor that ends its data. LocalHeaderOffset counts from Base.
  std::vector<TZipHeader> Entries;
  // Whether a local header was found at all.
  bool FoundLocalHeader = false;
  // Right after the last whole entry (or where the first local header would be): where the
  // headers stop making sense, a position in the stream.
  int64_t StopOffset = 0;
  // What stands at StopOffset where it is neither a central directory, an end record nor the end
  // of the stream; empty where the walk ended cleanly.
  std::string StopFault;
  // The entry whose header begins at StopOffset and that is cut short or damaged; empty if none.
  std::u16string BrokenEntry;
};

// Walks the local headers from Base on (after a stub, if Base holds none), one entry after the
// other: an entry's data ends at its compressed size or, for an entry with a data descriptor,
// where its compressed stream ends, and for a stored or encrypted one at the first signed
// descriptor whose sizes (and, stored, CRC-32) match the bytes before it; the descriptor must
// agree with the data in either case. Zip makes the decompressors, as reading an entry does.
TLocalWalk WalkLocalHeaders(TStream& Stream, int64_t Base, TZipFile& Zip);

// Whether a local header's signature stands at Position.
bool LocalHeaderAt(TStream& Stream, int64_t Position);

}  // namespace corvane
