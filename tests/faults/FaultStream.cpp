/*
 * Counts the calls made on a memory stream while it is armed and spoils the one the plan names.
 * Read, Write and Seek each ask Strikes first, then pass the call on, throw, or pass it on with
 * half the count. Disarm leaves the counts and the fired flag in place for the caller to read.
 */
#include "tests/faults/FaultStream.hpp"

#include "platform/Exceptions.hpp"

namespace corvane::test {

std::string Describe(const TFaultPlan& Plan) {
  static constexpr const char* Kinds[] = {"read", "write", "seek"};
  return std::string(Plan.Effect == feThrow ? "raising " : "short ") + Kinds[Plan.Kind] + " #" +
         std::to_string(Plan.At);
}

void TFaultStream::Arm(const TFaultPlan& Plan) {
  FArmed = true;
  FFired = false;
  FPlan = Plan;
  FCalls = {};
}

void TFaultStream::Disarm() { FArmed = false; }

bool TFaultStream::Strikes(TFaultKind Kind) {
  if (!FArmed) return false;
  // The count goes on after the fault has fired. The first call is number 1, so a plan with At 0
  // matches nothing.
  const int64_t Call = ++FCalls[Kind];
  if (FFired || FPlan.Kind != Kind || FPlan.At != Call) return false;
  FFired = true;
  return true;
}

int32_t TFaultStream::Read(void* Buffer, int32_t Count) {
  if (!Strikes(fkRead)) return TMemoryStream::Read(Buffer, Count);
  if (FPlan.Effect == feThrow) throw EReadError();
  return TMemoryStream::Read(Buffer, Count / 2);
}

int32_t TFaultStream::Write(const void* Buffer, int32_t Count) {
  if (!Strikes(fkWrite)) return TMemoryStream::Write(Buffer, Count);
  if (FPlan.Effect == feThrow) throw EWriteError();
  return TMemoryStream::Write(Buffer, Count / 2);
}

// A seek has no short form: it fails as a failing disk makes it fail.
int64_t TFaultStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if (Strikes(fkSeek)) throw EStreamError("Input/output error");
  return TMemoryStream::Seek(Offset, Origin);
}

}  // namespace corvane::test
