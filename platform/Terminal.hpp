// Whether the program talks to a person at a terminal.
#pragma once

namespace corvane {

bool StandardErrorIsTerminal();

}  // namespace corvane
