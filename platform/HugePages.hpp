// Asking the kernel for huge pages under memory about to be filled: a directory of a million
// entries otherwise takes a fault for every 4 KiB of its quarter gigabyte.
#pragma once

#include <cstddef>

namespace corvane {

// Advises huge pages for the whole 2 MiB pages within the Size bytes at Data; a hint, which a
// kernel without them or a range too small for one ignores.
void AdviseHugePages(void* Data, size_t Size);

}  // namespace corvane
