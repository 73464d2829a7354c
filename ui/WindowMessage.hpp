// A window message as the drop panel's handlers pass it on.
#pragma once

#include <cstdint>
#include <functional>

namespace corvane {

struct TMessage {
  uint32_t Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};

// A control's message handler, bound to its object.
using TWndMethod = std::function<void(TMessage&)>;

}  // namespace corvane
