// The compression registry as the engine itself consults it. Internal to the engine.
#pragma once

#include <memory>

#include "archive/ZipFile.hpp"
#include "archive/codec/MethodTable.hpp"

namespace corvane {

// The pair registered for the method, or null. Shared, so that a registration made meanwhile on
// another thread replaces it without pulling it from under its reader.
std::shared_ptr<const TCompressionHandler> FindCompressionHandler(TZipCompression Compression);
// Whether the method is read by the table's own decoder for it, which a caller has not replaced:
// its data may then be read by other means that give the same bytes.
bool ReadsBuiltIn(TZipCompression Compression);

// The registered pair, unless there is none or the engine only reads the method: an add with it
// is then refused, before anything is written, as for a method not registered.
std::shared_ptr<const TCompressionHandler> FindCompressingHandler(TZipCompression Compression);
EZipException NotRegistered(TZipCompression Compression);

// The row whose encoder a compressing constructor is, if it is the table's own: the engine may
// then compress on worker threads and into buffers of its own, since the table's encoders look
// at nothing but the stream they are given and the size in the header.
const TMethod* BuiltInMethodOf(const TStreamConstructor& CompressStream);

}  // namespace corvane
