/*
 * Turns ZIP header fields into label and value rows, in Spanish, for a properties dialog. Small
 * helpers each put one kind of value into words; ArchiveProperties sums over the entries and adds
 * what a recovery found, while EntryProperties lays out one header. Both build their rows in
 * display order and keep no state between calls. The locale passed in shapes the sizes, the offset
 * and the date, but not percentages, versions or hexadecimal values.
 */
#include "ui/PropertiesText.hpp"

#include <QDateTime>
#include <QFileInfo>

#include "archive/EntryInfo.hpp"
#include "ui/EntryColumns.hpp"
#include "ui/Percentage.hpp"
#include "ui/SizeText.hpp"

namespace corvane {

namespace {

const QString None = QStringLiteral("(ninguno)");

QString YesNo(bool Value) { return Value ? QStringLiteral("Sí") : QStringLiteral("No"); }

// Digits is a minimum width: Hex(8, 4) gives 0x0008, and a longer value is shown whole.
QString Hex(uint64_t Value, int Digits) {
  return QStringLiteral("0x") + QStringLiteral("%1").arg(Value, Digits, 16, QChar(u'0'));
}

// The unit a user reads, and the exact count beside it.
QString SizeWithBytes(uint64_t Size, const QLocale& Locale) {
  const QString Sized = SizeText(Size, Locale);
  const QString Bytes = Locale.toString(static_cast<qulonglong>(Size));
  // A text that already opens with the exact count needs no second one. The space makes the match
  // cover the whole number, so a count of 5 does not match a text opening with 50.
  return Sized.startsWith(Bytes + u' ') ? Sized : Sized + QStringLiteral(" (%1 bytes)").arg(Bytes);
}

QString PercentageOf(uint64_t Compressed, uint64_t Uncompressed) {
  return QString::number(CompressionPercentage(Compressed, Uncompressed)) + QStringLiteral(" %");
}

// Only the low byte is the version, as tens and units: 45 reads 4.5 and 20 reads 2.0.
// EntryProperties passes the high byte of MadeByVersion to HostName, so 0x0314 is host 3, Unix,
// version 2.0.
QString Version(uint16_t Version) {
  const int Number = Version & 0xFF;
  return QStringLiteral("%1.%2").arg(Number / 10).arg(Number % 10);
}

// The host systems of the records' "made by" byte that writers set in practice.
QString HostName(int Host) {
  switch (Host) {
    case 0: return QStringLiteral("MS-DOS");
    case 1: return QStringLiteral("Amiga");
    case 3: return QStringLiteral("Unix");
    case 7: return QStringLiteral("Macintosh");
    case 10: return QStringLiteral("Windows NTFS");
    case 14: return QStringLiteral("VFAT");
    case 19: return QStringLiteral("macOS");
    default: return QStringLiteral("sistema %1").arg(Host);
  }
}

QString EncryptionText(TZipEncryption Encryption) {
  switch (Encryption) {
    case zeNone: return QStringLiteral("Sin cifrar");
    case zeTraditional: return QStringLiteral("ZipCrypto (tradicional)");
    case zeAes128: return QStringLiteral("AES-128");
    case zeAes192: return QStringLiteral("AES-192");
    case zeAes256: return QStringLiteral("AES-256");
    case zeUnknown: break;
  }
  return QStringLiteral("Desconocido");
}

// "rwxr-xr-x (0755)", the type left out.
QString PermissionsText(uint32_t Mode) {
  static const char Letters[] = "rwx";
  QString Text;
  // Bits 8 to 0 run from the owner's read to the others' execute, and (8 - Bit) % 3 picks the
  // letter: bit 7 gives index 1, w.
  for (int Bit = 8; Bit >= 0; --Bit) {
    Text += (Mode & (1u << Bit)) != 0 ? QChar(Letters[(8 - Bit) % 3]) : QChar(u'-');
  }
  // The mask keeps the setuid, setgid and sticky bits, which the letters leave out: 04755 reads
  // rwxr-xr-x (4755).
  return Text + QStringLiteral(" (%1)").arg(Mode & 07777, 4, 8, QChar(u'0'));
}

QString KindText(const TZipHeader& Entry) {
  // Links are tested first, so a link whose name ends in a slash is still called a link.
  if (IsLinkEntry(Entry)) return QStringLiteral("Enlace simbólico");
  if (Entry.FileName.Text().ends_with(u'/')) return QStringLiteral("Carpeta");
  return QStringLiteral("Fichero");
}

QString TimeText(const TZipHeader& Entry, const QLocale& Locale) {
  const auto Modified = ModifiedTimeOf(Entry);
  if (!Modified) return QStringLiteral("(sin fecha válida)");
  return Locale.toString(QDateTime::fromSecsSinceEpoch(Modified->Seconds), QLocale::LongFormat);
}

QString TextOrNone(const QString& Text) { return Text.isEmpty() ? None : Text; }

}  // namespace

QString ArchivePropertiesTitle(const QString& Path) {
  return QStringLiteral("Propiedades de «%1»").arg(QFileInfo(Path).fileName());
}

QString EntryPropertiesTitle(const TZipHeader& Entry) {
  // The whole name inside the archive, folders included, while the archive's own title drops the
  // path.
  return QStringLiteral("Propiedades de «%1»").arg(QString::fromStdU16String(Entry.FileName.Text()));
}

QList<TPropertyRow> ArchiveProperties(const TArchiveFacts& Archive, const QLocale& Locale) {
  uint64_t Compressed = 0;
  uint64_t Uncompressed = 0;
  int Folders = 0;
  int Encrypted = 0;
  // More than 65535 entries do not fit the 16-bit count of the classic end record, so such an
  // archive is ZIP64 even if none of its entries has the field.
  bool Zip64 = Archive.Entries.size() > 0xFFFF;
  for (const TZipHeader& Entry : Archive.Entries) {
    Compressed += Entry.CompressedSize;
    Uncompressed += Entry.UncompressedSize;
    Folders += Entry.FileName.Text().ends_with(u'/') ? 1 : 0;
    // An unknown scheme counts as encrypted too, since only zeNone is left out.
    Encrypted += EncryptionOf(Entry) != zeNone ? 1 : 0;
    Zip64 = Zip64 || HasZip64Field(Entry);
  }
  const auto Count = static_cast<int>(Archive.Entries.size());
  // An entry whose name does not end in a slash counts as a file, links included: 10 entries with
  // 3 folders read 10 (7 ficheros, 3 carpetas).
  QList<TPropertyRow> Rows = {
      {QStringLiteral("Archivo"), Archive.Path},
      {QStringLiteral("Tamaño del archivo"), SizeWithBytes(Archive.FileSize, Locale)},
      {QStringLiteral("Entradas"),
       QStringLiteral("%1 (%2 ficheros, %3 carpetas)").arg(Count).arg(Count - Folders).arg(Folders)},
      {QStringLiteral("Tamaño sin comprimir"), SizeWithBytes(Uncompressed, Locale)},
      {QStringLiteral("Tamaño comprimido"), SizeWithBytes(Compressed, Locale)},
      {QStringLiteral("Porcentaje"), PercentageOf(Compressed, Uncompressed)},
      {QStringLiteral("Entradas cifradas"), QString::number(Encrypted)},
      {QStringLiteral("ZIP64"), YesNo(Zip64)},
      {QStringLiteral("Comentario"), TextOrNone(Archive.Comment)},
  };
  const TZipRecovery& Recovery = Archive.Recovery;
  // An archive read through its central directory ends here; the rows below describe a recovery
  // from local headers.
  if (!Recovery.FromLocalHeaders) {
    Rows.append({QStringLiteral("Directorio central"), QStringLiteral("Correcto")});
    return Rows;
  }
  Rows.append({QStringLiteral("Directorio central"),
               QStringLiteral("Dañado o ausente: entradas leídas de sus cabeceras locales (%1)")
                   .arg(QString::fromStdString(Recovery.DirectoryFault))});
  Rows.append({QStringLiteral("Entradas completas"), QString::number(Recovery.WholeEntries)});
  // The name decides whether the row appears; the fault in parentheses is added only when there is
  // one.
  if (!Recovery.BrokenEntry.empty()) {
    Rows.append({QStringLiteral("Entrada cortada"),
                 QString::fromStdU16String(Recovery.BrokenEntry) +
                     (Recovery.StopFault.empty() ? QString()
                                                 : QStringLiteral(" (%1)").arg(QString::fromStdString(Recovery.StopFault)))});
  }
  return Rows;
}

QList<TPropertyRow> EntryProperties(const TZipHeader& Entry, const std::optional<QString>& LinkTarget,
                                    const QLocale& Locale) {
  // The permissions row depends on whether a mode is present, not on its value, so a mode of 0
  // still prints, as nine dashes and (0000).
  const auto Mode = UnixModeOf(Entry);
  QList<TPropertyRow> Rows = {
      {QStringLiteral("Nombre"), QString::fromStdU16String(Entry.FileName.Text())},
      {QStringLiteral("Tipo"), KindText(Entry)},
      {QStringLiteral("Tamaño"), SizeWithBytes(Entry.UncompressedSize, Locale)},
      {QStringLiteral("Tamaño comprimido"), SizeWithBytes(Entry.CompressedSize, Locale)},
      {QStringLiteral("Porcentaje"), PercentageOf(Entry.CompressedSize, Entry.UncompressedSize)},
      {QStringLiteral("Método"), MethodText(Entry)},
      {QStringLiteral("CRC-32"), QStringLiteral("%1").arg(Entry.CRC32, 8, 16, QChar(u'0'))},
      {QStringLiteral("Modificado"), TimeText(Entry, Locale)},
      {QStringLiteral("Hora guardada"), HasZonedTime(Entry) ? QStringLiteral("con su zona (UTC)")
                                                            : QStringLiteral("hora local de MS-DOS")},
      {QStringLiteral("Permisos"), Mode ? PermissionsText(*Mode) : None},
  };
  // Appended between the two lists to stand right after the permissions; an empty target still
  // gets its row.
  if (LinkTarget) Rows.append({QStringLiteral("Destino del enlace"), *LinkTarget});
  Rows += QList<TPropertyRow>{
      {QStringLiteral("Cifrado"), EncryptionText(EncryptionOf(Entry))},
      {QStringLiteral("Comentario"), TextOrNone(QString::fromStdU16String(Entry.FileComment.Text()))},
      {QStringLiteral("Creado en"),
       QStringLiteral("%1, versión %2").arg(HostName(Entry.MadeByVersion >> 8), Version(Entry.MadeByVersion))},
      {QStringLiteral("Versión necesaria"), Version(Entry.RequiredVersion)},
      {QStringLiteral("Indicadores"), Hex(Entry.Flag, 4)},
      {QStringLiteral("Atributos internos"), Hex(Entry.InternalAttributes, 4)},
      {QStringLiteral("Atributos externos"), Hex(Entry.ExternalAttributes, 8)},
      {QStringLiteral("Cabecera local en"), Locale.toString(static_cast<qulonglong>(Entry.LocalHeaderOffset))},
      {QStringLiteral("ZIP64"), YesNo(HasZip64Field(Entry))},
  };
  return Rows;
}

}  // namespace corvane
