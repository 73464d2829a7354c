// Reading an archive from its local headers, where its central directory is missing or cannot be
// read (a download cut short, a copy that stopped when a disk filled), or where the archive comes
// through a pipe. Internal to the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/read/DataEnd.hpp"
#include "archive/read/EntryStream.hpp"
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
// Where the first local header from From on begins, whose name fits within the stream: where a
// stub ends; -1 where there is none.
int64_t FirstLocalHeader(TStream& Stream, int64_t From);

// What may stand where the walk is: a local header, what follows the entries, or neither.
enum TWalkRecord { wrLocalHeader, wrEntriesEnd, wrOther };
TWalkRecord WalkRecordAt(TStream& Stream, int64_t Position);

// One local header read whole, with the central header made from it.
struct TLocalStart {
  TZipHeader Local;    // ZIP64 sizes applied
  // With the local header's offset; for an entry with a data descriptor, its CRC-32 and sizes
  // are known only once its data's end is found.
  TZipHeader Central;
  int64_t DataStart = 0;
  std::u16string Name;  // as much of it as is there
  bool Whole = false;   // false: the header is cut short
};
TLocalStart ReadLocalStart(TStream& Stream, int64_t At);

// How the end of an entry's data is found: by its size, by decoding it to its method's own end,
// or by scanning it for a signed descriptor (TDescriptorScan).
enum TDataEndRule { erSize, erDecoding, erScan };
TDataEndRule DataEndRule(const TZipHeader& Local);
// Whether a scan checks the data's CRC-32 against the descriptor's: stored and not encrypted.
bool PlainStored(const TZipHeader& Local);

// Faults that end a walk.
inline constexpr const char* CutShort = "the entry is cut short";
inline constexpr const char* NoDescriptor = "no data descriptor agrees with the entry's data";
class ENoDescriptor final : public EZipException {
public:
  ENoDescriptor() : EZipException(NoDescriptor) {}
};
// A fault of the data's own, as the walk puts it.
std::string DamagedData(const std::exception& Error);

// The entry stream's end for erDecoding: the descriptor where the method's data ends, which must
// give what the data gave, found in Stream and kept in End; ENoDescriptor where none does.
TLateDescriptor DecodedEnd(TStream& Stream, int64_t DataStart, std::optional<TDataEnd>& End);
// For erScan: the descriptor that Scan, read to its end, stops at; ENoDescriptor where the
// stream ends first.
TLateDescriptor ScannedEnd(TDescriptorScan& Scan);

}  // namespace corvane
