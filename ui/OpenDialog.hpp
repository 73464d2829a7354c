// A file dialog's settings, kept by the window and shown through TDialogs as an open or a save
// dialog.
#pragma once

#include <optional>

#include <QFlags>
#include <QObject>
#include <QString>

namespace corvane {

enum TOpenOption {
  ofHideReadOnly = 0x1,      // no read-only check box
  ofAllowMultiSelect = 0x2,  // several files at once
  ofPathMustExist = 0x4,     // the chosen path's folder must exist
  ofEnableSizing = 0x8,      // the dialog can be resized
};
Q_DECLARE_FLAGS(TOpenOptions, TOpenOption)

struct TFileFilter {
  QString Description;
  QString Pattern;
};

class TOpenDialog : public QObject {
  Q_OBJECT

public:
  TOpenDialog(QObject* Owner, const QString& Name, const QString& Title, TOpenOptions Options,
              std::optional<TFileFilter> Filter = std::nullopt);

  const QString& Title() const { return FTitle; }
  const std::optional<TFileFilter>& Filter() const { return FFilter; }
  TOpenOptions Options() const { return FOptions; }
  void SetOptions(TOpenOptions Value) { FOptions = Value; }
  // The folder the dialog opens on; empty: the dialog's own choice.
  const QString& InitialDir() const { return FInitialDir; }
  void SetInitialDir(const QString& Value) { FInitialDir = Value; }

private:
  QString FTitle;
  QString FInitialDir;
  TOpenOptions FOptions;
  std::optional<TFileFilter> FFilter;
};

// Whether the dialog lets the user close it on Path: with ofPathMustExist, Path's folder must
// exist.
bool AcceptsPath(const TOpenDialog& Dialog, const QString& Path);

}  // namespace corvane

Q_DECLARE_OPERATORS_FOR_FLAGS(corvane::TOpenOptions)
