// The core Add in steps, which the batch add shares. Internal to the engine.
#pragma once

#include <cstdint>
#include <vector>

#include "archive/ZipFile.hpp"

namespace corvane {

// Begin checks that the entry fits and places it at the end of the data; WriteLocalHeader writes
// it there, with Data right behind it when the entry's data is at hand, and returns where the
// data begins; End takes the data's end, completes the local header (written again unless it
// went out complete) and records the entry. Nothing of the archive object changes before End, so
// a failed entry is written over by the next one or by the directory.
//
// Written Forward, the stream is never seeked back: a local header that goes out without its
// data says that a data descriptor follows the data, and End writes it there, with sizes of 64
// bits where the header has a ZIP64 field.
class TEntrySteps {
public:
  // The archive object's stream, end of entry data and entries.
  TEntrySteps(TStream& Stream, int64_t& EndFileData, std::vector<TZipHeader>& Files, bool Forward)
      : FStream(Stream), FEndFileData(EndFileData), FFiles(Files), FForward(Forward) {}

  void Begin(TZipHeader& LocalHeader, int64_t DataSize, const TZipHeader* CentralHeader);
  int64_t WriteLocalHeader(const TZipHeader& LocalHeader, const TBytes* Data = nullptr);
  void End(TZipHeader& LocalHeader, PZipHeader CentralHeader, int64_t EntryDataStart, int64_t EntryDataEnd,
           bool RewriteLocalHeader);

  // Appends an extra field to the central header of the entry End recorded last, where it
  // fits; one that does not, or an empty one, is left out.
  void AddCentralField(const TBytes& Field);

  TStream& Stream() { return FStream; }

private:
  TStream& FStream;
  int64_t& FEndFileData;
  std::vector<TZipHeader>& FFiles;
  const bool FForward;
  // The entry at hand holds its sizes in a ZIP64 field of its local header.
  bool FZip64Local = false;
  // A data descriptor follows the entry at hand's data.
  bool FDescriptor = false;
};

}  // namespace corvane
