// The text of --help, written from the command and option tables.
#pragma once

#include <string>

namespace corvane {

std::string UsageText();

}  // namespace corvane
