// Bytes for tests to store, compress and compare: made from text, or deterministic from a seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Stream.hpp"

namespace corvane::test {

TBytes BytesOf(std::string_view Text);
std::string TextOf(const TBytes& Bytes);

// Runs of words, of small skewed binary values and of random bytes, in turn, words first: deflate
// has work of every kind, and even a short piece shrinks.
TBytes MixedData(size_t Size, uint32_t Seed = 1);
// Byte I is I modulo 256, so a byte read tells where it came from.
TBytes Sequence(size_t Size);
// Uniformly random bytes: deflate cannot shrink them.
TBytes RandomBytes(size_t Size, uint32_t Seed = 1);

// Text's lines, without their line ends.
std::vector<std::string> Lines(const std::string& Text);
uint32_t Crc32Of(std::string_view Data);
uint32_t Crc32Of(const TBytes& Data);

}  // namespace corvane::test
