/*
 * Trims a buffer inward to 2 MiB boundaries before calling madvise.
 */
#include "platform/HugePages.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace corvane {

namespace {

constexpr uintptr_t HugePage = uintptr_t{2} << 20;

}  // namespace

void AdviseHugePages(void* Data, size_t Size) {
  const auto Start = reinterpret_cast<uintptr_t>(Data);
  const uintptr_t First = (Start + HugePage - 1) & ~(HugePage - 1);
  const uintptr_t Last = (Start + Size) & ~(HugePage - 1);
  // Start 0x250000 with Size 0x100000 gives First 0x400000 and Last 0x200000, whose unsigned
  // difference would wrap to a huge length.
  if (Last > First) ::madvise(reinterpret_cast<void*>(First), Last - First, MADV_HUGEPAGE);
}

}  // namespace corvane
