// The name a new archive gets from the name the user chose.
#pragma once

#include <string>

namespace corvane {

// Path with its extension replaced by ".zip", or ".zip" appended when the last component has
// no extension.
std::u16string WithZipExtension(const std::u16string& Path);

}  // namespace corvane
