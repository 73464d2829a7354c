// Every compression method the engine knows, one row each: its number and name, what a tool
// calls it, the version needed to extract it, its levels, its decoder and encoder, and whether
// a large file's data can be joined from pieces compressed at once. The registry, the method
// names, the versions, the compressors, the batch add's cutting and the tool's method options
// all read these rows: a method is its row and its codec file. Internal to the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "archive/Methods.hpp"
#include "archive/ZipFile.hpp"
#include "archive/format/ZipFormat.hpp"

namespace corvane {

// A stream that decompresses what it reads from Source, the entry's data from its position on.
using TDecoderMaker = std::unique_ptr<TStream> (*)(TStream& Source, const TZipHeader& LocalHeader);
// A stream that compresses what is written to it into Dest at Level; SizeHint, when not 0, is
// the exact size of the data to come.
using TEncoderMaker = std::unique_ptr<TStream> (*)(TStream& Dest, int Level, uint64_t SizeHint);
// One piece of a file's data compressed in memory, Last when no piece follows, so that the
// pieces in order are the method's data for the whole file. It may take Piece's bytes.
using TPieceEncoder = TBytes (*)(TBytes& Piece, int Level, bool Last);

struct TMethod {
  TZipCompression Number;
  std::u16string_view Name;        // CompressionMethodName's
  std::string_view ToolName = {};  // empty: not offered for adding by name
  uint16_t VersionNeeded = VersionDefault;
  std::optional<TMethodLevels> Levels = std::nullopt;  // none: the encoder takes no level
  std::string_view LevelNote = {};
  TDecoderMaker Decoder = nullptr;       // null: known by name only
  TEncoderMaker Encoder = nullptr;       // null: read, never written
  TPieceEncoder PieceEncoder = nullptr;  // null: compressed as one stream of the whole file
};

std::span<const TMethod> MethodTable();
// The row of exactly this number, or null.
const TMethod* FindMethod(TZipCompression Number);

// Whether Level is one of the method's own; any level fits where there is no row (a caller's
// method, which takes none).
bool LevelFits(const TMethod* Method, std::optional<int> Level);
// The method's encoder over Dest at Level or at its default; EArgumentOutOfRange for a level
// that does not fit.
std::unique_ptr<TStream> MakeCompressor(const TMethod& Method, std::optional<int> Level, TStream& Dest,
                                        uint64_t SizeHint);
// Level, or the method's default; 0 for a method without levels.
int LevelOr(const TMethod& Method, std::optional<int> Level);
// Input compressed in memory, byte for byte as the core Add's compressor makes it of data of up to
// 16 MiB: as one last piece where the method joins pieces, otherwise through its encoder in the
// core Add's buffers. Input's bytes may be taken.
TBytes CompressInMemory(const TMethod& Method, std::optional<int> Level, TBytes& Input);
// Whether data that the method made Compressed bytes of is better stored, as Info-ZIP stores
// it: where it did not shrink, an empty file among them.
bool BetterStored(const TMethod& Method, uint64_t Compressed, uint64_t DataSize);

// The format's version needed to extract an entry of the method, ZIP 2.0 at least.
uint16_t VersionNeededToExtract(TZipCompression Compression);

}  // namespace corvane
