/*
 * Checks how the two result helpers treat zlib return codes. Codes of zero or above must come back
 * unchanged. Each negative code in the table runs through both parameterized tests, which expect
 * the same text from both helpers but a different exception type for deflate and inflate.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <ostream>

#include "archive/ZStream.hpp"
#include "tests/support/ExpectError.hpp"

namespace corvane {
namespace {

using test::ExpectError;

TEST(ZLibResult, NonNegativeCodesPassThroughBothHelpers) {
  // 7 is none of zlib's own codes, so the pass-through must hold for an unnamed positive value
  // too.
  for (int Code : {Z_OK, Z_STREAM_END, Z_NEED_DICT, 7}) {
    EXPECT_EQ(CheckDeflateResult(Code), Code);
    EXPECT_EQ(CheckInflateResult(Code), Code);
  }
}

struct TErrorCase {
  int Code;
  const char* Message;
  // GoogleTest finds this by argument-dependent lookup and prints the code in place of the
  // struct's raw bytes.
  friend void PrintTo(const TErrorCase& Case, std::ostream* Out) { *Out << Case.Code; }
};

class ZLibErrorText : public ::testing::TestWithParam<TErrorCase> {};

TEST_P(ZLibErrorText, DeflateRaisesCompressionErrorWithZLibText) {
  ExpectError<EZCompressionError>([this] { CheckDeflateResult(GetParam().Code); }, GetParam().Message);
}

TEST_P(ZLibErrorText, InflateRaisesDecompressionErrorWithZLibText) {
  ExpectError<EZDecompressionError>([this] { CheckInflateResult(GetParam().Code); }, GetParam().Message);
}

// zlib's named errors end at Z_VERSION_ERROR (-6); -7 and -1000 lie beyond it and cover the
// fallback text, which carries the number.
INSTANTIATE_TEST_SUITE_P(
    EveryNegativeCode, ZLibErrorText,
    ::testing::Values(TErrorCase{Z_ERRNO, "file error"}, TErrorCase{Z_STREAM_ERROR, "stream error"},
                      TErrorCase{Z_DATA_ERROR, "data error"}, TErrorCase{Z_MEM_ERROR, "insufficient memory"},
                      TErrorCase{Z_BUF_ERROR, "buffer error"},
                      TErrorCase{Z_VERSION_ERROR, "incompatible version"}, TErrorCase{-7, "unknown error -7"},
                      TErrorCase{-1000, "unknown error -1000"}));

}  // namespace
}  // namespace corvane
