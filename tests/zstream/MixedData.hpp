// Deterministic input for the deflate adapters: text-like, structured binary and random runs.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string_view>

#include "platform/Stream.hpp"

namespace corvane::testing {

// Uniformly random bytes: deflate cannot shrink them.
inline TBytes RandomBytes(size_t Size, uint32_t Seed = 1) {
  std::mt19937 Random(Seed);
  TBytes Result(Size);
  for (auto& Byte : Result) Byte = static_cast<uint8_t>(Random());
  return Result;
}

// Runs of words, of small skewed binary values and of random bytes, in turn.
inline TBytes MixedData(size_t Size, uint32_t Seed = 1) {
  static constexpr std::array<std::string_view, 16> Words = {
      "archive ", "entry ", "header ", "offset ", "the ", "of ", "and ", "stream ",
      "central ", "directory ", "record, ", "size ", "name ", "data. ", "file ", "\n"};
  static constexpr size_t RunSize = 16384;
  std::mt19937 Random(Seed);
  std::geometric_distribution<int> Skewed(0.2);
  TBytes Result;
  Result.reserve(Size);
  for (size_t Run = 0; Result.size() < Size; ++Run) {
    const size_t End = std::min(Size, Result.size() + RunSize);
    switch (Run % 3) {
      case 0:
        while (Result.size() < End) {
          for (char Letter : Words[Random() % Words.size()]) {
            if (Result.size() == End) break;
            Result.push_back(static_cast<uint8_t>(Letter));
          }
        }
        break;
      case 1:
        while (Result.size() < End) Result.push_back(static_cast<uint8_t>(Skewed(Random)));
        break;
      default:
        while (Result.size() < End) Result.push_back(static_cast<uint8_t>(Random()));
    }
  }
  return Result;
}

}  // namespace corvane::testing
