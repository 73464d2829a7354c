// A fixed set of worker threads taking tasks in the order they were submitted. Internal to the
// engine.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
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
  void Submit(std::function<void()> Task);
  // The same, ahead of every task still waiting: for the rest of a task that hands work on.
  void SubmitNext(std::function<void()> Task);
  // Returns once Ready() holds; Ready is asked again after each task that ends.
  void WaitUntil(const std::function<bool()>& Ready);

  // One per core, at least one.
  static int DefaultThreads();

private:
  void Work();
  void Stop();

  std::mutex FLock;
  std::condition_variable FTaskAdded;
  std::condition_variable FTaskEnded;
  std::deque<std::function<void()>> FTasks;
  bool FStopping = false;
  std::vector<std::thread> FThreads;
};

}  // namespace corvane
