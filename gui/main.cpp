// The program entry of the window program: the application titled
// "Tessaro", the main window, the results window created hidden, the message
// loop until the main window closes.
#include <QApplication>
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
  QApplication::setFont(platform::FormFont());
  // The standard dialogs and message-box buttons in the desktop's language.
  QTranslator qtTranslator;
  if (qtTranslator.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTranslator);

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
