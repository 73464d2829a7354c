// What corvane-zip says of the engine's methods (archive/Methods.hpp): their names, the default,
// and the help of --method and --level, all from the engine's rows.
#pragma once

#include <string>
#include <string_view>

#include "archive/Methods.hpp"

namespace corvane {

// Null when no method has that name.
const TNamedMethod* FindMethod(std::string_view Name);
// The one an add uses when none is named.
const TNamedMethod& DefaultMethod();
// "store, deflate, bzip2, xz or zstd".
std::string MethodNames();

// The help of --method and --level, as TOptionRow::Help holds it.
std::string MethodHelp();
std::string LevelHelp();

}  // namespace corvane
