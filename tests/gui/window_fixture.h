// What the window tests share: a fake of the dialog interface that answers
// from a script and records what was asked, both windows built around it
// with the settings file in a temporary folder, and small file helpers.
#pragma once

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/Unit1.h"
#include "gui/dialogs_qt.h"
#include "gui/Unit2.h"

class TFakeDialogs : public TDialogs {
 public:
  // The answers of the next file dialogs, in order; an empty list cancels.
  std::deque<QStringList> FileAnswers;
  // The answers of the next confirmations; Yes when none is left.
  std::deque<bool> ConfirmAnswers;

  std::vector<TFileDialogRequest> FileRequests;
  QStringList Warnings;
  QStringList Confirmations;
  QStringList Errors;

  QStringList AskForFiles(QWidget*, const TFileDialogRequest& request) override;
  void WarnWithAbort(QWidget*, const QString& text) override { Warnings << text; }
  bool ConfirmYesNo(QWidget*, const QString& text) override;
  void ReportError(QWidget*, const QString& text) override { Errors << text; }
};

// Both windows as the program entry makes them, the program file in a
// folder of the test's own: its settings file is Folder()/tessaro.dat.
class TWindows {
 public:
  explicit TWindows(const QString& folder);
  ~TWindows();

  TFakeDialogs Dialogs;
  std::unique_ptr<TForm2> Form2;
  std::unique_ptr<TForm1> Form1;

  // Shows the main window, which runs FormShow.
  void Start();
  // Closes the main window as its close box does.
  void Close();

 private:
  std::string exe_;
};

// What the results window showed when a run opened it.
struct TShownResults {
  bool Shown = false;
  std::vector<std::vector<std::string>> Rows;  // the data rows' three cells
  QString Status;
  int CurrentRow = 0;
};

// Arranges for the results window to be read and closed as soon as a run
// shows it; call before starting the run.
void CloseResultsWhenShown(TForm2& form2, TShownResults& shown, std::function<void()> whileShown = {});

// Writes bytes to a file, making its folders first.
void WriteFile(const QString& path, const std::string& bytes);
std::string ReadFile(const QString& path);
// The CP932 path of a test file (the temporary folders are ASCII).
std::string Cp932(const QString& path);
// CP932 bytes of UTF-8 text (test literals).
std::string Sjis(const char* utf8);
