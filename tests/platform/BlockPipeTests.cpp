#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/BlockPipe.hpp"
#include "platform/Exceptions.hpp"
#include "tests/support/ExpectError.hpp"

namespace corvane {
namespace {

// Fills blocks with a running count so that order and bounds show in what comes out.
std::vector<uint8_t> PassThrough(size_t BlockSize, size_t Total) {
  std::vector<uint8_t> Out;
  TBlockPipe Pipe([&](const uint8_t* Data, size_t Count) { Out.insert(Out.end(), Data, Data + Count); },
                  BlockSize);
  for (size_t Done = 0; Done < Total;) {
    const size_t Count = std::min(Pipe.BlockSize(), Total - Done);
    for (size_t I = 0; I < Count; ++I) Pipe.Block()[I] = static_cast<uint8_t>((Done + I) % 251);
    Pipe.Pass(Count);
    Done += Count;
  }
  Pipe.Finish();
  return Out;
}

TEST(BlockPipe, HandsEveryBlockOverInOrder) {
  for (const size_t Total : {size_t{0}, size_t{1}, size_t{64}, size_t{1000}, size_t{100000}}) {
    SCOPED_TRACE(Total);
    std::vector<uint8_t> Expected(Total);
    for (size_t I = 0; I < Total; ++I) Expected[I] = static_cast<uint8_t>(I % 251);
    EXPECT_EQ(PassThrough(64, Total), Expected);
  }
}

TEST(BlockPipe, AFailureOfTheConsumerIsRaisedOnTheCallingThread) {
  int Taken = 0;
  TBlockPipe Pipe(
      [&](const uint8_t*, size_t) {
        if (++Taken == 2) throw EWriteError();
      },
      16);
  test::ExpectError<EWriteError>(
      [&] {
        for (int I = 0; I < 100; ++I) Pipe.Pass(16);
        Pipe.Finish();
      },
      "Stream write error");
  EXPECT_EQ(Taken, 2) << "nothing is taken after the failure";
}

// As when the work is stopped half way: the pipe ends without Finish, once its thread is done
// with what it was handed.
TEST(BlockPipe, EndsWithoutFinish) {
  std::vector<size_t> Counts;
  {
    TBlockPipe Pipe([&](const uint8_t*, size_t Count) { Counts.push_back(Count); }, 8);
    Pipe.Pass(8);
    Pipe.Pass(3);
  }
  EXPECT_EQ(Counts, (std::vector<size_t>{8, 3}));
}

}  // namespace
}  // namespace corvane
