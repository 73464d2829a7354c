/*
 * Runs an operation once to learn how many stream calls it makes, then again for each call and
 * effect, with that call failing. SweepFaults makes the plans and leaves set-up to the body, which
 * passes its operation to Attempt. Attempt turns whatever is thrown into test results and compares
 * open descriptors before and after. CheckError decides whether an exception fits the plan: the
 * exact injected one for a raised fault, or a known report for a short transfer.
 */
#include "tests/faults/FaultSweep.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <typeinfo>

#include "archive/ZStream.hpp"
#include "archive/ZipFile.hpp"
#include "platform/Exceptions.hpp"

namespace corvane::test {

namespace {

// The reports of a transfer that fell short, wherever the engine notices it: its checked
// transfers, the stream's read-exactly and write-all, or the checks on an entry's data, which
// catch a local header read short (its reads are plain reads by design).
bool ReportsAShortTransfer(const Exception& Error) {
  const std::string& Message = Error.Message();
  const auto Starts = [&](std::string_view Prefix) { return Message.rfind(Prefix, 0) == 0; };
  // typeid compares the exact class, so an exception of a class derived from EZipException is not
  // matched against these messages.
  if (typeid(Error) == typeid(EZipException)) {
    return Message == "Error reading zip file" || Message == "Error writing zip file" ||
           Message == "Invalid Zip Local Header signature" || Starts("Size mismatch in entry ") ||
           Starts("CRC error in entry ");
  }
  if (typeid(Error) == typeid(EReadError)) return Message == "Stream read error";
  if (typeid(Error) == typeid(EWriteError)) return Message == "Stream write error";
  return typeid(Error) == typeid(EZDecompressionError);
}

const std::type_info& InjectedClass(TFaultKind Kind) {
  switch (Kind) {
    case fkRead: return typeid(EReadError);
    case fkWrite: return typeid(EWriteError);
    case fkSeek: break;
  }
  return typeid(EStreamError);
}

const char* InjectedMessage(TFaultKind Kind) {
  switch (Kind) {
    case fkRead: return "Stream read error";
    case fkWrite: return "Stream write error";
    case fkSeek: break;
  }
  return "Input/output error";
}

void CheckError(const TFaultPlan& Plan, bool Fired, const Exception& Error) {
  if (!Fired) {
    ADD_FAILURE() << "no fault fired, yet " << typeid(Error).name() << ": " << Error.Message();
  } else if (Plan.Effect == feThrow) {
    EXPECT_EQ(typeid(Error), InjectedClass(Plan.Kind)) << typeid(Error).name() << ": " << Error.Message();
    EXPECT_EQ(Error.Message(), InjectedMessage(Plan.Kind));
  } else {
    EXPECT_TRUE(ReportsAShortTransfer(Error)) << typeid(Error).name() << ": " << Error.Message();
  }
}

}  // namespace

int OpenHandles() {
  int Count = 0;
  // Walking the folder takes a descriptor of its own, which is counted too. That cancels out when
  // two results are compared, so use the difference rather than the number itself.
  for ([[maybe_unused]] const auto& Entry : std::filesystem::directory_iterator("/proc/self/fd")) ++Count;
  return Count;
}

bool Attempt(const TFaultPlan& Plan, const TFaultStream& Struck, const std::function<void()>& Operation) {
  const int HandlesBefore = OpenHandles();
  // Cleared only once Operation has returned, so each catch branch below reports a failure without
  // setting anything.
  bool Failed = true;
  try {
    Operation();
    Failed = false;
    // A short transfer may pass without an error, since the operation can ask again for the
    // missing bytes; the caller then has to check the result. A raised error has no such excuse.
    EXPECT_FALSE(Struck.Fired() && Plan.Effect == feThrow) << "the injected error was swallowed";
  } catch (const Exception& Error) {
    CheckError(Plan, Struck.Fired(), Error);
  } catch (const std::exception& Error) {
    ADD_FAILURE() << "not one of the platform's errors: " << typeid(Error).name() << ": " << Error.what();
  } catch (...) {
    ADD_FAILURE() << "not an exception class at all";
  }
  EXPECT_EQ(OpenHandles(), HandlesBefore) << "a file handle leaked";
  return Failed;
}

void SweepFaults(const std::function<TCallCounts(const TFaultPlan&)>& Body) {
  TCallCounts Counts;
  {
    SCOPED_TRACE("without a fault");
    Counts = Body(TFaultPlan{});
  }
  ASSERT_GT(Counts[fkRead] + Counts[fkWrite] + Counts[fkSeek], 0) << "the operation never used the stream";
  for (const TFaultKind Kind : {fkRead, fkWrite, fkSeek}) {
    for (const TFaultEffect Effect : {feThrow, feShort}) {
      if (Kind == fkSeek && Effect == feShort) continue;
      // With 3 reads, no writes and 2 seeks counted, this makes 3 raising reads, 3 short reads and
      // 2 raising seeks: 8 runs after the first one.
      for (int64_t At = 1; At <= Counts[Kind]; ++At) {
        const TFaultPlan Plan{Kind, Effect, At};
        SCOPED_TRACE(Describe(Plan));
        Body(Plan);
        // The first plan that fails is the one to look at; the rest would repeat it.
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

}  // namespace corvane::test
