// Whether the program talks to a person at a terminal, and a question put to that person.
#pragma once

#include <string>

namespace corvane {

bool StandardErrorIsTerminal();
bool StandardInputIsTerminal();

// With standard input at a terminal: shows Prompt there and reads one line into Line, not echoed
// (a secret); false, Line untouched, when there is no terminal or it ends first.
bool ReadSecretLine(const std::string& Prompt, std::string& Line);
// The same, echoed: a question's answer.
bool AskLine(const std::string& Prompt, std::string& Line);

}  // namespace corvane
