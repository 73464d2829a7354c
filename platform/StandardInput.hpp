// Standard input as a stream of its own, whatever it is (a pipe, a file, a terminal).
#pragma once

#include <memory>

#include "platform/Stream.hpp"

namespace corvane {

// Reads standard input as it stands, never opened again by a name: a named pipe whose writer is
// gone would wait for another. Closing the stream leaves standard input open.
std::unique_ptr<TStream> OpenStandardInput();

}  // namespace corvane
