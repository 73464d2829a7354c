// A buffer that keeps its room from one use to the next and never clears it: reading entry after
// entry, or unit after unit, allocates only when one is larger than any before. Internal to the
// engine.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace corvane {

class TScratch {
public:
  // Room for at least Count bytes, holding whatever was there; never null.
  uint8_t* Room(size_t Count) {
    if (!FData || Count > FCapacity) {
      FCapacity = std::max<size_t>(Count, 1);
      FData = std::make_unique_for_overwrite<uint8_t[]>(FCapacity);
    }
    return FData.get();
  }

private:
  std::unique_ptr<uint8_t[]> FData;
  size_t FCapacity = 0;
};

}  // namespace corvane
