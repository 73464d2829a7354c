// Arbitrary bytes through the library decoders of the registry (bzip2, LZMA, Zstandard, xz), the
// first byte's high half choosing which and its bits 1 and 3 the entry's flag: reads of changing sizes that stop
// at the data's end or at the library's error, never at anything else. The rest of the bytes also go through each
// compressor and come back whole.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "archive/ZStream.hpp"
#include "archive/ZipFile.hpp"
#include "archive/codec/ZipRegistry.hpp"

namespace corvane {
namespace {

constexpr size_t OutputLimit = 16 << 20;
constexpr std::array<TZipCompression, 4> Decoders = {MethodBzip2, MethodLzma, MethodZstd, MethodXz};
constexpr std::array<TZipCompression, 3> Encoders = {MethodBzip2, MethodZstd, MethodXz};
constexpr std::array<int32_t, 5> ReadSizes = {1, 4096, 3, 65536, 777};

TBytes Decoded(TZipCompression Method, const uint8_t* Data, size_t Size, const TZipHeader& Header, bool& Failed) {
  TReadOnlyBytesStream Source(Data, Size);
  TZipFile Zip;
  TBytes Out;
  TBytes Buffer(65536);
  Failed = false;
  try {
    const std::unique_ptr<TStream> Stream = TZipFile::CompressionHandler(Method).second(Source, Zip, Header);
    for (size_t Turn = 0; Out.size() < OutputLimit; ++Turn) {
      const int32_t Got = Stream->Read(Buffer.data(), ReadSizes[Turn % ReadSizes.size()]);
      if (Got < 0 || Got > ReadSizes[Turn % ReadSizes.size()]) std::abort();
      Out.insert(Out.end(), Buffer.begin(), Buffer.begin() + Got);
      if (Got == 0) break;
    }
  } catch (const EZDecompressionError&) {
    Failed = true;
  }
  return Out;
}

void RoundTrip(TZipCompression Method, const uint8_t* Data, size_t Size) {
  TMemoryStream Packed;
  TZipFile Zip;
  TZipHeader Header;
  Header.UncompressedSize = static_cast<uint32_t>(Size);
  {
    const std::unique_ptr<TStream> Compressor = TZipFile::CompressionHandler(Method).first(Packed, Zip, Header);
    Compressor->WriteBuffer(Data, static_cast<int64_t>(Size));
    Compressor->Finish();
  }
  bool Failed = false;
  const TBytes Back = Decoded(Method, Packed.Bytes().data(), Packed.Bytes().size(), Header, Failed);
  if (Failed || Back.size() != Size || !std::equal(Back.begin(), Back.end(), Data)) {
    std::fprintf(stderr, "method %d did not come back\n", Method);
    std::abort();
  }
}

}  // namespace
}  // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace corvane;
  if (Size == 0) return 0;
  TZipHeader Header;
  Header.Flag = Data[0] & 0x0A;  // the LZMA end-marker and descriptor bits
  Header.UncompressedSize = Size * 4;
  bool Failed = false;
  Decoded(Decoders[(Data[0] >> 4) % Decoders.size()], Data + 1, Size - 1, Header, Failed);
  if (Size <= 4096) {
    for (const TZipCompression Method : Encoders) RoundTrip(Method, Data + 1, Size - 1);
  }
  return 0;
}
