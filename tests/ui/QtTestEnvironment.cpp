// The window tests need one QApplication for the whole run; listing the tests needs none. The
// window's settings are read from a fresh folder, never from the user's own, and it shows
// sizes and dates as the C locale writes them, whatever the machine's.
#include <memory>

#include <QApplication>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class TQtEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    FApplication = std::make_unique<QApplication>(FArgc, FArgv);
    QApplication::setApplicationDisplayName(QStringLiteral("Corvane"));
    QLocale::setDefault(QLocale::c());
    FSettings = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FSettings->path());
  }
  void TearDown() override {
    FApplication.reset();
    FSettings.reset();
  }

private:
  int FArgc = 1;
  char FName[9] = "ui_tests";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QApplication> FApplication;
  std::unique_ptr<QTemporaryDir> FSettings;
};

[[maybe_unused]] ::testing::Environment* const QtEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

}  // namespace
