#include "archive/format/ExtraFields.hpp"

#include <zlib.h>

#include <limits>

namespace corvane {

namespace {

// Seconds from 1601-01-01 to 1970-01-01, both UTC.
constexpr int64_t NtfsEpochOffset = 11644473600;
constexpr int64_t NtfsTicksPerSecond = 10000000;
constexpr size_t NtfsReservedSize = 4;

constexpr uint16_t ExtendedTimeSize = 5;  // the flags and the modification time
constexpr size_t UnicodeFieldHeadSize = 5;  // the version and the CRC-32

std::optional<TFileTime> ExtendedTime(const TBytes& Extra) {
  const auto Field = FindExtraField(Extra, ExtraExtendedTime);
  if (!Field || Field->size() < ExtendedTimeSize || (Field->front() & ExtendedTimeModified) == 0)
    return std::nullopt;
  uint8_t Flags = 0;
  uint32_t Seconds = 0;
  TFieldReader(Field->data()).U8(Flags).U32(Seconds);
  // Read unsigned, as most readers now do: it reaches 2106 rather than going back before 1970.
  return TFileTime{static_cast<int64_t>(Seconds), 0};
}

std::optional<TFileTime> NtfsTime(const TBytes& Extra) {
  const auto Field = FindExtraField(Extra, ExtraNtfs);
  if (!Field || Field->size() < NtfsReservedSize) return std::nullopt;
  // After the reserved bytes, the attributes are tagged and sized as extra fields are.
  const auto Times = FindExtraField(Field->subspan(NtfsReservedSize), NtfsTimesTag,
                                    [](std::span<const uint8_t> Data) { return Data.size() >= NtfsTimesSize; });
  if (!Times) return std::nullopt;
  uint64_t Ticks = 0;
  TFieldReader(Times->data()).U64(Ticks);
  if (Ticks == 0) return std::nullopt;
  const auto Seconds = static_cast<int64_t>(Ticks / NtfsTicksPerSecond);
  const auto Remainder = static_cast<int32_t>(Ticks % NtfsTicksPerSecond);
  return TFileTime{Seconds - NtfsEpochOffset, Remainder * 100};
}

}  // namespace

std::optional<std::span<const uint8_t>> FindExtraField(std::span<const uint8_t> Extra, uint16_t Id) {
  return FindExtraField(Extra, Id, [](std::span<const uint8_t>) { return true; });
}

std::optional<std::u16string> UnicodeFieldText(const TBytes& Extra, uint16_t Id, const TBytes& Stored) {
  const auto Field = FindExtraField(Extra, Id);
  if (!Field || Field->size() < UnicodeFieldHeadSize) return std::nullopt;
  uint8_t Version = 0;
  uint32_t Crc = 0;
  TFieldReader(Field->data()).U8(Version).U32(Crc);
  if (Version != UnicodeFieldVersion) return std::nullopt;
  // A tool that renamed the entry and kept the field leaves a CRC-32 of the old name.
  if (Crc != static_cast<uint32_t>(crc32_z(0, Stored.data(), Stored.size()))) return std::nullopt;
  const std::string_view Utf8(reinterpret_cast<const char*>(Field->data() + UnicodeFieldHeadSize),
                              Field->size() - UnicodeFieldHeadSize);
  if (!IsValidUtf8(Utf8)) return std::nullopt;
  return Utf8ToUtf16(Utf8);
}

std::optional<TFileTime> ExtraModifiedTime(const TBytes& Extra) {
  if (const auto Time = ExtendedTime(Extra)) return Time;
  return NtfsTime(Extra);
}

TBytes ExtendedTimeField(const TFileTime& Modified) {
  if (Modified.Seconds < 0 || Modified.Seconds > std::numeric_limits<uint32_t>::max()) return {};
  return MakeExtraField(ExtraExtendedTime, ExtendedTimeSize, [&](TFieldWriter& Writer) {
    Writer.U8(ExtendedTimeModified).U32(static_cast<uint32_t>(Modified.Seconds));
  });
}

}  // namespace corvane
