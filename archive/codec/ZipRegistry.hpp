// The compression registry as the engine itself consults it, and what the engine knows of each
// method number. Internal to the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "archive/ZipFile.hpp"
#include "archive/format/ZipFormat.hpp"

namespace corvane {

// The pair registered for the method, or null. Shared, so that a registration made meanwhile on
// another thread replaces it without pulling it from under its reader.
std::shared_ptr<const TCompressionHandler> FindCompressionHandler(TZipCompression Compression);
// Whether the method is read by the engine's own stored or inflating stream, which a caller has
// not replaced: its data may then be read by other means that give the same bytes.
bool ReadsBuiltIn(TZipCompression Compression);

// The registered pair, unless there is none or the engine only reads the method: an add with it
// is then refused, before anything is written, as for a method not registered.
std::shared_ptr<const TCompressionHandler> FindCompressingHandler(TZipCompression Compression);
EZipException NotRegistered(TZipCompression Compression);

// Which built-in method a compressing constructor is, if any: the engine may then compress on
// worker threads and into buffers of its own, since the built-in ones look at nothing but the
// stream they are given and the size in the header.
enum TBuiltInMethod { bmNone, bmStored, bmDeflate, bmBzip2, bmXz, bmZstd };
TBuiltInMethod BuiltInMethodOf(const TStreamConstructor& CompressStream);

// Whether Level is one of the method's own; any level fits a method that is not built in, which
// takes none.
bool LevelFits(TBuiltInMethod Method, std::optional<int> Level);
// A compressor of a built-in method other than bmNone over Dest, at Level or at the method's
// default; SizeHint, when not 0, is the exact size of the data to come.
std::unique_ptr<TStream> MakeCompressor(TBuiltInMethod Method, std::optional<int> Level, TStream& Dest,
                                        uint64_t SizeHint);

// The format's version needed to extract an entry of the method, ZIP 2.0 at least.
uint16_t VersionNeededToExtract(TZipCompression Compression);

}  // namespace corvane
