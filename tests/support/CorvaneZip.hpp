// The corvane-zip under test, run as its users run it.
#pragma once

#include <string>
#include <vector>

#include "tests/support/Process.hpp"

namespace corvane::test {

// The path of this build's corvane-zip.
std::string ToolPath();
// corvane-zip of this build with Args.
TProcessResult RunTool(const std::vector<std::string>& Args, const TProcessOptions& Options = {});

}  // namespace corvane::test
