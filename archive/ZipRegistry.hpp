// The compression registry as the engine itself consults it. Internal to the engine.
#pragma once

#include <memory>

#include "archive/ZipFile.hpp"

namespace corvane {

// The pair registered for the method, or null. Shared, so that a registration made meanwhile on
// another thread replaces it without pulling it from under its reader.
std::shared_ptr<const TCompressionHandler> FindCompressionHandler(TZipCompression Compression);

// Which built-in method a compressing constructor is, if any: the engine may then compress on
// worker threads and into buffers of its own, since the built-in ones look at nothing but the
// stream they are given.
enum TBuiltInMethod { bmNone, bmStored, bmDeflate };
TBuiltInMethod BuiltInMethodOf(const TStreamConstructor& CompressStream);

}  // namespace corvane
