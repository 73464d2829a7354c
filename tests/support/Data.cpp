/*
 * Makes the bytes that tests feed to the archive code, and converts, checksums and splits data for
 * comparison. The generators seed a new engine on each call and keep no state between calls, so
 * equal arguments give equal bytes within one build.
 */
#include "tests/support/Data.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>

namespace corvane::test {

TBytes BytesOf(std::string_view Text) { return TBytes(Text.begin(), Text.end()); }

std::string TextOf(const TBytes& Bytes) { return std::string(Bytes.begin(), Bytes.end()); }

TBytes MixedData(size_t Size, uint32_t Seed) {
  static constexpr std::array<std::string_view, 16> Words = {
      "archive ", "entry ",     "header ",  "offset ", "the ",  "of ",    "and ",  "stream ",
      "central ", "directory ", "record, ", "size ",   "name ", "data. ", "file ", "\n"};
  static constexpr size_t RunSize = 16384;
  std::mt19937 Random(Seed);
  // The standard fixes the output of mt19937 but not how a distribution uses it, so the skewed
  // runs may differ between standard libraries.
  std::geometric_distribution<int> Skewed(0.2);
  TBytes Result;
  Result.reserve(Size);
  // A Size of 40000 gives 16384 bytes of words, 16384 skewed ones and 7232 random ones.
  for (size_t Run = 0; Result.size() < Size; ++Run) {
    const size_t End = std::min(Size, Result.size() + RunSize);
    switch (Run % 3) {
      case 0:
        while (Result.size() < End) {
          for (char Letter : Words[Random() % Words.size()]) {
            // Cuts a word short at the end of the run, so the result never exceeds Size.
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

TBytes Sequence(size_t Size) {
  TBytes Result(Size);
  // The uint8_t start value makes the counter wrap from 255 to 0.
  std::iota(Result.begin(), Result.end(), uint8_t{0});
  return Result;
}

TBytes RandomBytes(size_t Size, uint32_t Seed) {
  std::mt19937 Random(Seed);
  TBytes Result(Size);
  for (auto& Byte : Result) Byte = static_cast<uint8_t>(Random());
  return Result;
}

uint32_t Crc32Of(std::string_view Data) {
  return static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(Data.data()), Data.size()));
}

uint32_t Crc32Of(const TBytes& Data) { return static_cast<uint32_t>(crc32_z(0, Data.data(), Data.size())); }

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> Result;
  for (size_t Start = 0; Start < Text.size();) {
    const size_t End = Text.find('\n', Start);
    // Without a last newline End is npos, and substr stops at the end of the text. "a\n\nb" gives
    // "a", "" and "b"; a newline at the very end adds no empty line.
    Result.push_back(Text.substr(Start, End - Start));
    Start = End == std::string::npos ? Text.size() : End + 1;
  }
  return Result;
}

}  // namespace corvane::test
