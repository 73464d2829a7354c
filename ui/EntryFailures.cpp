/*
 * Collects name and reason pairs as entries fail, then builds one message from them, capped so
 * that it stays short.
 */
#include "ui/EntryFailures.hpp"

#include <algorithm>

#include <QStringList>

namespace corvane {

void TEntryFailures::Add(const std::u16string& Name, const std::exception& Error) {
  // corvane::Exception's what() is its message
  FFailures.emplace_back(QString::fromStdU16String(Name), QString::fromUtf8(Error.what()));
}

QString TEntryFailures::Message(const QString& Heading, const QString& Counted) const {
  // The empty string becomes a blank line under the heading.
  QStringList Lines{Heading, QString(), Counted + QStringLiteral(": ") + QString::number(Count())};
  const int Shown = std::min(Count(), Named);
  for (int Index = 0; Index < Shown; ++Index) {
    Lines << FFailures[Index].first + QStringLiteral(": ") + FFailures[Index].second;
  }
  // With 7 failures, five are named and the last line reads "y 2 más."; with five or fewer there
  // is no such line.
  if (Count() > Shown) {
    Lines << QStringLiteral("y %1 más.").arg(Count() - Shown);
  }
  return Lines.join(u'\n');
}

}  // namespace corvane
