// Faults on the file system while the window adds and extracts: a source held by another
// opener or not a file, an archive held elsewhere, a target that cannot be written, damaged
// data. Each leaves the archive complete, xf closed and no file of the test's folder open.
#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Stream.hpp"
#include "tests/ui/WindowTestSupport.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

const QString FilesDialog = QStringLiteral("dialog: Añadir ficheros");
const QString Failed = QStringLiteral("error: Se ha producido un error al extraer los ficheros.");

using TNamedData = std::pair<QString, QByteArray>;

// Another opener's hold on a file, as another program's would be.
std::unique_ptr<TFileStream> Hold(const QString& Path) {
  return std::make_unique<TFileStream>(Path.toStdU16String(), fmOpenRead);
}

class ActionFault : public TWindowTest {
protected:
  // Open handles of this process on files below the test's folder.
  std::vector<std::string> HandlesInside() const {
    std::vector<std::string> Inside;
    const std::string Root = fs::canonical(Temp.path().toStdString()).string();
    for (const auto& Handle : fs::directory_iterator("/proc/self/fd")) {
      std::error_code Error;
      const std::string Target = fs::read_symlink(Handle.path(), Error).string();
      if (!Error && Target.rfind(Root, 0) == 0) Inside.push_back(Target);
    }
    return Inside;
  }

  // The archive's entries, names and data, read by a separate archive object.
  std::vector<TNamedData> ArchiveEntries(const QString& Path) {
    TZipFile Archive;
    Archive.Open(Path.toStdU16String(), zmRead);
    std::vector<TNamedData> Entries;
    for (int Index = 0; Index < Archive.FileCount(); ++Index) {
      TBytes Data;
      Archive.Read(Index, Data);
      Entries.emplace_back(QString::fromStdU16String(Archive.GetFileName(Index)),
                           QByteArray(reinterpret_cast<const char*>(Data.data()),
                                      static_cast<qsizetype>(Data.size())));
    }
    Archive.Close();
    return Entries;
  }

  void OpenArchive(const std::vector<TEntry>& Entries) {
    WriteArchive(PathOf("one.zip"), Entries);
    Dialogs.FileAnswers = {{PathOf("one.zip")}};
    Trigger("ActionOpen");
    Dialogs.Shown.clear();
  }
};

struct TAddFault {
  const char* Name;
  // Makes the fault for the source "faulty" or the archive "one.zip" in Folder, and gives what
  // the default error report shows.
  std::function<QString(const QDir& Folder, std::vector<std::unique_ptr<TFileStream>>& Holds)> Make;
};

class AddFault : public ActionFault, public ::testing::WithParamInterface<TAddFault> {};

