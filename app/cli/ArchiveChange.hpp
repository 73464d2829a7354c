// What add and delete share: one atomic change to the line's archive.
#pragma once

#include <functional>

#include "app/cli/CommandLine.hpp"
#include "archive/ZipFile.hpp"

namespace corvane {

// Opens the line's archive by name to change it, with the progress line, and runs Change on it.
// The engine changes an archive opened by name atomically: it is completed when Change returns
// true, and left as it was when Change returns false or raises.
void ChangeArchive(const TCommandLine& Line, const std::function<bool(TZipFile& Zip)>& Change);

}  // namespace corvane
