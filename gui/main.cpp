// The program entry of the window program: the application titled
// "Tessaro", the main window, the results window created hidden, the message
// loop until the main window closes.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/Unit1.h"
#include "gui/dialogs_qt.h"
#include "gui/esc_key_qt.h"
#include "gui/text_qt.h"
#include "gui/Unit2.h"
#include "platform/stop_signals.h"

namespace {

constexpr const char* kNoDisplay =
    "tessaro: no display to open the windows on (set DISPLAY or WAYLAND_DISPLAY); tessaro-cli lists drawings without "
    "one\n";

// Until the application object stands, Qt's complaints about the display are
// replaced by one line of our own, and a fatal one ends the program with
// status 1 instead of an abort and a core file.
bool g_starting = true;

void StartupMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) {
    std::fputs(kNoDisplay, stderr);
    std::_Exit(1);
  }
  if (!g_starting) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// Windows always has its desktop; elsewhere the windows need a display
// server to open on.
bool HasDisplay() {
#ifdef _WIN32
  return true;
#else
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && *platform != '\0') return true;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
#endif
}

constexpr const char* kUsage =
    "Usage: tessaro [--help] [--version]\n"
    "Opens the window that lists the block definitions of JWW and JWS drawings.\n"
    "The settings are kept in tessaro.dat beside the program, or in\n"
    "$XDG_CONFIG_HOME/tessaro/tessaro.dat for an installed program.\n";

// The two options every program answers without opening a window; any
// other argument is left to the toolkit, as before.
bool AnswersOption(int argc, char* argv[], int& status) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs("tessaro " TESSARO_VERSION "\n", stdout);
      status = 0;
      return true;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      status = 0;
      return true;
    }
  }
  return false;
}

// A system without a Japanese font (a Windows without its Japanese
// language files) gets the IPA Gothic that ships beside the program, in
// fonts/; the window font falls back to it by name.
void LoadBundledFont() {
  if (!QFontDatabase::families(QFontDatabase::Japanese).isEmpty()) return;
  const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fonts/ipag.ttf"));
  if (QFileInfo::exists(path)) QFontDatabase::addApplicationFont(path);
}

// Qt's own texts (the buttons of the message boxes, the standard dialogs) in
// the user's language: from Qt's translations folder, or from translations/
// beside the program as the Windows package ships them.
void LoadQtTranslation(QTranslator& translator) {
  const QLocale locale = QLocale::system();
  for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))}) {
    if (translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
      QApplication::installTranslator(&translator);
      return;
    }
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  int status = 0;
  if (AnswersOption(argc, argv, status)) return status;
  if (!HasDisplay()) {
    std::fputs(kNoDisplay, stderr);
    return 1;
  }
  const QtMessageHandler previous = qInstallMessageHandler(StartupMessages);
  QApplication app(argc, argv);
  g_starting = false;
  qInstallMessageHandler(previous);

  QApplication::setApplicationName(QStringLiteral("Tessaro"));
  // The desktop matches the windows with the menu entry, tessaro.desktop;
  // the icon is the installed one (on Windows the program's own resource).
  QGuiApplication::setDesktopFileName(QStringLiteral("tessaro"));
#ifndef _WIN32
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("tessaro")));
#endif
  LoadBundledFont();
  QApplication::setFont(platform::FormFont());
  // The standard dialogs and message-box buttons in the desktop's language.
  QTranslator qtTranslator;
  LoadQtTranslation(qtTranslator);

  platform::EscKeyWatcher escKey;
  TQtDialogs dialogs;
  TForm2 form2(dialogs);
  TForm1 form1(form2, dialogs);
  form1.show();
  // A logout, a kill or Ctrl-C closes the main window as its close box does,
  // so the settings are written.
  QSocketNotifier* stopRequests = nullptr;
  const int stopDescriptor = platform::StopSignalDescriptor();
  if (stopDescriptor >= 0) {
    stopRequests = new QSocketNotifier(stopDescriptor, QSocketNotifier::Read, &form1);
    QObject::connect(stopRequests, &QSocketNotifier::activated, &form1, [&form1, stopDescriptor] {
      platform::DrainStopSignals(stopDescriptor);
      form1.close();
    });
  }
  return app.exec();
}
