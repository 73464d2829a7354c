// Reading a deflated entry by the pieces its index names (PieceIndex.hpp), at once on several
// threads: each piece inflated whole by libdeflate into a buffer of its thread and handed out at
// its place, the CRC-32s combined. Internal to the engine.
#pragma once

#include <cstdint>
#include <functional>

#include "archive/format/PieceIndex.hpp"
#include "platform/Stream.hpp"

namespace corvane {

class TProgressTally;

// Takes the Count bytes of the entry's data from Offset on; called from any of the threads, each
// with a place of its own.
using TPlacedSink = std::function<void(uint64_t Offset, const uint8_t* Data, size_t Count)>;

struct TPiecedEntry {
  TStream& Archive;  // its readers (OpenReader) read the pieces
  int64_t DataStart;
  uint64_t DataSize;
  uint32_t Crc;
  const TPieceIndex& Index;
};

// Inflates every unit of Entry on up to Threads threads (the calling one among them), hands each
// to Sink (null: dropped) and reports it to Progress (null: none) from the calling thread. True
// when every unit inflated to its size, ending where the next begins, and the CRC-32 matched;
// false otherwise, with nothing raised: the entry is then to be read from its start again. What
// Sink and Progress raise (a write refused, EZipAborted) is raised once every thread has stopped.
bool ReadByPieces(const TPiecedEntry& Entry, int Threads, const TPlacedSink& Sink, TProgressTally* Progress);

}  // namespace corvane
