/*
 * Alternates two buffers between the calling thread and the consuming one. FFull tells whose a
 * block is: the caller's while false, the consumer's once Pass sets it. Both sides flip their own
 * index after each block, which keeps them in step without a queue.
 */
#include "platform/BlockPipe.hpp"

#include <utility>

namespace corvane {

TBlockPipe::TBlockPipe(TConsumer Consume, size_t BlockSize)
    : FConsume(std::move(Consume)),
      FBlocks{std::vector<uint8_t>(BlockSize), std::vector<uint8_t>(BlockSize)},
      FThread([this] { this->Consume(); }) {}

TBlockPipe::~TBlockPipe() {
  {
    const std::lock_guard Guard(FLock);
    FStopping = true;
  }
  FChanged.notify_all();
  FThread.join();
}

void TBlockPipe::Pass(size_t Count) {
  std::unique_lock Guard(FLock);
  FPassed[FFilling] = Count;
  FFull[FFilling] = true;
  FChanged.notify_all();
  FFilling ^= 1;
  FChanged.wait(Guard, [this] { return !FFull[FFilling] || FFailure; });
  RaiseFailure();
}

void TBlockPipe::Finish() {
  std::unique_lock Guard(FLock);
  FChanged.wait(Guard, [this] { return (!FFull[0] && !FFull[1]) || FFailure; });
  RaiseFailure();
}

void TBlockPipe::RaiseFailure() {
  if (FFailure) std::rethrow_exception(FFailure);
}

// Blocks are taken in the order they were filled: the one after the last taken.
void TBlockPipe::Consume() {
  size_t Next = 0;
  for (;;) {
    std::unique_lock Guard(FLock);
    FChanged.wait(Guard, [&] { return FFull[Next] || FStopping; });
    // Stopping counts only when the next block is empty, so one already passed is still consumed.
    if (!FFull[Next]) return;
    Guard.unlock();
    try {
      FConsume(FBlocks[Next].data(), FPassed[Next]);
    } catch (...) {
      Guard.lock();
      // The failed block stays marked full, so the waits in Pass and Finish also test FFailure to
      // avoid hanging.
      FFailure = std::current_exception();
      FChanged.notify_all();
      return;
    }
    Guard.lock();
    FFull[Next] = false;
    FChanged.notify_all();
    Next ^= 1;
  }
}

}  // namespace corvane
