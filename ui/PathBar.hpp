// The bar above the entry list while browsing by folders: the button that goes up, the archive
// and the folders down to the one listed, each a button that lists it, and the button that
// shows every entry in one list instead. A path longer than the bar leaves out the folders after
// the archive, nearest the top first, behind a "…"; the bar never widens the window.
#pragma once

#include <string>
#include <vector>

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

namespace corvane {

class TPathBar : public QWidget {
  Q_OBJECT

public:
  TPathBar(QAction& GoUp, QAction& FlatList, QWidget* Parent = nullptr);

  // Archive: the archive's file name; Folder: "a/b/", empty for its top folder.
  void ShowFolder(const QString& Archive, const std::u16string& Folder, bool Flat);
  // The steps of the path, the archive's name first, also those left out for want of room.
  QStringList Steps() const;

signals:
  // A step was clicked: the folder's path, "" for the archive's top folder.
  void FolderChosen(const std::u16string& Folder);

protected:
  void resizeEvent(QResizeEvent* Event) override;

private:
  // A folder's step with the separator before it.
  struct TStep {
    QLabel* Separator;
    QToolButton* Button;
  };

  QToolButton* AddButton(const QString& Text, const std::u16string& Path, bool Last);
  void Clear();
  void FitSteps();

  QWidget* FArea;
  QHBoxLayout* FLayout;
  QToolButton* FArchive = nullptr;
  QLabel* FLeftOut;
  QLabel* FFlatNote = nullptr;
  std::vector<TStep> FSteps;
};

}  // namespace corvane
