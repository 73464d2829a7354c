// Texts as a search compares them.
#pragma once

#include <QString>

namespace corvane {

// Text without its case and its accents, so that "Vacío.TXT" and "vacio.txt" read alike: each
// letter decomposed, its marks dropped, then case-folded.
QString SearchFolded(const QString& Text);

}  // namespace corvane
