#include "ui/SearchText.hpp"

#include <algorithm>

namespace corvane {

namespace {

bool IsAscii(const QString& Text) {
  return std::all_of(Text.begin(), Text.end(), [](QChar Letter) { return Letter.unicode() < 0x80; });
}

}  // namespace

// Most names are plain ASCII, which has no marks to drop: lower case is all they need.
QString SearchFolded(const QString& Text) {
  if (IsAscii(Text)) {
    return Text.toLower();
  }
  const QString Decomposed = Text.normalized(QString::NormalizationForm_KD);
  QString Folded;
  Folded.reserve(Decomposed.size());
  for (const QChar Letter : Decomposed) {
    if (Letter.category() != QChar::Mark_NonSpacing) Folded += Letter;
  }
  return Folded.toCaseFolded();
}

TNameSearch::TNameSearch(const QString& Text) : FFolded(SearchFolded(Text)) {}

// A plain ASCII name is folded by its case alone, which the comparison does without a copy.
bool TNameSearch::Finds(const QString& Name) const {
  if (FFolded.isEmpty()) return true;
  return IsAscii(Name) ? Name.contains(FFolded, Qt::CaseInsensitive) : SearchFolded(Name).contains(FFolded);
}

}  // namespace corvane
