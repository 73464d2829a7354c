// The seam's real progress dialog: Qt's, modal, with a "Cancelar" button.
#pragma once

#include <functional>

#include <QPointer>

#include "ui/Dialogs.hpp"

namespace corvane {

class TQtProgressDialog : public TProgressDialog {
public:
  TQtProgressDialog(const QString& Caption, std::function<void()> OnCancel);
  ~TQtProgressDialog() override;

  void SetProgress(const QString& FileName, int Percent) override;

private:
  class TBox;
  // Qt deletes a dialog with the window it stands over, which may go first.
  QPointer<TBox> FBox;
};

}  // namespace corvane
