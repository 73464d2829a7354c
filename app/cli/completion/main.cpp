// Writes corvane-zip's bash completion to standard output, for the build to install.
#include <iostream>

#include "app/cli/BashCompletion.hpp"

int main() {
  std::cout << corvane::BashCompletionScript();
  return std::cout.flush() ? 0 : 1;
}
