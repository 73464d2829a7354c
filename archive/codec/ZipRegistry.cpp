// The process-wide registry of compression methods, filled from the method table.
#include "archive/codec/ZipRegistry.hpp"

#include <array>
#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace corvane {

namespace {

using TCompressionHandlers = std::unordered_map<TZipCompression, std::shared_ptr<const TCompressionHandler>>;

void AddOrReplace(TCompressionHandlers& Handlers, TZipCompression Compression, TStreamConstructor CompressStream,
                  TStreamConstructor DecompressStream) {
  Handlers.insert_or_assign(Compression, std::make_shared<const TCompressionHandler>(
                                             std::move(CompressStream), std::move(DecompressStream)));
}

// The constructors of a row, told apart from a caller's by their type, so that the row's own pair
// registered again, as a caller may put it back, is the table's again.
struct TRowEncoder {
  const TMethod* Method;

  std::unique_ptr<TStream> operator()(TStream& OutStream, TZipFile&, const TZipHeader& Header) const {
    // An add with a method that is only read is refused as one not registered.
    if (Method->Encoder == nullptr) throw NotRegistered(static_cast<TZipCompression>(Header.CompressionMethod));
    return MakeCompressor(*Method, std::nullopt, OutStream, Header.UncompressedSize);
  }
};

struct TRowDecoder {
  const TMethod* Method;

  std::unique_ptr<TStream> operator()(TStream& InStream, TZipFile&, const TZipHeader& LocalHeader) const {
    return Method->Decoder(InStream, LocalHeader);
  }
};

TCompressionHandlers BuiltInHandlers() {
  TCompressionHandlers Handlers;
  for (const TMethod& Method : MethodTable()) {
    if (Method.Decoder != nullptr)
      AddOrReplace(Handlers, Method.Number, TRowEncoder{&Method}, TRowDecoder{&Method});
  }
  return Handlers;
}

bool IsRowDecoderOf(const TCompressionHandler& Handler, TZipCompression Compression) {
  const auto* Decoder = Handler.second.target<TRowDecoder>();
  return Decoder != nullptr && Decoder->Method->Number == Compression;
}

// Filled on first use, so it is complete before any archive operation can look into it; the lock
// lets threads look up while another registers. Whether each method is read by its row is kept
// apart, where every entry of a million, on every thread, asks without a lock.
struct TRegistry {
  TRegistry() { NoteReaders(); }
  void NoteReaders() {
    for (size_t Compression = 0; Compression < ReadByRow.size(); ++Compression) {
      const auto Found = Handlers.find(static_cast<TZipCompression>(Compression));
      ReadByRow[Compression].store(
          Found != Handlers.end() && IsRowDecoderOf(*Found->second, static_cast<TZipCompression>(Compression)),
          std::memory_order_release);
    }
  }

  std::shared_mutex Lock;
  TCompressionHandlers Handlers = BuiltInHandlers();
  std::array<std::atomic<bool>, 256> ReadByRow{};
};

TRegistry& CompressionHandlers() {
  static TRegistry Registry;
  return Registry;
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
  return CompressionHandlers().ReadByRow[Compression].load(std::memory_order_acquire);
}

std::shared_ptr<const TCompressionHandler> FindCompressingHandler(TZipCompression Compression) {
  std::shared_ptr<const TCompressionHandler> Handler = FindCompressionHandler(Compression);
  const auto* Encoder = Handler ? Handler->first.target<TRowEncoder>() : nullptr;
  if (Encoder != nullptr && Encoder->Method->Encoder == nullptr) return nullptr;
  return Handler;
}

EZipException NotRegistered(TZipCompression Compression) {
  return EZipException("Support for compression method not registered: " +
                       Utf16ToUtf8(CompressionMethodName(Compression)));
}

const TMethod* BuiltInMethodOf(const TStreamConstructor& CompressStream) {
  const auto* Encoder = CompressStream.target<TRowEncoder>();
  return Encoder != nullptr && Encoder->Method->Encoder != nullptr ? Encoder->Method : nullptr;
}

void TZipFile::RegisterCompressionHandler(TZipCompression Compression, TStreamConstructor CompressStream,
                                          TStreamConstructor DecompressStream) {
  TRegistry& Registry = CompressionHandlers();
  const std::unique_lock Writing(Registry.Lock);
  AddOrReplace(Registry.Handlers, Compression, std::move(CompressStream), std::move(DecompressStream));
  Registry.NoteReaders();
}

bool TZipFile::IsCompressionRegistered(TZipCompression Compression) {
  return FindCompressionHandler(Compression) != nullptr;
}

TCompressionHandler TZipFile::CompressionHandler(TZipCompression Compression) {
  const std::shared_ptr<const TCompressionHandler> Found = FindCompressionHandler(Compression);
  if (!Found) throw EListError();
  return *Found;
}

}  // namespace corvane
