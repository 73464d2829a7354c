/*
 * Follows the text of an exception to the user. A table checks how ErrorReportText ends a message,
 * and the other tests run handlers through Guarded, which catches what they throw and hands the
 * finished text to the dialogs as a single report.
 */
#include "ui/ErrorReport.hpp"

#include <stdexcept>

#include <gtest/gtest.h>

#include "archive/ZipFile.hpp"
#include "tests/ui/QtPrinters.hpp"
#include "tests/ui/ScriptedDialogs.hpp"

namespace corvane {
namespace {

struct TFullStopCase {
  QString Message;
  QString Shown;
};

class FullStopTable : public ::testing::TestWithParam<TFullStopCase> {};

TEST_P(FullStopTable, AddsAStopAfterCharactersAboveTheStop) {
  EXPECT_EQ(ErrorReportText(GetParam().Message), GetParam().Shown);
}

// A stop is added when the last character's code is above 46, that of the stop itself. Comma (44),
// dash (45), space and closing bracket therefore stay bare, while slash (47), digits and letters
// get one. The empty message has no last character and stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, FullStopTable,
    ::testing::Values(
        TFullStopCase{"Invalid Zip Central Header signature", "Invalid Zip Central Header signature."},
        TFullStopCase{"Already ends.", "Already ends."}, TFullStopCase{"Exclaims!", "Exclaims!"},
        TFullStopCase{"(closed)", "(closed)"}, TFullStopCase{"space ", "space "},
        TFullStopCase{"comma,", "comma,"},   // 44
        TFullStopCase{"dash-", "dash-"},     // 45
        TFullStopCase{"slash/", "slash/."},  // 47
        TFullStopCase{"code 7", "code 7."}, TFullStopCase{"accent é", "accent é."}, TFullStopCase{"", ""}));

TEST(Guarded, ReportsTheEnginesMessage) {
  TScriptedDialogs Dialogs;
  Guarded(Dialogs, [] { throw EZipException("File must be open"); });
  EXPECT_EQ(Dialogs.Shown, QStringList{"report: File must be open."});
}

TEST(Guarded, ReportsOtherStandardErrors) {
  TScriptedDialogs Dialogs;
  Guarded(Dialogs, [] { throw std::runtime_error("Out of luck"); });
  EXPECT_EQ(Dialogs.Shown, QStringList{"report: Out of luck."});
}

TEST(Guarded, ShowsNothingWhenTheHandlerSucceeds) {
  TScriptedDialogs Dialogs;
  bool Ran = false;
  Guarded(Dialogs, [&] { Ran = true; });
  EXPECT_TRUE(Ran);
  EXPECT_TRUE(Dialogs.Shown.isEmpty());
}

}  // namespace
}  // namespace corvane
