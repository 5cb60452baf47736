#include "gui/dialogs_qt.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

// The captions of the message boxes, as a Japanese desktop titles them.
const QString kWarningTitle = QStringLiteral("警告");
const QString kConfirmTitle = QStringLiteral("確認");
const QString kErrorTitle = QStringLiteral("エラー");

// The extension a filter such as "CSVファイル(*.csv)" stands for ("csv");
// empty when it names no single extension.
QString SuffixOfFilter(const QString& filter) {
  const qsizetype star = filter.lastIndexOf(QStringLiteral("(*."));
  if (star < 0 || !filter.endsWith(QLatin1Char(')'))) return {};
  const QString suffix = filter.mid(star + 3, filter.size() - star - 4);
  return suffix.contains(QLatin1Char('*')) || suffix.contains(QLatin1Char(' ')) ? QString() : suffix;
}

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
  if (!request.DefaultSuffix.isEmpty()) {
    dialog.setDefaultSuffix(request.DefaultSuffix);
    // A name typed without an extension gets that of the filter chosen, as
    // the system's own save dialog does.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &request](const QString& filter) {
      const QString suffix = SuffixOfFilter(filter);
      dialog.setDefaultSuffix(suffix.isEmpty() ? request.DefaultSuffix : suffix);
    });
  }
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
