// A memory stream that fails on purpose: the N-th read, write or seek after it is armed raises
// the platform's error for it or, for reads and writes, moves fewer bytes than asked.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/Stream.hpp"

namespace corvane::test {

enum TFaultKind { fkRead, fkWrite, fkSeek };
enum TFaultEffect {
  feThrow,  // EReadError, EWriteError or EStreamError
  feShort,  // half the bytes asked for (none of one), as a full disk or a pipe gives
};

// Which call fails and how; At counts from 1, 0 fails nothing.
struct TFaultPlan {
  TFaultKind Kind = fkRead;
  TFaultEffect Effect = feThrow;
  int64_t At = 0;
};
std::string Describe(const TFaultPlan& Plan);

// What the calls of each kind made since the stream was armed.
using TCallCounts = std::array<int64_t, 3>;

class TFaultStream : public TMemoryStream {
public:
  using TMemoryStream::TMemoryStream;

  // Starts counting calls afresh; the plan's call fails, once.
  void Arm(const TFaultPlan& Plan);
  void Disarm();
  bool Fired() const { return FFired; }
  const TCallCounts& Calls() const { return FCalls; }

  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;

private:
  // Whether this call, of Kind, is the one to fail.
  bool Strikes(TFaultKind Kind);

  bool FArmed = false;
  bool FFired = false;
  TFaultPlan FPlan;
  TCallCounts FCalls{};
};

}  // namespace corvane::test
