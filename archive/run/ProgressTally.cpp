/*
 * Counts bytes over one outermost call and hands each change to the handler, whose paAbort comes
 * back as a thrown EZipAborted.
 */
#include "archive/run/ProgressTally.hpp"

#include <algorithm>

#include "archive/core/ZipState.hpp"

namespace corvane {

int TZipProgress::Percent() const {
  // Done beyond Total stays at 100: 150 of 120 gives 125, then 100.
  return Total > 0 ? static_cast<int>(std::clamp<int64_t>(Done * 100 / Total, 0, 100)) : 0;
}

TProgressTally::TCall::TCall(TProgressTally* Tally, int64_t Total) : FTally(Tally) {
  // Nested calls raise the depth too, as each destructor lowers it, but keep the counts.
  if (FTally == nullptr || FTally->FDepth++ > 0) return;
  FTally->FName.clear();
  FTally->FDone = 0;
  FTally->FTotal = Total;
}

TProgressTally::TCall::~TCall() {
  if (FTally != nullptr) --FTally->FDepth;
}

void TProgressTally::StartEntry(std::u16string Name) {
  FName = std::move(Name);
  Report();
}

void TProgressTally::Advance(int64_t Bytes) {
  FDone += Bytes;
  Report();
}

void TProgressTally::Update(std::u16string Name, int64_t Done) {
  FName = std::move(Name);
  FDone = Done;
  Report();
}

void TProgressTally::Report() {
  if (FEvent({FName, FDone, FTotal}) == paAbort) throw EZipAborted();
}

void TZipFile::SetOnProgress(TZipProgressEvent Value) {
  // An empty handler leaves no tally, since Report calls FEvent unchecked.
  FState->Progress = Value ? std::make_unique<TProgressTally>(std::move(Value)) : nullptr;
}

}  // namespace corvane