// The archive stays as it was, without "a.txt" chosen before the faulty source.
TEST_P(AddFault, LeavesTheArchiveAsItWasAndClosesIt) {
  OpenArchive({{"old.txt", "from before"}});
  WriteFile(PathOf("a.txt"), "alpha");
  WriteFile(PathOf("c.txt"), "gamma");
  std::vector<std::unique_ptr<TFileStream>> Holds;
  const QString Report = GetParam().Make(QDir(Temp.path()), Holds);
  Dialogs.FileAnswers = {{PathOf("a.txt"), PathOf("faulty"), PathOf("c.txt")}};
  Trigger("ActionAddFiles");
  EXPECT_EQ(Dialogs.Shown, (QStringList{FilesDialog, "report: " + Report}));
  EXPECT_EQ(xf()->Mode(), zmClosed);
  Holds.clear();
  EXPECT_EQ(HandlesInside(), std::vector<std::string>{});
  EXPECT_EQ(ArchiveEntries(PathOf("one.zip")), (std::vector<TNamedData>{{"old.txt", "from before"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, AddFault,
    ::testing::Values(TAddFault{"SourceHeldByAnotherOpener",
                                [](const QDir& Folder, auto& Holds) {
                                  WriteFile(Folder.filePath("faulty"), "held");
                                  Holds.push_back(Hold(Folder.filePath("faulty")));
                                  return "Cannot open file \"" + Folder.filePath("faulty") +
                                         "\". The file is in use by another process.";
                                }},
                      TAddFault{"SourceIsAFolder",
                                [](const QDir& Folder, auto&) {
                                  Folder.mkdir("faulty");
                                  return "Cannot open file \"" + Folder.filePath("faulty") +
                                         "\". Is a directory.";
                                }},
                      TAddFault{"ArchiveHeldByAnotherOpener",
                                [](const QDir& Folder, auto& Holds) {
                                  Holds.push_back(Hold(Folder.filePath("one.zip")));
                                  return "Cannot open file \"" + Folder.filePath("one.zip") +
                                         "\". The file is in use by another process.";
                                }}),
    [](const auto& Info) { return std::string(Info.param.Name); });

struct TExtractFault {
  const char* Name;
  std::vector<TEntry> Entries;
  std::function<void(const QDir& Folder)> Make;  // with the target folder "out" in Folder
  QString Failing;                               // the entry that fails
  QStringList Extracted;                         // below "out": the entries around the failing one
};

class ExtractFault : public ActionFault, public ::testing::WithParamInterface<TExtractFault> {};

TEST_P(ExtractFault, NamesTheEntryAndClosesTheArchive) {
  OpenArchive(GetParam().Entries);
  QDir().mkdir(PathOf("out"));
  GetParam().Make(QDir(Temp.path()));
  const QByteArray Archive = ReadFile(PathOf("one.zip"));
  Dialogs.FolderAnswers = {PathOf("out")};
  Trigger("ActionExtract");
  ASSERT_EQ(Dialogs.Shown.size(), 2);
  EXPECT_EQ(Dialogs.Shown[0], FolderDialog);
  EXPECT_TRUE(Dialogs.Shown[1].startsWith(Failed + "\n\nEntradas no extraídas: 1\n" + GetParam().Failing + ": "))
      << Dialogs.Shown[1].toStdString();
  EXPECT_EQ(xf()->Mode(), zmClosed);
  EXPECT_EQ(HandlesInside(), std::vector<std::string>{});
  for (const QString& File : GetParam().Extracted)
    EXPECT_TRUE(QFileInfo(PathOf("out/" + File)).isFile()) << File.toStdString();
  EXPECT_FALSE(QFileInfo(PathOf("out/" + GetParam().Failing)).isFile());  // nothing of it left
  EXPECT_EQ(ReadFile(PathOf("one.zip")), Archive);
  EXPECT_EQ(QDir(Temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            (QStringList{"one.zip", "out"}));
}

void DamageEntryB(const QDir& Folder) { DamageEntry(Folder.filePath("one.zip"), "b.txt"); }

INSTANTIATE_TEST_SUITE_P(
    Targets, ExtractFault,
    ::testing::Values(
        TExtractFault{"SubfolderBlockedByAFile",
                      {{"a.txt", "alpha"}, {"sub/b.txt", "beta"}, {"c.txt", "gamma"}},
                      [](const QDir& Folder) { WriteFile(Folder.filePath("out/sub"), "a file, not a folder"); },
                      "sub/b.txt",
                      {"a.txt", "c.txt"}},
        TExtractFault{"TargetIsAFolder",
                      {{"a.txt", "alpha"}, {"b.txt", "beta"}, {"c.txt", "gamma"}},
                      [](const QDir& Folder) { Folder.mkpath("out/b.txt"); },
                      "b.txt",
                      {"a.txt", "c.txt"}},
        TExtractFault{"NameLeavingTheFolder",
                      {{"a.txt", "alpha"}, {"../escaped.txt", "beta"}, {"c.txt", "gamma"}},
                      [](const QDir&) {},
                      "../escaped.txt",
                      {"a.txt", "c.txt"}},
        TExtractFault{"DamagedData",
                      {{"a.txt", "alpha"}, {"b.txt", "beta, to be damaged"}, {"c.txt", "gamma"}},
                      DamageEntryB,
                      "b.txt",
                      {"a.txt", "c.txt"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace corvane
