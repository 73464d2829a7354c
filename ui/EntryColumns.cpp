/*
 * Builds the column table out of small functions that take an entry's header and return a cell's
 * text or a value to sort by. The table holds them as plain function pointers; the name, comment
 * and method rows have no key function and so sort by their text. The percentage's text and key
 * share one calculation, and both forms of the time start from ModifiedTimeOf, so what is shown
 * and what is sorted agree.
 */
#include "ui/EntryColumns.hpp"

#include <limits>
#include <unordered_map>

#include <QDateTime>

#include "archive/EntryInfo.hpp"
#include "ui/Percentage.hpp"
#include "ui/SizeText.hpp"

namespace corvane {

namespace {

constexpr Qt::Alignment Left = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;

QString NameText(const TZipHeader& Entry, const QLocale&) {
  return QString::fromStdU16String(Entry.FileName.Text());
}
QString CompressedText(const TZipHeader& Entry, const QLocale& Locale) {
  return SizeText(Entry.CompressedSize, Locale);
}
QString UncompressedText(const TZipHeader& Entry, const QLocale& Locale) {
  return SizeText(Entry.UncompressedSize, Locale);
}
int64_t PercentageOf(const TZipHeader& Entry) {
  return CompressionPercentage(Entry.CompressedSize, Entry.UncompressedSize);
}
QString PercentageText(const TZipHeader& Entry, const QLocale&) {
  return QString::number(PercentageOf(Entry)) + QStringLiteral(" %");
}
QString CommentText(const TZipHeader& Entry, const QLocale&) {
  return QString::fromStdU16String(Entry.FileComment.Text());
}
QString MethodCellText(const TZipHeader& Entry, const QLocale&) {
  const QString Cipher = CipherText(Entry);
  return Cipher.isEmpty() ? MethodText(Entry) : MethodText(Entry) + QStringLiteral(" · ") + Cipher;
}

// The variant's type matters as well as its value: the model's OrderedKey treats qlonglong as
// signed and reads other types as unsigned.
QVariant CompressedKey(const TZipHeader& Entry) { return QVariant::fromValue<qulonglong>(Entry.CompressedSize); }
QVariant UncompressedKey(const TZipHeader& Entry) {
  return QVariant::fromValue<qulonglong>(Entry.UncompressedSize);
}
QVariant PercentageKey(const TZipHeader& Entry) { return QVariant::fromValue<qlonglong>(PercentageOf(Entry)); }
qlonglong ModifiedSeconds(const TZipHeader& Entry) {
  const auto Modified = ModifiedTimeOf(Entry);
  // The smallest qlonglong stands for no time; OrderedKey turns it into 0, the lowest key there
  // is.
  return Modified ? Modified->Seconds : std::numeric_limits<qlonglong>::min();
}
// An entry without a time sorts before every one with a time. A time without its zone is read as
// local time by the C library under a lock that every thread sorting waits for: each thread reads
// each such time once.
QVariant ModifiedKey(const TZipHeader& Entry) {
  if (HasZonedTime(Entry)) return QVariant::fromValue(ModifiedSeconds(Entry));
  // One map per thread needs no lock of its own. Its key is the raw ModifiedDateTime, so 1,000
  // entries stamped alike cost a thread one call of ModifiedSeconds.
  thread_local std::unordered_map<uint32_t, qlonglong> Known;
  auto Found = Known.find(Entry.ModifiedDateTime);
  if (Found == Known.end()) Found = Known.emplace(Entry.ModifiedDateTime, ModifiedSeconds(Entry)).first;
  return QVariant::fromValue(Found->second);
}

}  // namespace

const std::vector<TEntryColumn>& EntryColumns() {
  // A local static is initialised once even when several threads arrive together, which matters
  // because the model's sorting threads read this table too.
  static const std::vector<TEntryColumn> Columns = {
      {QStringLiteral("Name"), QStringLiteral("Nombre"), 205, Left, true, NameText, nullptr},
      {QStringLiteral("Compressed"), QStringLiteral("Tam. Comprimido"), 93, Right, true, CompressedText,
       CompressedKey},
      {QStringLiteral("Uncompressed"), QStringLiteral("Tam. Descomp."), 104, Right, true, UncompressedText,
       UncompressedKey},
      {QStringLiteral("Percentage"), QStringLiteral("Porcentaje"), 64, Right, true, PercentageText,
       PercentageKey},
      {QStringLiteral("Modified"), QStringLiteral("Mod. Date"), 69, Left, true, ModifiedText, ModifiedKey},
      {QStringLiteral("Comment"), QStringLiteral("Comentario"), 73, Left, true, CommentText, nullptr},
      {QStringLiteral("Method"), QStringLiteral("Método"), 20, Left, false, MethodCellText, nullptr},
  };
  return Columns;
}

// Must match the place of the Name row in the table: the model compares column numbers with it to
// pick the shown name and the icon.
int NameColumn() { return 0; }

QString ModifiedText(const TZipHeader& Entry, const QLocale& Locale) {
  const auto Modified = ModifiedTimeOf(Entry);
  if (!Modified) {
    return {};
  }
  return Locale.toString(QDateTime::fromSecsSinceEpoch(Modified->Seconds), QLocale::ShortFormat);
}

QString MethodText(const TZipHeader& Entry) {
  switch (const TZipCompression Method = DataCompressionOf(Entry)) {
    case 0: return QStringLiteral("Sin comprimir");
    case 8: return QStringLiteral("Deflate");
    case 9: return QStringLiteral("Deflate64");
    default: return QString::fromStdU16String(CompressionMethodName(Method));
  }
}

}  // namespace corvane

namespace corvane {

QString CipherText(const TZipHeader& Entry) {
  switch (EncryptionOf(Entry)) {
    case zeNone: return {};
    case zeTraditional: return QStringLiteral("ZipCrypto");
    case zeAes128: return QStringLiteral("AES-128");
    case zeAes192: return QStringLiteral("AES-192");
    case zeAes256: return QStringLiteral("AES-256");
    case zeUnknown: break;
  }
  // Must not be empty, because MethodCellText takes an empty text to mean that there is no cipher
  // to show.
  return QStringLiteral("cifrado desconocido");
}

}  // namespace corvane
