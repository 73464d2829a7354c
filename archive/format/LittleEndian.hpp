// Little-endian fields read or written one after another, as every ZIP record and extra field
// lays them out. The caller sees that the bytes are there. Internal to the engine.
#pragma once

#include <algorithm>
#include <cstdint>

#include "archive/format/ZipFormat.hpp"

namespace corvane {

class TFieldReader {
public:
  explicit TFieldReader(const uint8_t* Data) : FData(Data) {}
  TFieldReader& U8(uint8_t& Value) {
    Value = *FData++;
    return *this;
  }
  TFieldReader& U16(uint16_t& Value) {
    Value = static_cast<uint16_t>(FData[0] | FData[1] << 8);
    FData += 2;
    return *this;
  }
  TFieldReader& U32(uint32_t& Value) {
    uint16_t Low = 0;
    uint16_t High = 0;
    U16(Low).U16(High);
    Value = Low | static_cast<uint32_t>(High) << 16;
    return *this;
  }
  // A 32-bit field into a 64-bit value, which a ZIP64 field may replace.
  TFieldReader& U32(uint64_t& Value) {
    uint32_t Narrow = 0;
    U32(Narrow);
    Value = Narrow;
    return *this;
  }
  TFieldReader& U64(uint64_t& Value) {
    uint32_t Low = 0;
    uint32_t High = 0;
    U32(Low).U32(High);
    Value = Low | static_cast<uint64_t>(High) << 32;
    return *this;
  }

private:
  const uint8_t* FData;
};

class TFieldWriter {
public:
  explicit TFieldWriter(uint8_t* Data) : FData(Data) {}
  TFieldWriter& U8(uint8_t Value) {
    *FData++ = Value;
    return *this;
  }
  TFieldWriter& U16(uint16_t Value) {
    *FData++ = static_cast<uint8_t>(Value);
    *FData++ = static_cast<uint8_t>(Value >> 8);
    return *this;
  }
  TFieldWriter& U32(uint32_t Value) {
    return U16(static_cast<uint16_t>(Value)).U16(static_cast<uint16_t>(Value >> 16));
  }
  // A value too large for 32 bits goes out as the ZIP64 escape.
  TFieldWriter& U32(uint64_t Value) {
    return U32(static_cast<uint32_t>(std::min<uint64_t>(Value, Zip64Escape32)));
  }
  TFieldWriter& U64(uint64_t Value) {
    return U32(static_cast<uint32_t>(Value)).U32(static_cast<uint32_t>(Value >> 32));
  }

private:
  uint8_t* FData;
};

}  // namespace corvane
