// An archive cut short, opened in the window: it says so, offers what can be read, and lists,
// tests and extracts the whole entries under a title that shows the damage.
#include <QFile>
#include <QFileInfo>

#include "tests/ui/WindowTestSupport.hpp"

namespace corvane {
namespace {

using DamagedArchive = TWindowTest;

const QString ZipDialog = QStringLiteral("dialog: Nombre del fichero ZIP");
const QString Offer = QStringLiteral(
    "question: El archivo está incompleto o dañado: no tiene directorio central.\n"
    "¿Desea ver las entradas que se pueden leer? [Sí|No]");

// Noise that deflate cannot shrink, so that half the archive falls inside it.
QByteArray Noise(int Size) {
  QByteArray Bytes(Size, '\0');
  // A fixed seed gives the same bytes in each run, so the cut falls in the same place.
  uint32_t State = 7;
  for (char& Byte : Bytes) {
    State = State * 1103515245 + 12345;
    // The top byte is taken because the low bits of such a generator repeat after short periods;
    // the lowest just alternates.
    Byte = static_cast<char>(State >> 24);
  }
  return Bytes;
}

// Opens an archive cut in half and accepts the offer to see its readable entries, so each test
// starts with the damaged archive current.
class DamagedArchiveOpened : public DamagedArchive {
protected:
  void SetUp() override {
    WriteArchive(PathOf("cut.zip"), {{"a.txt", "alpha"}, {"b.txt", "beta"}, {"c.bin", Noise(8000)}});
    QFile File(PathOf("cut.zip"));
    // The noise makes the file a little over 8000 bytes, so the cut just past 4000 lies inside
    // c.bin; a.txt and b.txt stay whole before it, and the central directory at the end is lost.
    ASSERT_TRUE(File.resize(File.size() / 2));
    Dialogs.FileAnswers = {{PathOf("cut.zip")}};
    Dialogs.Answers = {anYes};
    Trigger("ActionOpen");
    // The tests then see only the dialogs of their own action.
    Dialogs.Shown.clear();
  }
};

TEST_F(DamagedArchiveOpened, ListsTheWholeEntriesUnderADamagedTitle) {
  ASSERT_EQ(BodyRows().size(), 2u);
  EXPECT_EQ(BodyRows()[0][0], "a.txt");
  EXPECT_EQ(BodyRows()[1][0], "b.txt");
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("cut.zip (dañado) \u2014 Corvane"));
}

TEST_F(DamagedArchiveOpened, TestsThemAndSaysHowManyAreWhole) {
  Trigger("ActionTest");
  EXPECT_EQ(Dialogs.Shown, QStringList{"warning: El archivo está incompleto o dañado: no tiene directorio central.\n"
                                       "Entradas completas: 2."});
}

TEST_F(DamagedArchiveOpened, ExtractsThemAndNothingOfTheEntryCutShort) {
  Dialogs.FolderAnswers = {PathOf("out")};
  Trigger("ActionExtract");
  EXPECT_TRUE(QFileInfo::exists(PathOf("out/a.txt")));
  EXPECT_TRUE(QFileInfo::exists(PathOf("out/b.txt")));
  EXPECT_FALSE(QFileInfo::exists(PathOf("out/c.bin")));
}

TEST_F(DamagedArchive, OpensNothingWhenTheOfferIsDeclined) {
  WriteArchive(PathOf("cut.zip"), {{"a.txt", "alpha"}, {"c.bin", Noise(8000)}});
  QFile File(PathOf("cut.zip"));
  ASSERT_TRUE(File.resize(File.size() / 2));
  Dialogs.FileAnswers = {{PathOf("cut.zip")}};
  Dialogs.Answers = {anNo};
  Trigger("ActionOpen");
  EXPECT_EQ(Dialogs.Shown, (QStringList{ZipDialog, Offer}));
  // No archive object, name or title may remain from the attempt.
  EXPECT_EQ(xf(), nullptr);
  EXPECT_EQ(NameText(), "...");
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("Corvane"));
}

TEST_F(DamagedArchive, OffersTheLocalHeadersWhereTheDirectoryCannotBeRead) {
  WriteArchive(PathOf("zeroed.zip"), {{"a.txt", "alpha"}, {"b.txt", "beta"}});
  QFile File(PathOf("zeroed.zip"));
  ASSERT_TRUE(File.open(QIODevice::ReadWrite));
  QByteArray Bytes = File.readAll();
  const qsizetype Directory = Bytes.indexOf("PK\x01\x02");
  const qsizetype End = Bytes.lastIndexOf("PK\x05\x06");
  // Zeros of equal length keep the file's size and the end record's place, so that record is still
  // there but points at no valid directory header. The local headers before it are untouched.
  Bytes.replace(Directory, End - Directory, QByteArray(End - Directory, '\0'));
  // readAll left the position at the end; the write has to start at 0 to replace the bytes in
  // place.
  File.seek(0);
  File.write(Bytes);
  File.close();
  Dialogs.FileAnswers = {{PathOf("zeroed.zip")}};
  Dialogs.Answers = {anYes};
  Trigger("ActionOpen");
  EXPECT_EQ(Dialogs.Shown, (QStringList{ZipDialog, Offer}));
  ASSERT_EQ(BodyRows().size(), 2u);
  EXPECT_EQ(BodyRows()[1][0], "b.txt");
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("zeroed.zip (dañado) \u2014 Corvane"));
}

}  // namespace
}  // namespace corvane
