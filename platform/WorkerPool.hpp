// A fixed set of worker threads taking the tasks submitted in the order of their rank, the lowest
// first, and in the order submitted among equals.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace corvane {

class TWorkerPool {
public:
  explicit TWorkerPool(int Threads);
  // Drops the tasks not yet begun and waits for the running ones.
  ~TWorkerPool();
  TWorkerPool(const TWorkerPool&) = delete;
  TWorkerPool& operator=(const TWorkerPool&) = delete;

  // Task must not throw: it keeps its own outcome where its submitter looks for it.
  void Submit(std::function<void()> Task, uint64_t Rank);
  // Returns once Ready() holds; Ready is asked again after each task that ends.
  void WaitUntil(const std::function<bool()>& Ready);

private:
  void Work();
  void Stop();

  std::mutex FLock;
  std::condition_variable FTaskAdded;
  std::condition_variable FTaskEnded;
  std::map<std::pair<uint64_t, uint64_t>, std::function<void()>> FTasks;  // by rank, then arrival
  uint64_t FArrivals = 0;
  bool FStopping = false;
  std::vector<std::thread> FThreads;
};

}  // namespace corvane
