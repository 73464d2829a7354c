#include "ui/SearchText.hpp"

#include <algorithm>

namespace corvane {

// Most names are plain ASCII, which has no marks to drop: lower case is all they need.
QString SearchFolded(const QString& Text) {
  if (std::all_of(Text.begin(), Text.end(), [](QChar Letter) { return Letter.unicode() < 0x80; })) {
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

}  // namespace corvane
