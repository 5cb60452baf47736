// Every question the windows ask the user goes through TDialogs: the file
// dialogs and the message boxes. The program passes TQtDialogs; window tests
// pass a fake that answers from a script and records what was asked.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

struct TFileDialogRequest {
  enum class TKind {
    OpenFiles,    // several existing files
    OpenAnyName,  // one name in an existing folder; the file need not exist
    Save,         // one name to write, replacing only after a confirmation
  };
  TKind Kind = TKind::OpenFiles;
  QString Folder;         // where the dialog opens
  QString FileName;       // the name it offers
  QStringList Filters;    // "Name(*.ext)" entries; the first is selected
  // Added to a name typed without an extension ("txt"); once the user picks
  // another filter, that filter's extension is added instead.
  QString DefaultSuffix;
};

class TDialogs {
 public:
  virtual ~TDialogs() = default;
  // The chosen paths in the dialog's order; empty when the user cancelled.
  virtual QStringList AskForFiles(QWidget* parent, const TFileDialogRequest& request) = 0;
  // A warning with a single Abort button.
  virtual void WarnWithAbort(QWidget* parent, const QString& text) = 0;
  // A confirmation with Yes and No; true for Yes.
  virtual bool ConfirmYesNo(QWidget* parent, const QString& text) = 0;
  // An error report with an OK button.
  virtual void ReportError(QWidget* parent, const QString& text) = 0;
};

// The toolkit's own dialogs and message boxes.
class TQtDialogs : public TDialogs {
 public:
  QStringList AskForFiles(QWidget* parent, const TFileDialogRequest& request) override;
  void WarnWithAbort(QWidget* parent, const QString& text) override;
  bool ConfirmYesNo(QWidget* parent, const QString& text) override;
  void ReportError(QWidget* parent, const QString& text) override;
};
