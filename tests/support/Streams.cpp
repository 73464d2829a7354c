/*
 * Appends just the bytes each read returned, so short reads leave no stale buffer content in the
 * result.
 */
#include "tests/support/Streams.hpp"

namespace corvane::test {

TBytes ReadToEnd(TStream& Stream, int32_t BufferSize) {
  TBytes Result;
  TBytes Buffer(static_cast<size_t>(BufferSize));
  while (const int32_t Got = Stream.Read(Buffer.data(), BufferSize))
    Result.insert(Result.end(), Buffer.begin(), Buffer.begin() + Got);
  return Result;
}

}  // namespace corvane::test
