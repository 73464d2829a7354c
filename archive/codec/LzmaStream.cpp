/*
 * Adapts liblzma to the codec streams' steps: each call gets an input and an output buffer and
 * reports how much of both was used and whether the data ended. The constructors set up the
 * liblzma coder, except for a ZIP LZMA entry, whose coder can start only once its 9-byte header
 * has been collected and rewritten. Coding then runs through TLzmaState::Code, which throws
 * liblzma's failures as the exception type its caller names.
 */
#include "archive/codec/LzmaStream.hpp"

#include <algorithm>
#include <string>

#include "archive/ZStream.hpp"
#include "archive/format/LittleEndian.hpp"
#include "archive/format/ZipRecords.hpp"

namespace corvane {

namespace {

// The most a decoder may take, above all for the dictionary the data asks for: enough for what
// the usual presets make, and a claim beyond it is refused rather than allocated.
constexpr uint64_t DecoderMemoryLimit = 256 << 20;

// The texts the xz tool gives liblzma's codes.
std::string LzmaMessage(lzma_ret Code) {
  switch (Code) {
    case LZMA_MEM_ERROR: return "Cannot allocate memory";
    case LZMA_MEMLIMIT_ERROR: return "Memory usage limit reached";
    case LZMA_FORMAT_ERROR: return "File format not recognized";
    case LZMA_OPTIONS_ERROR: return "Unsupported options";
    case LZMA_DATA_ERROR: return "Compressed data is corrupt";
    case LZMA_BUF_ERROR: return "Unexpected end of input";
    case LZMA_UNSUPPORTED_CHECK: return "Unsupported type of integrity check";
    default: return "Internal error (bug)";
  }
}

template <typename E>
void Check(lzma_ret Code) {
  if (Code != LZMA_OK) throw E(LzmaMessage(Code));
}

}  // namespace

template <typename E>
TCodecStep TLzmaState::Code(const uint8_t* In, size_t InSize, uint8_t* Out, size_t OutSize, lzma_action Action) {
  FStream.next_in = In;
  FStream.avail_in = InSize;
  FStream.next_out = Out;
  FStream.avail_out = OutSize;
  const lzma_ret Code = lzma_code(&FStream, Action);
  // LZMA_BUF_ERROR only says that no progress was possible; liblzma can go on after it once it has
  // more input or room, so it does not throw.
  if (Code != LZMA_OK && Code != LZMA_STREAM_END && Code != LZMA_BUF_ERROR) throw E(LzmaMessage(Code));
  return {InSize - FStream.avail_in, OutSize - FStream.avail_out, Code == LZMA_STREAM_END};
}

// --- TXzDecompressionStream ---

TXzDecompressionStream::TXzDecompressionStream(TStream& Source) : TDecodingStream(Source) {
  // Flags of 0 leave out LZMA_CONCATENATED, so decoding ends with the first xz stream.
  Check<EZDecompressionError>(lzma_stream_decoder(&FState.Stream(), DecoderMemoryLimit, 0));
}

TCodecStep TXzDecompressionStream::Decode(const uint8_t* In, size_t InSize, uint8_t* Out, size_t OutSize) {
  return FState.Code<EZDecompressionError>(In, InSize, Out, OutSize, LZMA_RUN);
}

// --- TLzmaDecompressionStream ---

TLzmaDecompressionStream::TLzmaDecompressionStream(TStream& Source, const TZipHeader& LocalHeader)
    : TDecodingStream(Source),
      FSize((LocalHeader.Flag & (FlagLzmaEndMarker | FlagDataDescriptor)) == 0
                ? LocalHeader.UncompressedSize
                : LZMA_VLI_UNKNOWN) {}

// The ZIP header may arrive split, say 4 bytes and then 5, so FHeaderFilled and FAloneFed carry
// the progress from call to call.
TCodecStep TLzmaDecompressionStream::Decode(const uint8_t* In, size_t InSize, uint8_t* Out, size_t OutSize) {
  if (FHeaderFilled < HeaderSize) {
    const size_t Taken = std::min(InSize, HeaderSize - FHeaderFilled);
    std::copy_n(In, Taken, FHeader.begin() + static_cast<ptrdiff_t>(FHeaderFilled));
    FHeaderFilled += Taken;
    if (FHeaderFilled == HeaderSize) Start();
    return {Taken, 0, false};
  }
  if (FAloneFed < FAlone.size()) {
    // liblzma takes its header only with room for output.
    TCodecStep Step = FState.Code<EZDecompressionError>(FAlone.data() + FAloneFed, FAlone.size() - FAloneFed, Out,
                                                        OutSize, LZMA_RUN);
    FAloneFed += Step.Consumed;
    // These bytes came from FAlone, not from In; counting them would skip the start of the raw
    // data.
    Step.Consumed = 0;
    return Step;
  }
  return FState.Code<EZDecompressionError>(In, InSize, Out, OutSize, LZMA_RUN);
}

// The properties become the header of the older .lzma form, which liblzma decodes under a
// memory limit.
void TLzmaDecompressionStream::Start() {
  uint16_t Declared = 0;
  TFieldReader(FHeader.data() + 2).U16(Declared);
  // The copy below takes exactly 5 bytes and the raw data is taken to begin at offset 9, so no
  // other size can be accepted.
  if (Declared != PropertiesSize) throw EZDecompressionError(LzmaMessage(LZMA_OPTIONS_ERROR));
  std::copy_n(FHeader.begin() + 4, PropertiesSize, FAlone.begin());
  // LZMA_VLI_UNKNOWN has all 64 bits set, which in a .lzma header means that an end marker closes
  // the data.
  TFieldWriter(FAlone.data() + PropertiesSize).U64(FSize);
  Check<EZDecompressionError>(lzma_alone_decoder(&FState.Stream(), DecoderMemoryLimit));
}

// --- TXzCompressionStream ---

TXzCompressionStream::TXzCompressionStream(TStream& Dest, int Level, uint64_t SizeHint) : TEncodingStream(Dest) {
  lzma_options_lzma Options;
  if (lzma_lzma_preset(&Options, static_cast<uint32_t>(Level)))
    throw EZCompressionError(LzmaMessage(LZMA_OPTIONS_ERROR));
  // A hint of 100,000 gives a dictionary of that many bytes, one of 100 is raised to liblzma's
  // minimum of 4096, and one above the preset's dictionary leaves it unchanged. Clamping before
  // the cast keeps hints over 32 bits from being truncated.
  if (SizeHint > 0) {
    Options.dict_size =
        static_cast<uint32_t>(std::clamp<uint64_t>(SizeHint, LZMA_DICT_SIZE_MIN, Options.dict_size));
  }
  const lzma_filter Filters[] = {{LZMA_FILTER_LZMA2, &Options}, {LZMA_VLI_UNKNOWN, nullptr}};
  Check<EZCompressionError>(lzma_stream_encoder(&FState.Stream(), Filters, LZMA_CHECK_CRC64));
}

// Called here because in the base destructor FState would be gone and Encode would no longer
// resolve to this class.
TXzCompressionStream::~TXzCompressionStream() { FinishQuietly(); }

TCodecStep TXzCompressionStream::Encode(const uint8_t* In, size_t InSize, uint8_t* Out, size_t OutSize,
                                        bool Finishing) {
  // liblzma expects LZMA_FINISH again on each call until it reports the end, so Finishing must
  // stay true once set.
  return FState.Code<EZCompressionError>(In, InSize, Out, OutSize, Finishing ? LZMA_FINISH : LZMA_RUN);
}

}  // namespace corvane
