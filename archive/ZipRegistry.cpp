// The process-wide registry of compression methods and the display names of method numbers.
#include <unordered_map>

#include "archive/ZStream.hpp"
#include "archive/ZipFile.hpp"

namespace corvane {

namespace {

using TCompressionHandlers = std::unordered_map<TZipCompression, TCompressionHandler>;

void AddOrReplace(TCompressionHandlers& Handlers, TZipCompression Compression, TStreamConstructor CompressStream,
                  TStreamConstructor DecompressStream) {
  Handlers.insert_or_assign(Compression, TCompressionHandler(std::move(CompressStream), std::move(DecompressStream)));
}

std::unique_ptr<TStream> StoredStream(TStream& InStream, TZipFile&, const TZipHeader&) {
  return std::make_unique<TStoredStream>(InStream);
}

// Window bits -15: raw deflate, no zlib header or trailer.
constexpr int RawDeflate = -15;

TCompressionHandlers BuiltInHandlers() {
  TCompressionHandlers Handlers;
  AddOrReplace(Handlers, 0, StoredStream, StoredStream);
  AddOrReplace(
      Handlers, 8,
      [](TStream& InStream, TZipFile&, const TZipHeader&) -> std::unique_ptr<TStream> {
        return std::make_unique<TZCompressionStream>(InStream, zcDefault, RawDeflate);
      },
      [](TStream& InStream, TZipFile&, const TZipHeader&) -> std::unique_ptr<TStream> {
        return std::make_unique<TZDecompressionStream>(InStream, RawDeflate);
      });
  return Handlers;
}

// Set up on first use, so it is complete before any archive operation can look into it.
TCompressionHandlers& CompressionHandlers() {
  static TCompressionHandlers Handlers = BuiltInHandlers();
  return Handlers;
}

}  // namespace

void TZipFile::RegisterCompressionHandler(TZipCompression Compression, TStreamConstructor CompressStream,
                                          TStreamConstructor DecompressStream) {
  AddOrReplace(CompressionHandlers(), Compression, std::move(CompressStream), std::move(DecompressStream));
}

bool TZipFile::IsCompressionRegistered(TZipCompression Compression) {
  return CompressionHandlers().contains(Compression);
}

TCompressionHandler TZipFile::CompressionHandler(TZipCompression Compression) {
  const auto Found = CompressionHandlers().find(Compression);
  if (Found == CompressionHandlers().end()) throw EListError();
  return Found->second;
}

std::u16string CompressionMethodName(TZipCompression Compression) {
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
