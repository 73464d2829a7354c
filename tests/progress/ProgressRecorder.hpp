// A progress handler for the tests: every report kept, and a stop asked at a chosen one.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "archive/ZipFile.hpp"

namespace corvane::test {

struct TReport {
  std::u16string FileName;
  int64_t Done = 0;
  int64_t Total = 0;

  friend bool operator==(const TReport&, const TReport&) = default;
};
void PrintTo(const TReport& Report, std::ostream* Out);

class TProgressRecorder {
public:
  // StopAt: the number of the report, counted from 1, that asks to stop; 0: none does.
  explicit TProgressRecorder(size_t StopAt = 0) : FStopAt(StopAt) {}

  // Set on Zip, recording into this recorder, which must outlive its use.
  void Attach(TZipFile& Zip);

  const std::vector<TReport>& Reports() const { return FReports; }

private:
  size_t FStopAt;
  std::vector<TReport> FReports;
};

}  // namespace corvane::test
