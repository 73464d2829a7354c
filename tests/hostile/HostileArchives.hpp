// The table of hostile archives, each with the outcome it must get from the engine and from
// corvane-zip.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/Stream.hpp"
#include "tests/support/ArchiveBuilder.hpp"

namespace corvane::test {

// An exception class and its message; no class means the step succeeds.
struct TOutcome {
  const std::type_info* Class = nullptr;
  std::string Message;
};

struct THostileArchive {
  std::string Name;
  std::function<TBytes()> Make;
  TOutcome Open;     // opening it for reading
  TOutcome Read;     // reading every entry into bytes, in order, up to the first failure
  TOutcome Extract;  // extracting all into a folder
  // The line corvane-zip test writes after "corvane-zip: "; empty when the test passes.
  std::string TestLine;
  // Files the extraction leaves in the target folder, relative, sorted: nothing of an entry that
  // failed.
  std::vector<std::string> Extracted;
  friend void PrintTo(const THostileArchive& Archive, std::ostream* Out) { *Out << Archive.Name; }
};

const std::vector<THostileArchive>& HostileArchives();

// corvane-zip's line for an entry that failed with Message: the entry named once, as the
// engine's messages about an entry name it last.
std::string Named(const std::string& Entry, const std::string& Message);

// Two entries, a.txt stored and b.txt deflated, and an archive comment.
const TBytes& TruncationSample();
struct TBoundary {
  std::string Name;
  size_t At;
};
// Where each record of TruncationSample, and each part of one, begins, in order.
std::vector<TBoundary> RecordBoundaries();

// A deflate stream of Total zero bytes built from one block repeated: about a MiB per GiB.
TBytes DeflateBomb(uint64_t Total);
// "bomb": 1 MiB declared, 5 GiB of zeros in its data.
TRawEntry BombEntry();

}  // namespace corvane::test
