#include "platform/Terminal.hpp"

#include <unistd.h>

namespace corvane {

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace corvane
