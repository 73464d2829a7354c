// What the status bar says of the entries listed and of those selected.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>

namespace corvane {

// "N entradas · SIZE", the sizes uncompressed; with a selection, "M de N entradas seleccionadas ·
// SIZE de SIZE". Empty when nothing is listed.
QString EntryCountsText(const std::vector<uint64_t>& Sizes, const std::vector<int>& Selected);

}  // namespace corvane
