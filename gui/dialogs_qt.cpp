#include "gui/dialogs_qt.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

// The captions of the message boxes, as a Japanese desktop titles them.
const QString kWarningTitle = QStringLiteral("警告");
const QString kConfirmTitle = QStringLiteral("確認");
const QString kErrorTitle = QStringLiteral("エラー");

}  // namespace

QStringList TQtDialogs::AskForFiles(QWidget* parent, const TFileDialogRequest& request) {
  QFileDialog dialog(parent);
  // No folder to start in: the dialog opens in the working folder, as
  // Qt's dialog does by default (an empty folder would show the drive list).
  if (!request.Folder.isEmpty()) dialog.setDirectory(request.Folder);
  dialog.setNameFilters(request.Filters);
  if (!request.Filters.isEmpty()) dialog.selectNameFilter(request.Filters.front());
  switch (request.Kind) {
    case TFileDialogRequest::TKind::OpenFiles:
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(QFileDialog::ExistingFiles);
      break;
    case TFileDialogRequest::TKind::OpenAnyName:
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(QFileDialog::AnyFile);
      break;
    case TFileDialogRequest::TKind::Save:
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setFileMode(QFileDialog::AnyFile);
      break;
  }
  if (!request.DefaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.DefaultSuffix);
  if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

void TQtDialogs::WarnWithAbort(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Warning, kWarningTitle, text, QMessageBox::Abort, parent);
  box.exec();
}

bool TQtDialogs::ConfirmYesNo(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Question, kConfirmTitle, text, QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

void TQtDialogs::ReportError(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, kErrorTitle, text, QMessageBox::Ok, parent);
  box.exec();
}
