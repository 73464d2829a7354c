// The bash completion of corvane-zip, written from the command and option tables, so that a new
// command or option completes without an edit here.
#pragma once

#include <string>

namespace corvane {

// A script for bash's `complete`: the commands, each command's options, a method's name after
// --method, and for the operands the entries of the archive, folders, archives (*.zip) or files,
// as each operand's row says.
std::string BashCompletionScript();

}  // namespace corvane
