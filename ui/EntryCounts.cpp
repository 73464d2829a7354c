/*
 * Sums the sizes of all listed entries and of the selected ones and words the result in Spanish,
 * in singular or plural.
 */
#include "ui/EntryCounts.hpp"

#include "ui/SizeText.hpp"

namespace corvane {

QString EntryCountsText(const std::vector<uint64_t>& Sizes, const std::vector<int>& Selected) {
  // Returning here also keeps the indexing below away from an empty list.
  if (Sizes.empty()) {
    return {};
  }
  uint64_t Total = 0;
  for (const uint64_t Size : Sizes) Total += Size;
  if (Selected.empty()) {
    return (Sizes.size() == 1 ? QStringLiteral("1 entrada") : QStringLiteral("%1 entradas").arg(Sizes.size())) +
           QStringLiteral(" · ") + SizeText(Total);
  }
  uint64_t Chosen = 0;
  // Selected holds indexes into Sizes and is not range-checked, so both must come from the same
  // listing.
  for (const int Index : Selected) Chosen += Sizes[Index];
  // With sizes 1024 and 2048 and index 1 selected, this gives "1 de 2 entradas seleccionadas",
  // then the texts for 2048 and 3072.
  return QStringLiteral("%1 de %2 %3 · %4 de %5")
      .arg(Selected.size())
      .arg(Sizes.size())
      .arg(Sizes.size() == 1 ? QStringLiteral("entrada seleccionada") : QStringLiteral("entradas seleccionadas"),
           SizeText(Chosen), SizeText(Total));
}

}  // namespace corvane
