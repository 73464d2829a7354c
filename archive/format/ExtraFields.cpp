#include "archive/format/ExtraFields.hpp"

#include <zlib.h>

#include <limits>

#include "archive/format/ZipFormat.hpp"

namespace corvane {

namespace {

// Seconds from 1601-01-01 to 1970-01-01, both UTC.
constexpr int64_t NtfsEpochOffset = 11644473600;
constexpr int64_t NtfsTicksPerSecond = 10000000;

uint16_t U16At(std::span<const uint8_t> Data, size_t At) {
  return static_cast<uint16_t>(Data[At] | Data[At + 1] << 8);
}

uint32_t U32At(std::span<const uint8_t> Data, size_t At) {
  return static_cast<uint32_t>(U16At(Data, At)) | static_cast<uint32_t>(U16At(Data, At + 2)) << 16;
}

uint64_t U64At(std::span<const uint8_t> Data, size_t At) {
  return static_cast<uint64_t>(U32At(Data, At)) | static_cast<uint64_t>(U32At(Data, At + 4)) << 32;
}

void PutU16(TBytes& Out, uint16_t Value) {
  Out.push_back(static_cast<uint8_t>(Value));
  Out.push_back(static_cast<uint8_t>(Value >> 8));
}

std::optional<TFileTime> ExtendedTime(const TBytes& Extra) {
  const auto Field = FindExtraField(Extra, ExtraExtendedTime);
  if (!Field || Field->size() < 5 || (Field->front() & ExtendedTimeModified) == 0) return std::nullopt;
  // Read unsigned, as most readers now do: it reaches 2106 rather than going back before 1970.
  return TFileTime{static_cast<int64_t>(U32At(*Field, 1)), 0};
}

std::optional<TFileTime> NtfsTime(const TBytes& Extra) {
  const auto Field = FindExtraField(Extra, ExtraNtfs);
  if (!Field) return std::nullopt;
  for (size_t At = 4; At + 4 <= Field->size();) {
    const uint16_t Tag = U16At(*Field, At);
    const uint16_t Size = U16At(*Field, At + 2);
    At += 4;
    if (At + Size > Field->size()) break;
    if (Tag == NtfsTimesTag && Size >= NtfsTimesSize) {
      const uint64_t Ticks = U64At(*Field, At);
      if (Ticks == 0) return std::nullopt;
      const auto Seconds = static_cast<int64_t>(Ticks / NtfsTicksPerSecond);
      const auto Remainder = static_cast<int32_t>(Ticks % NtfsTicksPerSecond);
      return TFileTime{Seconds - NtfsEpochOffset, Remainder * 100};
    }
    At += Size;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::span<const uint8_t>> FindExtraField(const TBytes& Extra, uint16_t Id) {
  const std::span<const uint8_t> All(Extra);
  for (size_t At = 0; At + ExtraFieldHeaderSize <= All.size();) {
    const uint16_t FieldId = U16At(All, At);
    const size_t Size = U16At(All, At + 2);
    At += ExtraFieldHeaderSize;
    if (At + Size > All.size()) break;
    if (FieldId == Id) return All.subspan(At, Size);
    At += Size;
  }
  return std::nullopt;
}

std::optional<std::u16string> UnicodeFieldText(const TBytes& Extra, uint16_t Id, const TBytes& Stored) {
  const auto Field = FindExtraField(Extra, Id);
  if (!Field || Field->size() < 5 || Field->front() != UnicodeFieldVersion) return std::nullopt;
  const auto Crc = static_cast<uint32_t>(crc32_z(0, Stored.data(), Stored.size()));
  if (U32At(*Field, 1) != Crc) return std::nullopt;  // the name was changed by a tool that kept the field
  const std::string_view Utf8(reinterpret_cast<const char*>(Field->data() + 5), Field->size() - 5);
  if (!IsValidUtf8(Utf8)) return std::nullopt;
  return Utf8ToUtf16(Utf8);
}

std::optional<TFileTime> ExtraModifiedTime(const TBytes& Extra) {
  if (const auto Time = ExtendedTime(Extra)) return Time;
  return NtfsTime(Extra);
}

TBytes ExtendedTimeField(const TFileTime& Modified) {
  if (Modified.Seconds < 0 || Modified.Seconds > std::numeric_limits<uint32_t>::max()) return {};
  const auto Seconds = static_cast<uint32_t>(Modified.Seconds);
  TBytes Out;
  PutU16(Out, ExtraExtendedTime);
  PutU16(Out, 5);
  Out.push_back(ExtendedTimeModified);
  PutU16(Out, static_cast<uint16_t>(Seconds));
  PutU16(Out, static_cast<uint16_t>(Seconds >> 16));
  return Out;
}

}  // namespace corvane
