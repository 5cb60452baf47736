#include "gui/Unit2.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "app/picture_name.h"
#include "app/preview_drawing.h"
#include "gui/dialogs_qt.h"
#include "gui/picture_file_qt.h"
#include "gui/preview_pane.h"
#include "gui/results_model.h"
#include "gui/text_qt.h"
#include "platform/codepage.h"
#include "results/find.h"
#include "results/save_results.h"
#include "support/file_f.h"

namespace {

QString SummaryText(const TRunSummary& s) {
  QStringList parts;
  parts << QStringLiteral("%1件").arg(s.Rows);
  if (s.LimitReached) parts << QStringLiteral("行数の上限%1件に達したため検索を打ち切りました").arg(TResultsGrid::kMaxDataRows);
  if (s.PartlyRead > 0) parts << QStringLiteral("最後まで読めなかった図面%1件（読めた分まで表示）").arg(s.PartlyRead);
  if (s.NamesLeftOut > 0) parts << QStringLiteral("扱えない文字を含む名前のため除外%1件").arg(s.NamesLeftOut);
  if (s.Unreadable > 0) parts << QStringLiteral("読めなかった図面・フォルダ%1件").arg(s.Unreadable);
  if (s.WalkStoppedAtLimit)
    parts << QStringLiteral("フォルダ数の上限%1件に達したため以降のフォルダは検索していません").arg(kFolderTreeLimit);
  return parts.join(QStringLiteral("　"));
}

}  // namespace

TForm2::TForm2(TDialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("検索結果"));
  setFont(platform::FormFont());
  setSizeGripEnabled(false);
  // A window of its own with the usual title-bar buttons, not a dialog frame.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);

  model_ = new TResultsModel(Grid, this);
  SG1 = new QTableView(this);
  SG1->setObjectName(QStringLiteral("SG1"));
  SG1->setModel(model_);
  SG1->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Several rows with Shift- and Ctrl-click, for copying.
  SG1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  SG1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the grid for the next control rather than moving the cell.
  SG1->setTabKeyNavigation(false);
  SG1->setShowGrid(true);
  SG1->setWordWrap(false);
  SG1->setTextElideMode(Qt::ElideNone);
  SG1->verticalHeader()->hide();
  // Every row as high as one line of the font: fixed sizes, so 32,766 rows
  // never make the view measure each of them.
  SG1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  SG1->verticalHeader()->setDefaultSectionSize(SG1->fontMetrics().height() + 4);
  SG1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  SG1->horizontalHeader()->setDefaultSectionSize(120);
  SG1->horizontalHeader()->setHighlightSections(false);
  SG1->horizontalHeader()->setStretchLastSection(false);
  // A click on a header sorts by its column; the rows first show in the
  // order they were read.
  SG1->horizontalHeader()->setSectionsClickable(true);
  SG1->horizontalHeader()->setSortIndicatorShown(false);
  // A long path is cut in its middle, keeping the drawing's name in view;
  // the whole path is the cell's tool tip.
  SG1->setItemDelegateForColumn(1, new TMiddleElidingDelegate(SG1));
  SetColumnWidth(0, 99);
  SetColumnWidth(1, 206);
  SetColumnWidth(2, 120);

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Label1 = new QLabel(QStringLiteral("ブロック名："), Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Edit1 = new QLineEdit(Panel1);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setFixedWidth(161);
  Button1 = new QPushButton(QStringLiteral("検索"), Panel1);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setFixedWidth(49);
  Button1->setDefault(true);
  Button3 = new QPushButton(QStringLiteral("保存(&S)"), Panel1);
  Button3->setObjectName(QStringLiteral("Button3"));
  Button3->setFixedWidth(75);
  Button2 = new QPushButton(QStringLiteral("閉じる(&C)"), Panel1);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setFixedWidth(89);
  auto* panelLayout = new QHBoxLayout(Panel1);
  panelLayout->setContentsMargins(4, 0, 0, 0);
  panelLayout->setSpacing(4);
  panelLayout->addWidget(Label1);
  panelLayout->addWidget(Edit1);
  panelLayout->addWidget(Button1);
  panelLayout->addWidget(Button3);
  panelLayout->addWidget(Button2);
  panelLayout->addStretch(1);
  Panel1->setFixedHeight(qMax(23, Button1->sizeHint().height()));

  // The grid and the preview side by side; dragging the splitter to the
  // edge hides the preview.
  Splitter = new QSplitter(Qt::Horizontal, this);
  Splitter->setObjectName(QStringLiteral("Splitter"));
  Preview = new TPreviewPane(Splitter);
  Splitter->addWidget(SG1);
  Splitter->addWidget(Preview);
  // A wider window widens the picture; the grid keeps its columns' width.
  Splitter->setStretchFactor(0, 0);
  Splitter->setStretchFactor(1, 1);
  Splitter->setChildrenCollapsible(true);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Splitter, 1);
  layout->addWidget(Panel1);
  layout->addWidget(StatusBar1);

  // The grid takes the focus first only when clicked; the keyboard goes
  // Edit1, "検索", "保存(&S)", "閉じる(&C)".
  setTabOrder(Edit1, Button1);
  setTabOrder(Button1, Button3);
  setTabOrder(Button3, Button2);
  setTabOrder(Button2, SG1);

  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(SG1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { SortByColumn(column); });

  CopyAction = new QAction(QStringLiteral("コピー"), this);
  CopyAction->setObjectName(QStringLiteral("CopyAction"));
  CopyAction->setShortcut(QKeySequence::Copy);
  CopyAction->setShortcutContext(Qt::WidgetShortcut);
  SG1->addAction(CopyAction);
  OpenDrawingAction = new QAction(QStringLiteral("図面を開く"), this);
  OpenDrawingAction->setObjectName(QStringLiteral("OpenDrawingAction"));
  OpenFolderAction = new QAction(QStringLiteral("フォルダを開く"), this);
  OpenFolderAction->setObjectName(QStringLiteral("OpenFolderAction"));
  SavePictureAction = new QAction(QStringLiteral("図を保存…"), this);
  SavePictureAction->setObjectName(QStringLiteral("SavePictureAction"));
  connect(CopyAction, &QAction::triggered, this, [this] { CopySelectedRows(); });
  connect(OpenDrawingAction, &QAction::triggered, this, [this] { OpenDrawing(); });
  connect(OpenFolderAction, &QAction::triggered, this, [this] { OpenFolder(); });
  connect(SavePictureAction, &QAction::triggered, this, [this] { SavePicture(); });
  SG1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(SG1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { ShowGridMenu(at); });

  connect(SG1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    TakeCurrentRow();
    PreviewCurrentRow();
  });

  SetBounds(QRect(222, 129, 505, 293));
}

