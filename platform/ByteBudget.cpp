/*
 * Counts the bytes in use under one lock and wakes all waiters when one may go on, as each has its
 * own size and turn.
 */
#include "platform/ByteBudget.hpp"

namespace corvane {

void TByteBudget::Acquire(int64_t Bytes, size_t Turn) {
  std::unique_lock Guard(FLock);
  // At a limit of 100 with 90 used, 20 more wait, unless their turn is FNext.
  FChanged.wait(Guard, [&] { return FAbandoned || Turn == FNext || FUsed + Bytes <= FLimit; });
  FUsed += Bytes;
}

void TByteBudget::Release(int64_t Bytes) {
  {
    const std::lock_guard Guard(FLock);
    FUsed -= Bytes;
  }
  FChanged.notify_all();
}

void TByteBudget::Serve(size_t Turn) {
  {
    const std::lock_guard Guard(FLock);
    FNext = Turn;
  }
  FChanged.notify_all();
}

void TByteBudget::Abandon() {
  {
    const std::lock_guard Guard(FLock);
    FAbandoned = true;
  }
  FChanged.notify_all();
}

bool TByteBudget::Abandoned() {
  const std::lock_guard Guard(FLock);
  return FAbandoned;
}

}  // namespace corvane
