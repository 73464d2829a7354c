// What the properties dialog says of an archive and of an entry, field by field.
#include <gtest/gtest.h>

#include "tests/ui/QtPrinters.hpp"
#include "ui/PropertiesText.hpp"

namespace corvane {

// GoogleTest finds this by argument-dependent lookup, so it stands in the namespace corvane and
// not in the unnamed one below.
void PrintTo(const TPropertyRow& Row, std::ostream* Out) {
  *Out << (Row.Label + QStringLiteral(": ") + Row.Value).toStdString();
}

namespace {

// Builds the entry that the tests start from: a UTF-8 name (flag 0x0800), Deflate (method 8) and
// made on Unix. MadeByVersion holds the system in its high byte and ten times the version in its
// low one, so 3 and 30 read as "Unix, versión 3.0". Sizes, CRC and attributes are left for each
// test to set.
TZipHeader Header(const std::u16string& Name) {
  TZipHeader Entry;
  Entry.FileName = MakeRawByteString(Name, CP_UTF8);
  // The length counts encoded bytes, not characters, so it has to be taken after the conversion.
  Entry.FileNameLength = static_cast<uint16_t>(Entry.FileName.Bytes.size());
  Entry.Flag = 0x0800;
  Entry.MadeByVersion = 3 << 8 | 30;
  Entry.RequiredVersion = 20;
  Entry.CompressionMethod = 8;
  return Entry;
}

// A ZIP64 extra field with one 64-bit size.
TBytes Zip64Field() { return {0x01, 0x00, 0x08, 0x00, 0, 0, 0, 0, 1, 0, 0, 0}; }

TEST(EntryProperties, TellEveryFieldOfTheRecord) {
  TZipHeader Entry = Header(u"dir/a.txt");
  Entry.CRC32 = 0x1234abcd;
  Entry.CompressedSize = 1000;
  Entry.UncompressedSize = 2048;
  // The Unix mode sits in the upper 16 bits: octal 0100644 is 0x81a4, which gives the 0x81a40000
  // expected below. The shift needs the unsigned suffix, as the result does not fit a signed
  // 32-bit int.
  Entry.ExternalAttributes = 0100644u << 16;
  Entry.LocalHeaderOffset = 123456;
  Entry.FileComment = MakeRawByteString(u"hola", CP_UTF8);
  QList<TPropertyRow> Rows = EntryProperties(Entry, std::nullopt, QLocale::c());
  // Stops the test here if rows are missing, before index 7 is read.
  ASSERT_EQ(Rows.size(), 19);
  EXPECT_EQ(Rows[7].Label, "Modificado");
  // Only the label of the modification time is checked; its row goes out so that the other 18 can
  // be compared as one list.
  Rows.removeAt(7);
  // 2048 / 1024 gives "2.0 KiB", while 1000 stays in bytes because it is below 1024. The
  // percentage is compressed over uncompressed: 1000 / 2048 is 48.8, rounded to 49.
  EXPECT_EQ(Rows, (QList<TPropertyRow>{{"Nombre", "dir/a.txt"},
                                       {"Tipo", "Fichero"},
                                       {"Tamaño", "2.0 KiB (2048 bytes)"},
                                       {"Tamaño comprimido", "1000 bytes"},
                                       {"Porcentaje", "49 %"},
                                       {"Método", "Deflate"},
                                       {"CRC-32", "1234abcd"},
                                       {"Hora guardada", "hora local de MS-DOS"},
                                       {"Permisos", "rw-r--r-- (0644)"},
                                       {"Cifrado", "Sin cifrar"},
                                       {"Comentario", "hola"},
                                       {"Creado en", "Unix, versión 3.0"},
                                       {"Versión necesaria", "2.0"},
                                       {"Indicadores", "0x0800"},
                                       {"Atributos internos", "0x0000"},
                                       {"Atributos externos", "0x81a40000"},
                                       {"Cabecera local en", "123456"},
                                       {"ZIP64", "No"}}));
}

TEST(EntryProperties, TellALinksTargetAFoldersKindAndAZip64Field) {
  TZipHeader Link = Header(u"link");
  // The mode's type bits, 0120000, mark a symbolic link, and 0777 are its permissions.
  Link.ExternalAttributes = 0120777u << 16;
  // The link's target is handed in separately, as the header has no field for it.
  const QList<TPropertyRow> LinkRows = EntryProperties(Link, QStringLiteral("../a.txt"), QLocale::c());
  EXPECT_TRUE(LinkRows.contains(TPropertyRow{"Tipo", "Enlace simbólico"}));
  EXPECT_TRUE(LinkRows.contains(TPropertyRow{"Destino del enlace", "../a.txt"}));
  EXPECT_TRUE(LinkRows.contains(TPropertyRow{"Permisos", "rwxrwxrwx (0777)"}));

  TZipHeader Folder = Header(u"dir/");
  // The high byte is now 0, which stands for MS-DOS, and 20 reads as version 2.0.
  Folder.MadeByVersion = 20;
  // The extra field alone has to turn the ZIP64 row to "Sí", since the sizes are left as they
  // were.
  Folder.ExtraField = Zip64Field();
  const QList<TPropertyRow> FolderRows = EntryProperties(Folder, std::nullopt, QLocale::c());
  EXPECT_TRUE(FolderRows.contains(TPropertyRow{"Tipo", "Carpeta"}));
  EXPECT_TRUE(FolderRows.contains(TPropertyRow{"Permisos", "(ninguno)"}));
  EXPECT_TRUE(FolderRows.contains(TPropertyRow{"Creado en", "MS-DOS, versión 2.0"}));
  EXPECT_TRUE(FolderRows.contains(TPropertyRow{"ZIP64", "Sí"}));
}

TEST(ArchiveProperties, CountSizesAndTellTheDirectorysState) {
  TZipHeader Folder = Header(u"dir/");
  TZipHeader Secret = Header(u"dir/secret.txt");
  // Bit 0 marks encryption; setting it with |= keeps the UTF-8 flag from Header.
  Secret.Flag |= 1;
  Secret.CompressedSize = 300;
  Secret.UncompressedSize = 1000;
  TZipHeader Plain = Header(u"plain.txt");
  Plain.CompressedSize = 100;
  Plain.UncompressedSize = 3000;
  TArchiveFacts Facts{"/tmp/docs.zip", 900, {Folder, Secret, Plain}, QString(), {}};
  // The sizes are sums over the entries: 1000 + 3000 = 4000 bytes, or 3.9 KiB, and 300 + 100 =
  // 400. The percentage is 400 / 4000 = 10, so the archive's own 900 bytes play no part in it.
  const QList<TPropertyRow> Sound = {{"Archivo", "/tmp/docs.zip"},
                                     {"Tamaño del archivo", "900 bytes"},
                                     {"Entradas", "3 (2 ficheros, 1 carpetas)"},
                                     {"Tamaño sin comprimir", "3.9 KiB (4000 bytes)"},
                                     {"Tamaño comprimido", "400 bytes"},
                                     {"Porcentaje", "10 %"},
                                     {"Entradas cifradas", "1"},
                                     {"ZIP64", "No"},
                                     {"Comentario", "(ninguno)"},
                                     {"Directorio central", "Correcto"}};
  EXPECT_EQ(ArchiveProperties(Facts, QLocale::c()), Sound);

  Facts.Comment = QStringLiteral("Copia de marzo");
  Facts.Entries[2].ExtraField = Zip64Field();
  // The count of complete entries comes from here, so it reads 2 although Facts.Entries still
  // holds three. The 850 shows up in none of the expected rows.
  Facts.Recovery = {true, "No end of central directory record", 2, 850, "Unexpected end of data", u"cut.txt"};
  // Keeps the rows up to "Entradas cifradas", which the changes leave alone; the last three are
  // replaced and two more follow.
  QList<TPropertyRow> Recovered = Sound.mid(0, 7);
  Recovered << TPropertyRow{"ZIP64", "Sí"} << TPropertyRow{"Comentario", "Copia de marzo"}
            << TPropertyRow{"Directorio central",
                            "Dañado o ausente: entradas leídas de sus cabeceras locales (No end of central "
                            "directory record)"}
            << TPropertyRow{"Entradas completas", "2"}
            << TPropertyRow{"Entrada cortada", "cut.txt (Unexpected end of data)"};
  EXPECT_EQ(ArchiveProperties(Facts, QLocale::c()), Recovered);
  // The title names the file without its folder.
  EXPECT_EQ(ArchivePropertiesTitle("/tmp/docs.zip"), "Propiedades de «docs.zip»");
}

}  // namespace
}  // namespace corvane
