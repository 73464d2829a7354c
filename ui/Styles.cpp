/*
 * Looks through the sheets under :/STYLE for one that declares the wanted name and switches the
 * application to it. The search comes before the first change, so a failed call has nothing to
 * undo.
 */
#include "ui/Styles.hpp"

#include <optional>

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "ui/Resources.hpp"

namespace corvane {

namespace {

QString DeclaredName(const QString& Sheet) {
  static const QRegularExpression Declaration(QStringLiteral(R"(^/\* Style: (.+?) \*/)"));
  return Declaration.match(Sheet).captured(1);
}

std::optional<QString> FindStyle(const QString& Name) {
  for (QDirIterator Styles(QStringLiteral(":/STYLE"), QDir::Files); Styles.hasNext();) {
    QFile File(Styles.next());
    if (!File.open(QIODevice::ReadOnly)) {
      // An unreadable sheet is passed over, and of two with one name the first found wins.
      continue;
    }
    const QString Sheet = QString::fromUtf8(File.readAll());
    if (DeclaredName(Sheet) == Name) {
      return Sheet;
    }
  }
  return std::nullopt;
}

}  // namespace

bool TrySetStyle(const QString& Name, bool ShowErrorDialog, TDialogs& Dialogs) {
  InitResources();
  const std::optional<QString> Sheet = FindStyle(Name);
  if (!Sheet) {
    if (ShowErrorDialog) {
      Dialogs.MessageDlg(QStringLiteral("Style \"%1\" not found").arg(Name), mtError);
    }
    return false;
  }
  // The sheets are drawn over Fusion with its light palette, whatever the desktop's theme; the
  // desktop's own dialogs would ignore them.
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  qApp->setStyleSheet(*Sheet);
  return true;
}

}  // namespace corvane
