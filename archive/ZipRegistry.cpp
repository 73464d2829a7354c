// The process-wide registry of compression methods and the display names of method numbers.
#include "archive/ZipRegistry.hpp"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "archive/ZStream.hpp"
#include "archive/ZipFormat.hpp"

namespace corvane {

namespace {

using TCompressionHandlers = std::unordered_map<TZipCompression, std::shared_ptr<const TCompressionHandler>>;
using TConstructorFunction = std::unique_ptr<TStream>(TStream&, TZipFile&, const TZipHeader&);

// Builds a new handler object and swaps the map's pointer to it, so a number registered twice
// keeps the later pair and a reader still holding the earlier one is undisturbed. It takes no lock
// itself: the map must be private to the caller, as in BuiltInHandlers, or held under the
// exclusive lock.
void AddOrReplace(TCompressionHandlers& Handlers, TZipCompression Compression, TStreamConstructor CompressStream,
                  TStreamConstructor DecompressStream) {
  Handlers.insert_or_assign(Compression, std::make_shared<const TCompressionHandler>(std::move(CompressStream),
                                                                                     std::move(DecompressStream)));
}

// Serves both directions, since stored bytes pass through unchanged. Its address also identifies
// the method in BuiltInMethodOf.
std::unique_ptr<TStream> StoredStream(TStream& InStream, TZipFile&, const TZipHeader&) {
  return std::make_unique<TStoredStream>(InStream);
}

// Window bits -15: raw deflate, no zlib header or trailer.
constexpr int RawDeflate = -15;

std::unique_ptr<TStream> DeflateStream(TStream& InStream, TZipFile&, const TZipHeader&) {
  return std::make_unique<TZCompressionStream>(InStream, zcDefault, RawDeflate);
}

std::unique_ptr<TStream> InflateStream(TStream& InStream, TZipFile&, const TZipHeader&) {
  return std::make_unique<TZDecompressionStream>(InStream, RawDeflate);
}

TCompressionHandlers BuiltInHandlers() {
  TCompressionHandlers Handlers;
  AddOrReplace(Handlers, MethodStored, StoredStream, StoredStream);
  AddOrReplace(Handlers, MethodDeflate, DeflateStream, InflateStream);
  return Handlers;
}

// Filled on first use, so it is complete before any archive operation can look into it; the lock
// lets threads look up while another registers.
struct TRegistry {
  std::shared_mutex Lock;
  TCompressionHandlers Handlers = BuiltInHandlers();
};

// A function-local static is initialized exactly once even when threads race for it, and does not
// depend on the order in which translation units start up.
TRegistry& CompressionHandlers() {
  static TRegistry Registry;
  return Registry;
}

}  // namespace

// Position and size are those of the wrapped stream, not counted from where an entry's data
// begins.
int32_t TStoredStream::Read(void* Buffer, int32_t Count) { return FStream.Read(Buffer, Count); }
int32_t TStoredStream::Write(const void* Buffer, int32_t Count) { return FStream.Write(Buffer, Count); }
int64_t TStoredStream::Seek(int64_t Offset, TSeekOrigin Origin) { return FStream.Seek(Offset, Origin); }
int64_t TStoredStream::Size() { return FStream.Size(); }

std::shared_ptr<const TCompressionHandler> FindCompressionHandler(TZipCompression Compression) {
  TRegistry& Registry = CompressionHandlers();
  const std::shared_lock Reading(Registry.Lock);
  const auto Found = Registry.Handlers.find(Compression);
  // The shared pointer is copied while the lock is still held. The caller then uses the handler
  // without the lock, even if the number is registered anew in the meantime.
  return Found == Registry.Handlers.end() ? nullptr : Found->second;
}

// Compares function addresses. target gives null unless the constructor holds a plain function
// pointer of exactly this type, so a lambda or an empty constructor counts as bmNone, and so does
// a function other than the two compressing ones, InflateStream included.
TBuiltInMethod BuiltInMethodOf(const TStreamConstructor& CompressStream) {
  const auto* Function = CompressStream.target<TConstructorFunction*>();
  if (Function == nullptr) return bmNone;
  if (*Function == &StoredStream) return bmStored;
  if (*Function == &DeflateStream) return bmDeflate;
  return bmNone;
}

void TZipFile::RegisterCompressionHandler(TZipCompression Compression, TStreamConstructor CompressStream,
                                          TStreamConstructor DecompressStream) {
  TRegistry& Registry = CompressionHandlers();
  const std::unique_lock Writing(Registry.Lock);
  AddOrReplace(Registry.Handlers, Compression, std::move(CompressStream), std::move(DecompressStream));
}

bool TZipFile::IsCompressionRegistered(TZipCompression Compression) {
  return FindCompressionHandler(Compression) != nullptr;
}

// Returns a copy of the pair, which later registrations do not change. An unregistered number
// raises EListError, where FindCompressionHandler gives null.
TCompressionHandler TZipFile::CompressionHandler(TZipCompression Compression) {
  const std::shared_ptr<const TCompressionHandler> Found = FindCompressionHandler(Compression);
  if (!Found) throw EListError();
  return *Found;
}

std::u16string CompressionMethodName(TZipCompression Compression) {
  // Numbers from 128 up repeat the names of the lower half: 136 % 128 is 8, hence "Deflated". Gaps
  // such as 11 fall to "Unknown".
  switch (Compression % 128) {
    case 0: return u"Stored";
    case 1: return u"Shrunk";
    case 2: return u"Reduced1";
    case 3: return u"Reduced2";
    case 4: return u"Reduced3";
    case 5: return u"Reduced4";
    case 6: return u"Imploded";
    case 7: return u"Tokenized";
    case 8: return u"Deflated";
    case 9: return u"Deflated64";
    case 10: return u"Imploded(TERSE)";
    case 12: return u"BZIP2";
    case 14: return u"LZMA";
    case 18: return u"TERSE";
    case 19: return u"LZ77";
    case 97: return u"WavPack";
    case 98: return u"PPMd version I, Rev 1";
    default: return u"Unknown";
  }
}

}  // namespace corvane
