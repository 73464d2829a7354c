// The bar above the entry list while browsing by folders: the button that goes up, the archive
// and the folders down to the one listed, each a button that lists it, and the button that
// shows every entry in one list instead.
#pragma once

#include <string>

#include <QAction>
#include <QHBoxLayout>
#include <QWidget>

namespace corvane {

class TPathBar : public QWidget {
  Q_OBJECT

public:
  TPathBar(QAction& GoUp, QAction& FlatList, QWidget* Parent = nullptr);

  // Archive: the archive's file name; Folder: "a/b/", empty for its top folder.
  void ShowFolder(const QString& Archive, const std::u16string& Folder, bool Flat);
  // The steps shown, the archive's name first.
  QStringList Steps() const;

signals:
  // A step was clicked: the folder's path, "" for the archive's top folder.
  void FolderChosen(const std::u16string& Folder);

private:
  QHBoxLayout* FSteps;
};

}  // namespace corvane
