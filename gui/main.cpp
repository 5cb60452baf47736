// The program entry of the window program: the application titled
// "Tessaro", the main window, the results window created hidden, the message
// loop until the main window closes.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/Unit1.h"
#include "gui/dialogs_qt.h"
#include "gui/esc_key_qt.h"
#include "gui/text_qt.h"
#include "gui/Unit2.h"
#include "support/control_characters.h"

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
  // A message may name a file, and a file name may hold control characters.
  if (!g_starting)
    std::fprintf(stderr, "%s\n", EscapeControlCharacters(message.toLocal8Bit().toStdString()).c_str());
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

}  // namespace

int main(int argc, char* argv[]) {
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
  return app.exec();
}