// A window destroyed while shown is hidden first, while the grid its table
// model reads is still there: the base class would hide it after the
// members are gone, and the header would read the freed grid.
TForm2::~TForm2() { hide(); }

void TForm2::Button1Click() {
  std::string typed;
  // A character CP932 lacks occurs in no block name, so such a text finds nothing.
  if (!platform::FromTyped(Edit1->text(), typed)) return;
  TakeCurrentRow();
  if (FindNext(Grid, typed)) ShowCurrentRow();
}

void TForm2::Button2Click() { reject(); }

void TForm2::Button3Click() {
  const TSaveDialogStart start = SaveDialogStartOf(LastSaveFileName);
  TFileDialogRequest request;
  request.Kind = TFileDialogRequest::TKind::Save;
  request.Folder = platform::ToFsPath(start.Folder);
  request.FileName = platform::ToFsPath(start.FileName);
  request.Filters = {QStringLiteral("テキストファイル(*.txt)"), QStringLiteral("CSVファイル(*.csv)")};
  request.DefaultSuffix = QStringLiteral("txt");
  const QStringList chosen = dialogs_.AskForFiles(this, request);
  if (chosen.isEmpty()) return;
  std::string path;
  if (!platform::FromFsPath(chosen.front(), path)) {
    dialogs_.ReportError(this, QStringLiteral("ファイル名【%1】には保存できません（使えない文字が含まれています）")
                                   .arg(chosen.front()));
    return;
  }
  switch (SaveResults(Grid, path, LastSaveFileName)) {
    case TSaveOutcome::Saved:
      break;
    case TSaveOutcome::NotSaved:
      // Nothing was written: say so, and which names are saved.
      dialogs_.ReportError(
          this,
          QStringLiteral("ファイル【%1】は保存しませんでした。保存できるのは拡張子 .txt と .csv のファイルだけです")
              .arg(chosen.front()));
      break;
    case TSaveOutcome::NotCreated:
    case TSaveOutcome::WriteFailed:
      // The rows were not saved, and the file that was there (if any) is
      // unchanged: say so rather than let the user believe they are saved.
      dialogs_.ReportError(this, QStringLiteral("ファイル【%1】に保存できませんでした").arg(chosen.front()));
      break;
  }
}

