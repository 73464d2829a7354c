// What the archive object tells its progress handler, counted over one public call. Internal to
// the engine.
#pragma once

#include <cstdint>
#include <string>

#include "archive/ZipFile.hpp"

namespace corvane {

class TProgressTally {
public:
  explicit TProgressTally(TZipProgressEvent Event) : FEvent(std::move(Event)) {}

  // One public call that reports, for as long as it runs. The outermost sets the total and starts
  // from nothing; a call made inside it, as ExtractAll makes Extract, counts towards it. Tally
  // may be null: then nothing is counted.
  class TCall {
  public:
    TCall(TProgressTally* Tally, int64_t Total);
    ~TCall();
    TCall(const TCall&) = delete;
    TCall& operator=(const TCall&) = delete;

  private:
    TProgressTally* FTally;
  };

  // Each reports; EZipAborted when the handler asks to stop.
  void StartEntry(std::u16string Name);
  void Advance(int64_t Bytes);
  // Where work on many entries at once has come to: the first entry not yet done, and the bytes
  // done in all.
  void Update(std::u16string Name, int64_t Done);

private:
  void Report();

  TZipProgressEvent FEvent;
  int FDepth = 0;
  std::u16string FName;
  int64_t FDone = 0;
  int64_t FTotal = 0;
};

}  // namespace corvane
