// Seek arithmetic shared by the stream kinds (not part of the public interface).
#pragma once

#include <cstdint>

#include "platform/Stream.hpp"

namespace corvane {

// EStreamError "Invalid stream position": a seek before the start or past the 64-bit range.
[[noreturn]] void RaiseInvalidStreamPosition();

// Where a seek from Origin lands, given the current position and the end. Positions beyond the
// end are allowed; a later write fills the gap.
int64_t SeekTarget(int64_t Offset, TSeekOrigin Origin, int64_t Current, int64_t End);

}  // namespace corvane
