// What extract does with a file that already stands where an entry goes.
#pragma once

#include <functional>
#include <string>

#include "app/cli/CommandLine.hpp"
#include "archive/ZipFile.hpp"

namespace corvane {

// Whether the entry at Index is to be written below Folder: yes where nothing stands at its
// place, or the line says --overwrite; no with --skip-existing. Without either, at a terminal,
// the user is asked (yes, no, all, none); elsewhere it is replaced. A folder entry over a folder
// is no conflict. Asked before any entry is begun, in entry order.
std::function<bool(int Index)> ExistingFileRule(const TCommandLine& Line, const TZipFile& Zip,
                                                const std::u16string& Folder);

}  // namespace corvane
