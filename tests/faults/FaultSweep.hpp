// Sweeping a fault over every call an operation makes, and what must hold after each one.
#pragma once

#include <functional>

#include "tests/faults/FaultStream.hpp"

namespace corvane::test {

// Runs Body once with a plan that fails nothing, which counts the calls Body's operation makes
// on the stream it arms, then once for each of those calls failing in each way. Body sets up
// afresh, arms its stream with the plan, runs the operation through Attempt, checks the state
// and returns the stream's call counts.
void SweepFaults(const std::function<TCallCounts(const TFaultPlan&)>& Body);

// Runs Operation on Struck, armed with Plan, and checks what reaches the caller: nothing when no
// fault fired; exactly the injected error when one was raised; when a count fell short, nothing
// or one of the engine's own reports of a short transfer. No file handle may stay open that was
// not open before. Returns whether Operation failed.
bool Attempt(const TFaultPlan& Plan, const TFaultStream& Struck, const std::function<void()>& Operation);

// Open file descriptors of this process.
int OpenHandles();

}  // namespace corvane::test
