// The tool's two output channels.
#pragma once

#include <string_view>

namespace corvane {

void WriteOut(std::string_view Text);
// One line on standard error: "corvane-zip: " and Message.
void WriteError(std::string_view Message);
// Whether everything written to standard output reached it.
bool FlushOut();

}  // namespace corvane
