// Texts as a search compares them.
#pragma once

#include <QString>

namespace corvane {

// Text without its case and its accents, so that "Vacío.TXT" and "vacio.txt" read alike: each
// letter decomposed, its marks dropped, then case-folded.
QString SearchFolded(const QString& Text);

// A search for a text within names, whatever their case and accents.
class TNameSearch {
public:
  explicit TNameSearch(const QString& Text = {});

  bool Empty() const { return FFolded.isEmpty(); }
  // Whether Name holds the text; every name does while the text is empty.
  bool Finds(const QString& Name) const;
  // Whether every name this one finds, Other finds too.
  bool Narrows(const TNameSearch& Other) const { return FFolded.contains(Other.FFolded); }

private:
  QString FFolded;
};

}  // namespace corvane
