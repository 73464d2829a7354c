/*
 * Checks WithZipExtension against a table of paths and the names expected for them.
 */
#include "ui/ZipExtension.hpp"

#include <gtest/gtest.h>

namespace corvane {
namespace {

struct TExtensionCase {
  std::u16string Chosen;
  std::u16string Expected;
};

class ZipExtensionTable : public ::testing::TestWithParam<TExtensionCase> {};

TEST_P(ZipExtensionTable, ReplacesOrAppends) {
  EXPECT_TRUE(WithZipExtension(GetParam().Chosen) == GetParam().Expected);
}

// Only what follows the last dot of the file name is replaced: "a.b.c" gives "a.b.zip", the dot in
// "my.dir" is left alone, a trailing dot is not doubled, and ".hidden" counts entirely as an
// extension.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZipExtensionTable,
    ::testing::Values(
        TExtensionCase{u"report.txt", u"report.zip"}, TExtensionCase{u"archive", u"archive.zip"},
        TExtensionCase{u"a.b.c", u"a.b.zip"}, TExtensionCase{u"/tmp/my.dir/file", u"/tmp/my.dir/file.zip"},
        TExtensionCase{u"/tmp/old.zip", u"/tmp/old.zip"}, TExtensionCase{u"/tmp/trailing.", u"/tmp/trailing.zip"},
        TExtensionCase{u"/tmp/.hidden", u"/tmp/.zip"}, TExtensionCase{u"/tmp/año.tar", u"/tmp/año.zip"}));

}  // namespace
}  // namespace corvane
