// The two ways the engine reads a small entry, for tests that read the same archive both ways.
#pragma once

#include <cstdint>
#include <string>

#include "archive/read/EntryReader.hpp"

namespace corvane::test {

enum TReadPath { rpWhole, rpStream };

inline std::string ReadPathName(TReadPath Path) { return Path == rpWhole ? "in one go" : "through the stream"; }

// Reads every entry in one go that fits, or none, until the scope ends.
class TReadPathScope {
public:
  explicit TReadPathScope(TReadPath Path) { SetWholeEntryBound(Path == rpWhole ? int64_t{1} << 30 : 0); }
  ~TReadPathScope() { SetWholeEntryBound(FBefore); }
  TReadPathScope(const TReadPathScope&) = delete;
  TReadPathScope& operator=(const TReadPathScope&) = delete;

private:
  const int64_t FBefore = WholeEntryBound();
};

}  // namespace corvane::test
