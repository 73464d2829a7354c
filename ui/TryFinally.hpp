// Cleanup that must run on every path, where the cleanup itself may report an error.
#pragma once

#include <utility>

namespace corvane {

// Runs Body, then Finally, also when Body throws; an error of Finally replaces Body's.
template <class Body, class Final>
void TryFinally(Body&& Run, Final&& Finally) {
  try {
    std::forward<Body>(Run)();
  } catch (...) {
    Finally();
    throw;
  }
  std::forward<Final>(Finally)();
}

}  // namespace corvane
