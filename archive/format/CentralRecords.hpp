// The central directory's records read one after another, a block of the directory at a time,
// each parsed in place from memory: read field by field through the streams, a million records
// took longer than testing their entries. Internal to the engine.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "archive/ZipFile.hpp"

namespace corvane {

// Appends to Files the Count records that Directory holds from its position, Each called on
// each as it is appended; returns the bytes they took. A record cut short by the directory's
// end fails as ReadCentralHeader (ZipRecords.hpp) fails on it, Files holding the records before.
int64_t ReadCentralRecords(TStream& Directory, uint64_t Count, std::vector<TZipHeader>& Files,
                           const std::function<void(TZipHeader&)>& Each);

}  // namespace corvane
