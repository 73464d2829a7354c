// What deflate and Deflate64 share of their code alphabets: the decoders that walk them (the
// final-block finder and the Deflate64 inflater) read these, and differ only in the tables of
// their lengths and distances.
#pragma once

#include <array>
#include <cstdint>

namespace corvane::deflate {

constexpr unsigned MaxCodeLength = 15;
constexpr unsigned EndOfBlock = 256;
constexpr unsigned FirstLengthSymbol = 257;
constexpr unsigned CodeLengthSymbols = 19;
// The order in which the code lengths of the code-length alphabet are sent.
constexpr std::array<uint8_t, CodeLengthSymbols> CodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                    11, 4,  12, 3, 13, 2, 14, 1, 15};

}  // namespace corvane::deflate
