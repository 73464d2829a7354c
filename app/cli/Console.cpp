/*
 * Passes bytes to the C streams stdout and stderr; an error line is put together first and handed
 * over in one fwrite call.
 */
#include "app/cli/Console.hpp"

#include <cstdio>
#include <string>

namespace corvane {

void WriteOut(std::string_view Text) { std::fwrite(Text.data(), 1, Text.size(), stdout); }

void WriteError(std::string_view Message) {
  std::string Line = "corvane-zip: ";
  Line.append(Message);
  Line.push_back('\n');
  std::fwrite(Line.data(), 1, Line.size(), stderr);
}

bool FlushOut() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

}  // namespace corvane
