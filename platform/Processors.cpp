/*
 * Reports the hardware thread count, taking the library's 0 for unknown as 1.
 */
#include "platform/Processors.hpp"

#include <algorithm>
#include <thread>

namespace corvane {

int ProcessorCount() { return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u)); }

}  // namespace corvane
