// The method table.
#include "archive/codec/MethodTable.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <type_traits>
#include <vector>

#include "archive/ZStream.hpp"
#include "archive/codec/Bzip2Stream.hpp"
#include "archive/codec/LzmaStream.hpp"
#include "archive/codec/ZstdStream.hpp"
#include "archive/codec/deflate/Deflate64Stream.hpp"
#include "archive/codec/deflate/DeflatePiece.hpp"
#include "archive/codec/deflate/PieceDeflateStream.hpp"
#include "archive/format/ZipRecords.hpp"

namespace corvane {

namespace {

// Gives every decoder class the one signature the table stores. The constructor is chosen at
// compile time: a class that can take the local header gets it, as TLzmaDecompressionStream does
// for its flags and size, and the others get the source alone.
template <typename TDecoder>
std::unique_ptr<TStream> Decode(TStream& Source, const TZipHeader& LocalHeader) {
  if constexpr (std::is_constructible_v<TDecoder, TStream&, const TZipHeader&>) {
    return std::make_unique<TDecoder>(Source, LocalHeader);
  } else {
    return std::make_unique<TDecoder>(Source);
  }
}

// The same for encoders, trying the fullest constructor first: xz takes level and size hint, bzip2
// the level, stored neither. Arguments a class has no use for are dropped silently.
template <typename TEncoder>
std::unique_ptr<TStream> Encode(TStream& Dest, int Level, uint64_t SizeHint) {
  if constexpr (std::is_constructible_v<TEncoder, TStream&, int, uint64_t>) {
    return std::make_unique<TEncoder>(Dest, Level, SizeHint);
  } else if constexpr (std::is_constructible_v<TEncoder, TStream&, int>) {
    return std::make_unique<TEncoder>(Dest, Level);
  } else {
    return std::make_unique<TEncoder>(Dest);
  }
}

// Window bits -15: raw deflate, no zlib header or trailer.
std::unique_ptr<TStream> RawInflate(TStream& Source, const TZipHeader&) {
  return std::make_unique<TZDecompressionStream>(Source, -15);
}

// Fits DeflatePiece to the table's piece signature. The input is only read here, whereas
// StorePiece moves it away.
TBytes DeflatePieceOf(TBytes& Piece, int Level, bool Last) {
  return DeflatePiece(Piece.data(), Piece.size(), Level, Last);
}

// Stored data is its own pieces.
TBytes StorePiece(TBytes& Piece, int, bool) { return std::move(Piece); }

// Those an add can use first, in the order a tool lists them, then those only read, then those
// known by name.
constexpr TMethod Methods[] = {
    {.Number = MethodStored,
     .Name = u"Stored",
     .ToolName = "store",
     .Decoder = Decode<TStoredStream>,
     .Encoder = Encode<TStoredStream>,
     .PieceEncoder = StorePiece},
    // libdeflate's levels; 10 to 12 search far harder, two to three times slower than 9 on text.
    {.Number = MethodDeflate,
     .Name = u"Deflated",
     .ToolName = "deflate",
     .Levels = TMethodLevels{1, 12, 6},
     .LevelNote = "1 the fastest, 12 the smallest, 10-12 far slower than 9 for a few per cent less",
     .Decoder = RawInflate,
     .Encoder = Encode<TPieceDeflateStream>,
     .PieceEncoder = DeflatePieceOf},
    {.Number = MethodBzip2,
     .Name = u"BZIP2",
     .ToolName = "bzip2",
     .VersionNeeded = 46,
     .Levels = TMethodLevels{1, 9, 9},
     .Decoder = Decode<TBzip2DecompressionStream>,
     .Encoder = Encode<TBzip2CompressionStream>},
    {.Number = MethodXz,
     .Name = u"XZ",
     .ToolName = "xz",
     .VersionNeeded = 63,
     .Levels = TMethodLevels{0, 9, 6},
     .Decoder = Decode<TXzDecompressionStream>,
     .Encoder = Encode<TXzCompressionStream>},
    {.Number = MethodZstd,
     .Name = u"Zstandard",
     .ToolName = "zstd",
     .VersionNeeded = 63,
     .Levels = TMethodLevels{1, 19, 3},
     .Decoder = Decode<TZstdDecompressionStream>,
     .Encoder = Encode<TZstdCompressionStream>},
    {.Number = MethodDeflate64, .Name = u"Deflated64", .VersionNeeded = 21, .Decoder = Decode<TDeflate64Stream>},
    {.Number = MethodLzma, .Name = u"LZMA", .VersionNeeded = 63, .Decoder = Decode<TLzmaDecompressionStream>},
    {.Number = 1, .Name = u"Shrunk"},
    {.Number = 2, .Name = u"Reduced1"},
    {.Number = 3, .Name = u"Reduced2"},
    {.Number = 4, .Name = u"Reduced3"},
    {.Number = 5, .Name = u"Reduced4"},
    {.Number = 6, .Name = u"Imploded"},
    {.Number = 7, .Name = u"Tokenized"},
    {.Number = 10, .Name = u"Imploded(TERSE)"},
    {.Number = 18, .Name = u"TERSE"},
    {.Number = 19, .Name = u"LZ77"},
    {.Number = 97, .Name = u"WavPack"},
    {.Number = MethodPpmd, .Name = u"PPMd version I, Rev 1"},
    // An encryption rather than a method: the real one is in the entry's extra field.
    {.Number = MethodAes, .Name = u"AES", .VersionNeeded = VersionAes},
};

// Each number's row, found without a search: the name is asked for once an entry when listing.
constexpr std::array<const TMethod*, 256> RowsByNumber = [] {
  // Starts out all null, so a number without a row stays null. Were two rows to share a number,
  // the later one would win.
  std::array<const TMethod*, 256> Rows{};
  for (const TMethod& Method : Methods) Rows[Method.Number] = &Method;
  return Rows;
}();

}  // namespace

// The rows have static storage, so the span and pointers into it stay valid for the whole run.
std::span<const TMethod> MethodTable() { return Methods; }

// Null for a number the table does not list. A row alone does not mean the method can be used:
// those known only by name have neither Decoder nor Encoder.
const TMethod* FindMethod(TZipCompression Number) { return RowsByNumber[Number]; }

// No level asked for always fits, and so does any level for a method without a row. A method with
// no level range refuses every explicit level: 12 fits deflate, 13 does not, and 6 does not fit
// stored.
bool LevelFits(const TMethod* Method, std::optional<int> Level) {
  if (!Level || Method == nullptr) return true;
  return Method->Levels && *Level >= Method->Levels->Min && *Level <= Method->Levels->Max;
}

// Does no range check; an explicit level is returned as given. The 0 for a method without levels
// is only a filler.
int LevelOr(const TMethod& Method, std::optional<int> Level) {
  return Level.value_or(Method.Levels ? Method.Levels->Default : 0);
}

std::unique_ptr<TStream> MakeCompressor(const TMethod& Method, std::optional<int> Level, TStream& Dest,
                                        uint64_t SizeHint) {
  // Refuses methods that can only be read or named, such as Deflate64, as well as a level outside
  // the method's range. The Encoder check also keeps the call below from going through a null
  // pointer.
  if (Method.Encoder == nullptr || !LevelFits(&Method, Level)) throw EArgumentOutOfRange();
  return Method.Encoder(Dest, LevelOr(Method, Level), SizeHint);
}

// Compresses the whole input in one go, through the piece encoder where there is one and otherwise
// through a stream into memory. Input may be moved from, as stored data is, so the caller must not
// count on its contents afterwards.
TBytes CompressInMemory(const TMethod& Method, std::optional<int> Level, TBytes& Input) {
  if (Method.PieceEncoder != nullptr) return Method.PieceEncoder(Input, LevelOr(Method, Level), true);
  TMemoryStream Output;
  // Room for the most that deflate makes of it, so the bytes are never moved to grow.
  Output.Bytes().reserve(compressBound(static_cast<uLong>(Input.size())));
  const std::unique_ptr<TStream> Compressor = MakeCompressor(Method, Level, Output, Input.size());
  // Hands over at most AddBufferSize bytes at a time. Empty input skips the loop, and Finish alone
  // then writes the codec's empty stream.
  for (size_t Done = 0; Done < Input.size();) {
    const size_t Length = std::min<size_t>(Input.size() - Done, AddBufferSize);
    Compressor->WriteBuffer(Input.data() + Done, static_cast<int64_t>(Length));
    Done += Length;
  }
  // Cannot be left to the destructor, which would swallow errors and run only after the bytes have
  // been moved out. Having run here, it makes the destructor's own Finish do nothing.
  Compressor->Finish();
  return std::move(Output.Bytes());
}

// A tie counts for storing: 100 bytes that compress to 100 gain nothing and would still need
// decoding, while 99 keeps the method. Stored data itself always gives false, as there is nothing
// to fall back to.
bool BetterStored(const TMethod& Method, uint64_t Compressed, uint64_t DataSize) {
  return Method.Number != MethodStored && Compressed >= DataSize;
}

// A number without a row gets the default version instead of an error.
uint16_t VersionNeededToExtract(TZipCompression Compression) {
  const TMethod* Method = FindMethod(Compression);
  return Method ? Method->VersionNeeded : VersionDefault;
}

std::u16string CompressionMethodName(TZipCompression Compression) {
  // Only the low seven bits choose the name, so 136 reads as 8, "Deflated". FindMethod itself
  // takes the number unreduced, so lookups for coding do not fold this way.
  const TMethod* Method = FindMethod(Compression % 128);
  return std::u16string(Method ? Method->Name : u"Unknown");
}

// Built on the first call and unchanged after that, so the returned span stays valid. Rows without
// a ToolName are left out and the rest keep the table's order, from store to zstd; reordering
// Methods therefore reorders this list too.
std::span<const TNamedMethod> NamedMethods() {
  static const std::vector<TNamedMethod> Named = [] {
    std::vector<TNamedMethod> Rows;
    for (const TMethod& Method : Methods) {
      if (!Method.ToolName.empty())
        Rows.push_back({Method.ToolName, Method.Number, Method.Levels, Method.LevelNote});
    }
    return Rows;
  }();
  return Named;
}

}  // namespace corvane
