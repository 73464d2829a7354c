// The process-wide registry of compression methods and what the engine knows of method numbers.
#include "archive/codec/ZipRegistry.hpp"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "archive/codec/Bzip2Stream.hpp"
#include "archive/codec/deflate/Deflate64Stream.hpp"
#include "archive/codec/LzmaStream.hpp"
#include "archive/codec/deflate/PieceDeflateStream.hpp"
#include "archive/codec/deflate/WholeDeflate.hpp"
#include "archive/ZStream.hpp"
#include "archive/format/ZipFormat.hpp"
#include "archive/codec/ZstdStream.hpp"

namespace corvane {

namespace {

using TCompressionHandlers = std::unordered_map<TZipCompression, std::shared_ptr<const TCompressionHandler>>;
using TConstructorFunction = std::unique_ptr<TStream>(TStream&, TZipFile&, const TZipHeader&);

void AddOrReplace(TCompressionHandlers& Handlers, TZipCompression Compression, TStreamConstructor CompressStream,
                  TStreamConstructor DecompressStream) {
  Handlers.insert_or_assign(Compression, std::make_shared<const TCompressionHandler>(
                                             std::move(CompressStream), std::move(DecompressStream)));
}

// Window bits -15: raw deflate, no zlib header or trailer.
constexpr int RawDeflate = -15;

std::unique_ptr<TStream> StoredStream(TStream& InStream, TZipFile&, const TZipHeader&) {
  return std::make_unique<TStoredStream>(InStream);
}

std::unique_ptr<TStream> InflateStream(TStream& InStream, TZipFile&, const TZipHeader&) {
  return std::make_unique<TZDecompressionStream>(InStream, RawDeflate);
}

template <TBuiltInMethod Method>
std::unique_ptr<TStream> CompressingStream(TStream& OutStream, TZipFile&, const TZipHeader& Header) {
  return MakeCompressor(Method, std::nullopt, OutStream, Header.UncompressedSize);
}

template <typename TDecompressor>
std::unique_ptr<TStream> DecompressingStream(TStream& InStream, TZipFile&, const TZipHeader&) {
  return std::make_unique<TDecompressor>(InStream);
}

std::unique_ptr<TStream> LzmaStream(TStream& InStream, TZipFile&, const TZipHeader& LocalHeader) {
  return std::make_unique<TLzmaDecompressionStream>(InStream, LocalHeader);
}

// The compressing half of a method the engine only reads.
std::unique_ptr<TStream> RefusedStream(TStream&, TZipFile&, const TZipHeader& Header) {
  throw NotRegistered(static_cast<TZipCompression>(Header.CompressionMethod));
}

// The built-in compressing constructors, by the method they are.
struct TBuiltInCompressor {
  TConstructorFunction* Function;
  TBuiltInMethod Method;
};
constexpr TBuiltInCompressor BuiltInCompressors[] = {
    {&StoredStream, bmStored},
    {&CompressingStream<bmDeflate>, bmDeflate},
    {&CompressingStream<bmBzip2>, bmBzip2},
    {&CompressingStream<bmXz>, bmXz},
    {&CompressingStream<bmZstd>, bmZstd},
};

TCompressionHandlers BuiltInHandlers() {
  TCompressionHandlers Handlers;
  AddOrReplace(Handlers, MethodStored, StoredStream, StoredStream);
  AddOrReplace(Handlers, MethodDeflate, CompressingStream<bmDeflate>, InflateStream);
  AddOrReplace(Handlers, MethodDeflate64, RefusedStream, DecompressingStream<TDeflate64Stream>);
  AddOrReplace(Handlers, MethodBzip2, CompressingStream<bmBzip2>, DecompressingStream<TBzip2DecompressionStream>);
  AddOrReplace(Handlers, MethodLzma, RefusedStream, LzmaStream);
  AddOrReplace(Handlers, MethodZstd, CompressingStream<bmZstd>, DecompressingStream<TZstdDecompressionStream>);
  AddOrReplace(Handlers, MethodXz, CompressingStream<bmXz>, DecompressingStream<TXzDecompressionStream>);
  return Handlers;
}

// Filled on first use, so it is complete before any archive operation can look into it; the lock
// lets threads look up while another registers.
struct TRegistry {
  std::shared_mutex Lock;
  TCompressionHandlers Handlers = BuiltInHandlers();
};

TRegistry& CompressionHandlers() {
  static TRegistry Registry;
  return Registry;
}

struct TLevels {
  int Min;
  int Max;
  int Default;
};

template <typename TCompressor>
constexpr TLevels LevelsOf() {
  return {TCompressor::MinLevel, TCompressor::MaxLevel, TCompressor::DefaultLevel};
}

// The methods whose compressor takes a level.
std::optional<TLevels> LevelsOf(TBuiltInMethod Method) {
  switch (Method) {
    case bmDeflate: return TLevels{DeflateMinLevel, DeflateMaxLevel, DeflateDefaultLevel};
    case bmBzip2: return LevelsOf<TBzip2CompressionStream>();
    case bmXz: return LevelsOf<TXzCompressionStream>();
    case bmZstd: return LevelsOf<TZstdCompressionStream>();
    default: return std::nullopt;
  }
}

}  // namespace

int32_t TStoredStream::Read(void* Buffer, int32_t Count) { return FStream.Read(Buffer, Count); }
int32_t TStoredStream::Write(const void* Buffer, int32_t Count) { return FStream.Write(Buffer, Count); }
int64_t TStoredStream::Seek(int64_t Offset, TSeekOrigin Origin) { return FStream.Seek(Offset, Origin); }
int64_t TStoredStream::Size() { return FStream.Size(); }

std::shared_ptr<const TCompressionHandler> FindCompressionHandler(TZipCompression Compression) {
  TRegistry& Registry = CompressionHandlers();
  const std::shared_lock Reading(Registry.Lock);
  const auto Found = Registry.Handlers.find(Compression);
  return Found == Registry.Handlers.end() ? nullptr : Found->second;
}

bool ReadsBuiltIn(TZipCompression Compression) {
  const std::shared_ptr<const TCompressionHandler> Handler = FindCompressionHandler(Compression);
  const auto* Function = Handler ? Handler->second.target<TConstructorFunction*>() : nullptr;
  return Function != nullptr && (*Function == &StoredStream || *Function == &InflateStream);
}

std::shared_ptr<const TCompressionHandler> FindCompressingHandler(TZipCompression Compression) {
  std::shared_ptr<const TCompressionHandler> Handler = FindCompressionHandler(Compression);
  const auto* Function = Handler ? Handler->first.target<TConstructorFunction*>() : nullptr;
  if (Function != nullptr && *Function == &RefusedStream) return nullptr;
  return Handler;
}

EZipException NotRegistered(TZipCompression Compression) {
  return EZipException("Support for compression method not registered: " +
                       Utf16ToUtf8(CompressionMethodName(Compression)));
}

TBuiltInMethod BuiltInMethodOf(const TStreamConstructor& CompressStream) {
  const auto* Function = CompressStream.target<TConstructorFunction*>();
  if (Function == nullptr) return bmNone;
  for (const TBuiltInCompressor& Compressor : BuiltInCompressors) {
    if (*Function == Compressor.Function) return Compressor.Method;
  }
  return bmNone;
}

bool LevelFits(TBuiltInMethod Method, std::optional<int> Level) {
  if (!Level || Method == bmNone) return true;
  const std::optional<TLevels> Levels = LevelsOf(Method);
  return Levels && *Level >= Levels->Min && *Level <= Levels->Max;
}

std::unique_ptr<TStream> MakeCompressor(TBuiltInMethod Method, std::optional<int> Level, TStream& Dest,
                                        uint64_t SizeHint) {
  if (!LevelFits(Method, Level)) throw EArgumentOutOfRange();
  const std::optional<TLevels> Levels = LevelsOf(Method);
  const int Chosen = Level.value_or(Levels ? Levels->Default : 0);
  switch (Method) {
    case bmStored: return std::make_unique<TStoredStream>(Dest);
    case bmDeflate: return std::make_unique<TPieceDeflateStream>(Dest, Chosen, SizeHint);
    case bmBzip2: return std::make_unique<TBzip2CompressionStream>(Dest, Chosen);
    case bmXz: return std::make_unique<TXzCompressionStream>(Dest, Chosen, SizeHint);
    case bmZstd: return std::make_unique<TZstdCompressionStream>(Dest, Chosen, SizeHint);
    case bmNone: break;
  }
  throw EArgumentOutOfRange();
}

uint16_t VersionNeededToExtract(TZipCompression Compression) {
  switch (Compression) {
    case MethodDeflate64: return 21;
    case MethodBzip2: return 46;
    case MethodLzma:
    case MethodZstd:
    case MethodXz: return 63;
    default: return VersionDefault;
  }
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

TCompressionHandler TZipFile::CompressionHandler(TZipCompression Compression) {
  const std::shared_ptr<const TCompressionHandler> Found = FindCompressionHandler(Compression);
  if (!Found) throw EListError();
  return *Found;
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
    case 93: return u"Zstandard";
    case 95: return u"XZ";
    case 97: return u"WavPack";
    case 98: return u"PPMd version I, Rev 1";
    case 99: return u"AES";
    default: return u"Unknown";
  }
}

}  // namespace corvane
