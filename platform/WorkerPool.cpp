/*
 * Runs submitted tasks on threads that share one ordered map under a single lock. Submit inserts a
 * task and wakes one thread; Work takes the first entry, runs it unlocked, then signals the
 * threads in WaitUntil.
 */
#include "platform/WorkerPool.hpp"

#include <algorithm>
#include <utility>

namespace corvane {

TWorkerPool::TWorkerPool(int Threads) {
  FThreads.reserve(static_cast<size_t>(std::max(Threads, 1)));
  try {
    for (int I = 0; I < std::max(Threads, 1); ++I) FThreads.emplace_back([this] { Work(); });
  } catch (...) {
    // A throwing constructor gets no destructor call, so threads already started must be joined
    // here.
    Stop();
    throw;
  }
}

TWorkerPool::~TWorkerPool() { Stop(); }

void TWorkerPool::Stop() {
  {
    const std::lock_guard Guard(FLock);
    FStopping = true;
    FTasks.clear();
  }
  FTaskAdded.notify_all();
  for (std::thread& Thread : FThreads) Thread.join();
  FThreads.clear();
}

void TWorkerPool::Submit(std::function<void()> Task, uint64_t Rank) {
  {
    const std::lock_guard Guard(FLock);
    FTasks.emplace(std::make_pair(Rank, FArrivals++), std::move(Task));
  }
  FTaskAdded.notify_one();
}

void TWorkerPool::WaitUntil(const std::function<bool()>& Ready) {
  std::unique_lock Guard(FLock);
  FTaskEnded.wait(Guard, Ready);
}

void TWorkerPool::Work() {
  std::unique_lock Guard(FLock);
  for (;;) {
    FTaskAdded.wait(Guard, [this] { return FStopping || !FTasks.empty(); });
    if (FStopping) return;
    std::function<void()> Task = std::move(FTasks.begin()->second);
    FTasks.erase(FTasks.begin());
    Guard.unlock();
    Task();
    // Frees what the task captured before a waiter can learn that it ended.
    Task = nullptr;
    Guard.lock();
    FTaskEnded.notify_all();
  }
}

}  // namespace corvane
