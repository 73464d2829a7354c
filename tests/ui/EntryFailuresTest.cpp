/*
 * Collects numbered failures in TEntryFailures and compares the message built from them with
 * expected lines; a second test covers the object before anything is added. The message runs in a
 * fixed order: heading, blank line, total, up to five named entries with their reasons, and a last
 * line for the remainder.
 */
#include "ui/EntryFailures.hpp"

#include <stdexcept>

#include <QStringList>
#include <gtest/gtest.h>

#include "tests/ui/QtPrinters.hpp"

namespace corvane {
namespace {

struct TFailureCount {
  int Count;
  QStringList Lines;  // after the heading and the blank line
};

class EntryFailuresMessage : public ::testing::TestWithParam<TFailureCount> {};

TEST_P(EntryFailuresMessage, NamesTheFirstFiveAndCountsTheRest) {
  TEntryFailures Failures;
  for (int Index = 1; Index <= GetParam().Count; ++Index) {
    // Adding Index to '0' gives a single digit, so a Count above 9 would no longer match the names
    // in the table.
    Failures.Add(u"dañado" + std::u16string(1, static_cast<char16_t>(u'0' + Index)),
                 std::runtime_error("reason " + std::to_string(Index)));
  }
  EXPECT_EQ(Failures.Count(), GetParam().Count);
  EXPECT_FALSE(Failures.Empty());
  EXPECT_EQ(Failures.Message("Encabezado.", "Entradas dañadas"),
            "Encabezado.\n\n" + GetParam().Lines.join(u'\n'));
}

// Five is the largest count without a closing line; of seven, 7 - 5 = 2 go into "y 2 más.".
INSTANTIATE_TEST_SUITE_P(
    Counts, EntryFailuresMessage,
    ::testing::Values(
        TFailureCount{1, {"Entradas dañadas: 1", "dañado1: reason 1"}},
        TFailureCount{5,
                      {"Entradas dañadas: 5", "dañado1: reason 1", "dañado2: reason 2", "dañado3: reason 3",
                       "dañado4: reason 4", "dañado5: reason 5"}},
        TFailureCount{7,
                      {"Entradas dañadas: 7", "dañado1: reason 1", "dañado2: reason 2", "dañado3: reason 3",
                       "dañado4: reason 4", "dañado5: reason 5", "y 2 más."}}));

TEST(EntryFailures, StartEmpty) {
  const TEntryFailures Failures;
  EXPECT_TRUE(Failures.Empty());
  EXPECT_EQ(Failures.Count(), 0);
}

}  // namespace
}  // namespace corvane
