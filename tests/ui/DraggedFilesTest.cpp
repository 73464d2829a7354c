/*
 * Checks which paths become drag addresses when some are repeated, nested, absent or outside the
 * folder.
 */
#include "ui/DraggedFiles.hpp"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/ui/QtPrinters.hpp"
#include "tests/ui/WindowTestSupport.hpp"

namespace corvane {
namespace {

TEST(ExtractedFiles, NamesWhatIsThereOnceAndNothingInsideAnotherOrOutside) {
  QTemporaryDir Temp;
  const QDir Folder(Temp.path());
  for (const char* Path : {"dir/sub", "dir-2"}) ASSERT_TRUE(Folder.mkpath(Path));
  for (const char* File : {"dir/a.txt", "dir/sub/b.txt", "dir-2/c.txt", "x.txt"}) WriteFile(Folder.filePath(File), "x");
  // "dir/" covers dir/sub/b.txt, while dir-2/c.txt only shares its first letters and stays; the
  // result is also expected in sorted order.
  const QList<QUrl> Files =
      ExtractedFiles(Folder, {"x.txt", "dir/sub/b.txt", "dir/", "dir-2/c.txt", "../x.txt", "missing", "x.txt"});
  QStringList Paths;
  for (const QUrl& File : Files) Paths << File.toLocalFile().mid(Temp.path().size() + 1);
  EXPECT_EQ(Paths, (QStringList{"dir", "dir-2/c.txt", "x.txt"}));
}

}  // namespace
}  // namespace corvane
