// A bound on the bytes that work in progress holds, for threads that wait their turn in an order.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace corvane {

class TByteBudget {
public:
  explicit TByteBudget(int64_t Limit) : FLimit(Limit) {}

  // Waits until Bytes fit, or until Turn is the next to be served, which never waits: the one the
  // others wait for must get on. Returns at once once abandoned.
  void Acquire(int64_t Bytes, size_t Turn);
  void Release(int64_t Bytes);
  // Turn is the next one to be served.
  void Serve(size_t Turn);
  // Nothing waits any more, now or later.
  void Abandon();
  bool Abandoned();

private:
  std::mutex FLock;
  std::condition_variable FChanged;
  const int64_t FLimit;
  int64_t FUsed = 0;
  size_t FNext = 0;
  bool FAbandoned = false;
};

}  // namespace corvane
