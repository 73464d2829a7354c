// How the window writes a size, wherever it shows one.
#pragma once

#include <cstdint>

#include <QLocale>
#include <QString>

namespace corvane {

// Size in the largest IEC unit (KiB, MiB, GiB, ..., powers of 1,024) that keeps a whole number,
// with one decimal in the locale's way, bytes below 1 KiB: the convention of Qt's own dialogs.
QString SizeText(uint64_t Size, const QLocale& Locale = QLocale());

}  // namespace corvane
