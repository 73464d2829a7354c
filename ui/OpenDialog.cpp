/*
 * Stores a file dialog's settings and decides whether a chosen path may close it.
 */
#include "ui/OpenDialog.hpp"

#include <QDir>
#include <QFileInfo>

namespace corvane {

TOpenDialog::TOpenDialog(QObject* Owner, const QString& Name, const QString& Title, TOpenOptions Options,
                         std::optional<TFileFilter> Filter)
    : QObject(Owner), FTitle(Title), FOptions(Options), FFilter(std::move(Filter)) {
  // The name becomes the Qt object name, by which the owner's findChild can find the dialog.
  setObjectName(Name);
}

bool AcceptsPath(const TOpenDialog& Dialog, const QString& Path) {
  // Only the containing folder is tested, so a file yet to be created passes.
  return !Dialog.Options().testFlag(ofPathMustExist) || QFileInfo(Path).absoluteDir().exists();
}

}  // namespace corvane
