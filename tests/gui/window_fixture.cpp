/*
 * Scripted answers stand in for a user: a file or yes/no dialog call records what was asked, then
 * takes the front of its answer queue. TWindows builds both forms around one shared set of these
 * fakes. A results window is read from a repeating timer set up before the run, so the reading
 * happens in the event loop once the form is visible. The file helpers stop the program when a
 * file cannot be opened for writing or a path has no CP932 form, while a file that cannot be
 * opened for reading gives an empty string.
 */
#include "window_fixture.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "platform/codepage.h"

QStringList TFakeDialogs::AskForFiles(QWidget*, const TFileDialogRequest& request) {
  FileRequests.push_back(request);
  if (FileAnswers.empty()) return {};
  QStringList answer = FileAnswers.front();
  FileAnswers.pop_front();
  return answer;
}

bool TFakeDialogs::ConfirmYesNo(QWidget*, const QString& text) {
  Confirmations << text;
  if (ConfirmAnswers.empty()) return true;
  const bool answer = ConfirmAnswers.front();
  ConfirmAnswers.pop_front();
  return answer;
}

TWindows::TWindows(const QString& folder) : exe_(Cp932(QDir(folder).filePath(QStringLiteral("tessaro")))) {
  // Form1 takes a reference to Form2, so Form2 is made first and, being declared first, is
  // destroyed last.
  Form2 = std::make_unique<TForm2>(Dialogs);
  Form1 = std::make_unique<TForm1>(*Form2, Dialogs, [this] { return exe_; });
}

TWindows::~TWindows() {
  // Members go in reverse order, exe_ before Form1, so closing here lets the close still read exe_
  // through the lambda.
  if (Form1->isVisible()) Close();
}

void TWindows::Start() { Form1->show(); }

void TWindows::Close() { Form1->close(); }

void CloseResultsWhenShown(TForm2& form2, TShownResults& shown, std::function<void()> whileShown) {
  auto* timer = new QTimer(&form2);
  timer->setInterval(2);
  QObject::connect(timer, &QTimer::timeout, &form2, [&form2, &shown, timer, whileShown] {
    if (!form2.isVisible()) return;
    // Stopped before the wait below runs the event loop, or further ticks would read and close the
    // form again.
    timer->stop();
    timer->deleteLater();
    shown.Shown = true;
    // Row 0 is left out: a RowCount of 3 gives two rows.
    for (int r = 1; r < form2.Grid.RowCount(); ++r)
      shown.Rows.push_back({form2.Grid.Cell(0, r), form2.Grid.Cell(1, r), form2.Grid.Cell(2, r)});
    shown.Status = form2.StatusBar1->currentMessage();
    shown.CurrentRow = form2.Grid.CurrentRow();
    // Keys reach the window's shortcuts only once it is the active window,
    // which a loaded machine may take a moment to make it.
    QApplication::setActiveWindow(&form2);
    (void)QTest::qWaitForWindowActive(&form2);
    if (whileShown) whileShown();
    form2.Button2Click();
  });
  timer->start();
}

void WriteFile(const QString& path, const std::string& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::string ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string Cp932(const QString& path) {
  std::string cp932;
  const QByteArray fs = QFile::encodeName(path);
  if (!platform::FsNameToCp932(std::string_view(fs.constData(), static_cast<std::size_t>(fs.size())), cp932))
    qFatal("not a CP932 path: %s", qPrintable(path));
  return cp932;
}

std::string Sjis(const char* utf8) { return platform::Utf8ToCp932(utf8); }
