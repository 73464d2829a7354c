// Blocks of data handed from the calling thread to a thread of their own, which works on one
// block while the caller fills the next: checksumming and writing overlap decompressing and
// reading.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane {

class TBlockPipe {
public:
  // Run on the pipe's thread for each block, in order; what it throws ends the pipe and is
  // raised on the calling thread by the next Pass or Finish.
  using TConsumer = std::function<void(const uint8_t* Data, size_t Count)>;

  // Blocks of a size that keeps handing them over, which can cost as much as checksumming a
  // small block, a small part of the work.
  static constexpr size_t DefaultBlockSize = 1 << 20;

  explicit TBlockPipe(TConsumer Consume, size_t BlockSize = DefaultBlockSize);
  // Stops after the block at hand; Finish is what reports the outcome.
  ~TBlockPipe();
  TBlockPipe(const TBlockPipe&) = delete;
  TBlockPipe& operator=(const TBlockPipe&) = delete;

  // The block to fill next, BlockSize bytes.
  uint8_t* Block() { return FBlocks[FFilling].data(); }
  size_t BlockSize() const { return FBlocks[FFilling].size(); }

  // Hands over the first Count bytes of Block and returns once another block is free.
  void Pass(size_t Count);
  // Returns once every block handed over is done with.
  void Finish();

private:
  void Consume();
  void RaiseFailure();

  TConsumer FConsume;
  std::vector<uint8_t> FBlocks[2];
  size_t FFilling = 0;
  std::mutex FLock;
  std::condition_variable FChanged;
  size_t FPassed[2] = {0, 0};
  bool FFull[2] = {false, false};
  bool FStopping = false;
  std::exception_ptr FFailure;
  std::thread FThread;  // last, so that it starts once everything above is set up
};

}  // namespace corvane
