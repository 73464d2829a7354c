/*
 * Hands the size to Qt's formatter, which takes it as a signed number.
 */
#include "ui/SizeText.hpp"

namespace corvane {

QString SizeText(uint64_t Size, const QLocale& Locale) {
  return Locale.formattedDataSize(static_cast<qint64>(Size), 1, QLocale::DataSizeIecFormat);
}

}  // namespace corvane
