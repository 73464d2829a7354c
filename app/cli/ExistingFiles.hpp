// What extract does with a file that already stands where an entry goes.
#pragma once

#include <functional>
#include <string>

#include "app/cli/CommandLine.hpp"
#include "archive/ZipFile.hpp"

namespace corvane {

// A question to the person at the terminal: shows Prompt and reads the answer into Answer;
// false when none comes (the terminal ended).
using TAsk = std::function<bool(const std::string& Prompt, std::string& Answer)>;

// ExtractAll of the entries Options choose below Folder. Where nothing stands at an entry's
// place, or the line says --overwrite, the entry is written there; with --skip-existing it is
// not. Without either, with a question (at a terminal), the user is asked for each such file
// before any entry is begun, in entry order, as unzip asks: yes, no, all, none, or rename, which
// asks for a new name (a path from the current folder, asked about again if it stands too); the
// entries renamed are written last, each under a temporary name first as every extracted file
// is. Without a question the file is replaced. A folder entry over a folder is no conflict.
// Options.OnFailure is required.
void ExtractMindingExisting(TZipFile& Zip, const std::u16string& Folder, TExtractOptions& Options,
                            const TCommandLine& Line, TAsk Ask);

}  // namespace corvane
