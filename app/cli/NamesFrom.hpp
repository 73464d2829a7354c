// The paths create and add take: the operands, then those --names-from (or -@) reads.
#pragma once

#include <string>
#include <vector>

#include "app/cli/CommandLine.hpp"

namespace corvane {

// One name a line (a "\r" before the line end dropped), or with -0 each ended by a NUL byte, as
// find's -print0 gives them; empty ones are skipped.
std::vector<std::u16string> PathsToAdd(const TCommandLine& Line);

}  // namespace corvane
