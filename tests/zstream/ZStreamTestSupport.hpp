// Helpers shared by the adapter tests: zlib called directly as an independent reference.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "archive/ZStream.hpp"
#include "platform/Stream.hpp"

namespace corvane::testing {

inline constexpr int RawWindowBits = -15;

// Runs Action and expects exactly an E (not a subclass) carrying Message.
template <typename E, typename F>
void ExpectThrowsExactly(F&& Action, const std::string& Message) {
  try {
    Action();
    ADD_FAILURE() << "expected " << typeid(E).name() << " \"" << Message << "\"";
  } catch (const Exception& Error) {
    EXPECT_EQ(typeid(Error), typeid(E)) << "got " << typeid(Error).name() << ": " << Error.Message();
    EXPECT_EQ(Error.Message(), Message);
  }
}

// zlib's own one-shot deflate and inflate, without the adapters.
TBytes ZLibDeflate(const TBytes& Data, int Level, int WindowBits);
TBytes ZLibInflate(const TBytes& Compressed, int WindowBits);

// Everything the compressor makes of Data, completed by Finish.
TBytes CompressThroughAdapter(const TBytes& Data, TZCompressionLevel Level, int WindowBits);

// Reads Stream in pieces until a read returns 0.
TBytes ReadToEnd(TStream& Stream, int32_t PieceSize = 10000);

}  // namespace corvane::testing