void TForm2::ShowResultsModal(const TRunSummary& summary) {
  // A new run's rows show in the order read.
  sortColumn_ = -1;
  SG1->horizontalHeader()->setSortIndicatorShown(false);
  model_->Reload();
  StatusBar1->showMessage(SummaryText(summary));
  // The run may have read files that changed since the last preview.
  Preview->Forget();
  ShowCurrentRow();
  PreviewCurrentRow();
  Edit1->setFocus();
  exec();
}

QRect TForm2::Bounds() const { return QRect(pos(), size()); }

void TForm2::SetBounds(const QRect& bounds) {
  move(bounds.topLeft());
  resize(bounds.size());
}

int TForm2::ColumnWidth(int column) const { return SG1->horizontalHeader()->sectionSize(column); }

void TForm2::SetColumnWidth(int column, int width) { SG1->horizontalHeader()->resizeSection(column, width); }

void TForm2::ShowCurrentRow() {
  const QModelIndex index = model_->index(Grid.CurrentRow() - 1, 0);
  if (!index.isValid()) return;
  SG1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  SG1->scrollTo(index);
}

void TForm2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!splitterPlaced_) PlaceSplitter();
}

void TForm2::PlaceSplitter() {
  splitterPlaced_ = true;
  constexpr int kSmallestPreview = 100;
  const int room = width() - Splitter->handleWidth();
  int columns = 2 * SG1->frameWidth() + SG1->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < TResultsGrid::kColumns; ++c) columns += ColumnWidth(c);
  // The three columns come first; the preview takes what is left, and starts
  // collapsed behind its handle when that is less than a small picture.
  const int preview = room - columns;
  if (preview < kSmallestPreview) {
    Splitter->setSizes({room, 0});
  } else {
    Splitter->setSizes({columns, preview});
  }
}

void TForm2::SortByColumn(int column) {
  if (column < 0 || column >= TResultsGrid::kColumns) return;
  TakeCurrentRow();
  sortDescending_ = column == sortColumn_ ? !sortDescending_ : false;
  sortColumn_ = column;
  Grid.SortRows(column, sortDescending_);
  QHeaderView* header = SG1->horizontalHeader();
  header->setSortIndicator(column, sortDescending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
  header->setSortIndicatorShown(true);
  model_->Reload();
  ShowCurrentRow();
}

void TForm2::CopySelectedRows() {
  std::vector<int> rows;
  for (const QModelIndex& index : SG1->selectionModel()->selectedRows()) rows.push_back(index.row() + 1);
  if (rows.empty()) {
    TakeCurrentRow();
    rows.push_back(Grid.CurrentRow());
  }
  std::sort(rows.begin(), rows.end());
  // CP932 inside; the clipboard takes the text as the desktop's.
  QGuiApplication::clipboard()->setText(platform::ToDisplay(ResultLines(Grid, rows, TResultLayout::Text)));
}

void TForm2::OpenWithDesktop(const std::string& cp932Path, const QString& what) {
  const QString fsPath = platform::ToFsPath(cp932Path);
  // A file URL handed to the desktop, never a command line.
  if (fsPath.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(fsPath)))
    dialogs_.ReportError(this, QStringLiteral("%1【%2】を開けませんでした").arg(what, platform::ToDisplay(cp932Path)));
}

void TForm2::OpenDrawing() {
  TakeCurrentRow();
  const std::string& path = Grid.Cell(1, Grid.CurrentRow());
  if (!path.empty()) OpenWithDesktop(path, QStringLiteral("図面"));
}

void TForm2::OpenFolder() {
  TakeCurrentRow();
  const std::string folder = FilePathOf(Grid.Cell(1, Grid.CurrentRow()));
  if (!folder.empty()) OpenWithDesktop(folder, QStringLiteral("フォルダ"));
}

