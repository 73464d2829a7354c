// The seam's real progress dialog: Qt's, modal, with a "Cancelar" button.
#pragma once

#include <functional>
#include <memory>

#include "ui/Dialogs.hpp"

namespace corvane {

class TQtProgressDialog : public TProgressDialog {
public:
  TQtProgressDialog(const QString& Caption, std::function<void()> OnCancel);
  ~TQtProgressDialog() override;

  void SetProgress(const QString& FileName, int Percent) override;

private:
  class TBox;
  std::unique_ptr<TBox> FBox;
};

}  // namespace corvane
