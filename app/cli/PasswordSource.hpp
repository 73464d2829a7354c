// Where the command line's password comes from, and where it goes. It is never printed.
#pragma once

#include "app/cli/CommandLine.hpp"
#include "archive/ZipFile.hpp"

namespace corvane {

// For test and extract: --password-file's password; without it, at a terminal, the user is asked
// once, without echo, when the archive has an encrypted entry.
void GiveReadingPassword(const TCommandLine& Line, TZipFile& Zip);
// For create and add with --encrypt: the entries added are encrypted under --password-file's
// password.
void GiveWritingPassword(const TCommandLine& Line, TZipFile& Zip);

}  // namespace corvane