void TForm2::SavePicture() {
  TakeCurrentRow();
  const int row = Grid.CurrentRow();
  const std::string& path = Grid.Cell(1, row);
  if (path.empty()) return;
  // The pane's picture when it shows this row; otherwise (the pane is
  // collapsed, or still at work) the definition is read and built here, as
  // the user asked for it.
  TBlockPreview built;
  const bool shown = Preview->ShowsPictureOf(path, Grid.Definition(row));
  if (!shown) {
    const std::unique_ptr<TPreviewDrawing> drawing = TPreviewDrawing::Load(path);
    if (drawing->Opened() && Grid.Definition(row) < drawing->DefinitionCount() &&
        drawing->ListedName(Grid.Definition(row)) == Grid.Cell(2, row))
      built = drawing->Picture(Grid.Definition(row), PaneLimits());
  }
  const TBlockPreview& picture = shown ? Preview->Picture() : built;
  if (picture.Empty()) {
    dialogs_.ReportError(this, QStringLiteral("この行の図はありません（図面を読めないか、描くものがありません）"));
    return;
  }
  // Named as tessaro-cli --svg names the picture; the filter chosen adds
  // the extension.
  const std::string name =
      BlockPictureFileName(FileNameOf(path), static_cast<std::size_t>(std::max(Grid.DrawingNumber(row), 1) - 1),
                           Grid.Definition(row), Grid.Cell(2, row));
  TFileDialogRequest request;
  request.Kind = TFileDialogRequest::TKind::Save;
  if (lastPictureFolder_.empty()) lastPictureFolder_ = FilePathOf(LastSaveFileName);
  request.Folder = platform::ToFsPath(lastPictureFolder_);
  request.FileName = QString::fromStdString(name.substr(0, name.size() - 4));
  request.Filters = {QStringLiteral("SVGファイル(*.svg)"), QStringLiteral("PNGファイル(*.png)")};
  request.DefaultSuffix = QStringLiteral("svg");
  const QStringList chosen = dialogs_.AskForFiles(this, request);
  if (chosen.isEmpty()) return;
  std::string target;
  if (!platform::FromFsPath(chosen.front(), target)) {
    dialogs_.ReportError(
        this, QStringLiteral("ファイル名【%1】には保存できません（使えない文字が含まれています）").arg(chosen.front()));
    return;
  }
  lastPictureFolder_ = FilePathOf(target);
  switch (WritePictureFile(picture, target, platform::Cp932ToUtf8(Grid.Cell(2, row)))) {
    case TPictureFileOutcome::Written:
      break;
    case TPictureFileOutcome::UnknownKind:
      dialogs_.ReportError(
          this,
          QStringLiteral("ファイル【%1】は保存しませんでした。図を保存できるのは拡張子 .svg と .png のファイルだけです")
              .arg(chosen.front()));
      break;
    case TPictureFileOutcome::NotWritten:
      dialogs_.ReportError(this, QStringLiteral("ファイル【%1】に保存できませんでした").arg(chosen.front()));
      break;
  }
}

void TForm2::ShowGridMenu(const QPoint& at) {
  const QModelIndex index = SG1->indexAt(at);
  if (index.isValid() && !SG1->selectionModel()->isRowSelected(index.row(), QModelIndex()))
    SG1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  else if (index.isValid())
    SG1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  const bool hasDrawing = !Grid.Cell(1, Grid.CurrentRow()).empty();
  OpenDrawingAction->setEnabled(hasDrawing);
  OpenFolderAction->setEnabled(hasDrawing);
  SavePictureAction->setEnabled(hasDrawing);
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("GridMenu"));
  menu.addAction(CopyAction);
  menu.addSeparator();
  menu.addAction(OpenDrawingAction);
  menu.addAction(OpenFolderAction);
  menu.addSeparator();
  menu.addAction(SavePictureAction);
  menu.exec(SG1->viewport()->mapToGlobal(at));
}

void TForm2::PreviewCurrentRow() {
  const int row = Grid.CurrentRow();
  Preview->ShowDefinition(Grid.Cell(1, row), Grid.Definition(row), Grid.Cell(2, row));
}

void TForm2::TakeCurrentRow() {
  const QModelIndex current = SG1->selectionModel()->currentIndex();
  if (current.isValid()) Grid.SetCurrentRow(current.row() + 1);
}
