// The files an option names for the tool to read, such as --password-file and --names-from:
// "-" is standard input, and any kind of file does, pipes included, read once from its start.
#pragma once

#include <memory>
#include <string>

#include "platform/Stream.hpp"

namespace corvane {

std::unique_ptr<TStream> OpenInputFile(const std::u16string& FileName);
// "standard input", or the name in quotes, for a message.
std::string InputFileShown(const std::u16string& FileName);

// The bytes up to End, which is read and left out, or up to the end of the input; false when the
// input had ended already. A byte at a time: a pipe or a terminal gives what it has without an
// end, and reading no further than End leaves the rest for the next reader.
bool ReadUntil(TStream& Input, char End, std::string& Text);
// Everything up to the end of the input.
std::string ReadAll(TStream& Input);

}  // namespace corvane
