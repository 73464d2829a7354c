// An entry's data as extraction, a test and reading into bytes take it: in one go where the
// entry is small and its method is built in, otherwise through the entry stream. Internal to the
// engine.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "archive/format/PieceIndex.hpp"
#include "archive/read/EntryStream.hpp"
#include "archive/read/PieceRead.hpp"

namespace corvane {

// Entries whose stored and uncompressed sizes are both at most this many bytes are read in one go:
// two buffers of it per thread keep every core's share of memory small. 0 reads every entry
// through its stream.
int64_t WholeEntryBound();
void SetWholeEntryBound(int64_t Bound);

// Where an entry's data goes by its pieces: Put at their places, and Restart to begin again from
// nothing where the pieces did not check out.
struct TPlacedTarget {
  TPlacedSink Put;
  std::function<void()> Restart;
};

class TEntryReader {
public:
  // As TEntryStream's, which refuses an entry the engine cannot read here.
  TEntryReader(TStream& Archive, int64_t DataStart, const TZipHeader& Central, const TZipHeader& Local,
               TZipFile& Zip, TFaultStyle Style);
  // An entry whose sizes are known only at its end, as TEntryStream's with Late: always through
  // its stream.
  TEntryReader(TStream& Archive, int64_t DataStart, const TZipHeader& Central, const TZipHeader& Local,
               TZipFile& Zip, TFaultStyle Style, TLateDescriptor Late);

  // The entry's data, of its declared size and CRC-32, when it is read in one go; valid until
  // this thread reads the next entry so. Empty where it is not, or where it does not check out:
  // Stream() then reads it again, and raises its fault as it puts it.
  std::optional<std::span<const uint8_t>> Whole();
  TEntryStream& Stream();
  // Hands the data to Sink, in one block or in many, as DrainEntry does; with nothing to hand it
  // to, or a Placed target, an entry with a sound piece index is read by its pieces, at once.
  void Drain(const TBlockSink& Sink, TProgressTally* Progress, const TPlacedTarget* Placed = nullptr);
  // Whether the entry has a sound piece index; ReadPieces reads it by it, as ReadByPieces does.
  bool Pieced() const { return FIndex.has_value(); }
  bool ReadPieces(const TPlacedSink& Sink, TProgressTally* Progress);

private:
  bool ReadWhole();

  TStream& FArchive;
  const int64_t FDataStart;
  const TZipHeader& FCentral;
  const TZipHeader& FLocal;
  TZipFile& FZip;
  const TFaultStyle FStyle;
  const TLateDescriptor FLate;
  std::span<const uint8_t> FWhole;
  bool FTried = false;
  std::optional<TEntryStream> FStream;
  std::optional<TPieceIndex> FIndex;
};

}  // namespace corvane
