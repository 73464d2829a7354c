// A file for the program's own use that no one else sees and that goes when it is closed.
#pragma once

#include <memory>

#include "platform/Stream.hpp"

namespace corvane {

// An unnamed file for reading and writing in the system's temporary folder (TMPDIR, else /tmp);
// EFCreateError with the system's reason.
std::unique_ptr<TFileStream> CreateScratchFile();

// The program's standard input or output as a stream of its own, which the process's own keeps
// open; EReadError (input) or EWriteError (output) with the system's reason.
std::unique_ptr<TFileStream> StandardInputStream();
std::unique_ptr<TFileStream> StandardOutputStream();

}  // namespace corvane
