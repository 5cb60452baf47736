/*
 * Builds and drives the main window, which searches either a list of drawing files or a set of
 * folder rows. File names and folders are kept as CP932 bytes beside the Unicode text on screen,
 * and the bytes are what a search and the settings file receive. The first show loads the settings
 * and creates the readers; closing drops the readers and saves the settings. Both search buttons
 * end in RunSearch, which lends the readers and the results grid to one run at a time. The
 * running_ flag refuses a second run, a drop or a close until that run is over.
 */
#include "gui/Unit1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/settings_location.h"
#include "gui/dialogs_qt.h"
#include "gui/run_guard_qt.h"
#include "gui/text_qt.h"
#include "platform/codepage.h"
#include "support/text_map.h"
#include "gui/Unit2.h"
#include "support/file_f.h"

namespace {

const QString kEscWarning = QStringLiteral("[ESC]キーを押しましたので検索を中断します");
const QString kDeleteAllQuestion = QStringLiteral("ファイル一覧を全て削除します。よろしいですか？");

// Where a list entry keeps its bytes beside the text it shows.
constexpr int kBytesRole = Qt::UserRole;

QPushButton* PlacedButton(const QString& text, QWidget* parent, const char* name, int left, int top, int width,
                          int height) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(left, top, width, height);
  button->setAutoDefault(false);
  return button;
}

// The explicit size keeps any zero byte inside the text, and the array owns its copy, so a list
// item does not depend on the string it came from.
QByteArray BytesOf(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

std::string StringOf(const QByteArray& bytes) {
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The program's CP932 name for a file-system folder that a dialog showed:
// its path with a separator at the end; false when CP932 cannot hold it.
bool FolderOfChoice(const QString& chosen, std::string& folder) {
  std::string path;
  // The whole path is tried first. When only the file name falls outside CP932, the second try
  // below converts the folder alone, so the choice still yields a folder.
  if (platform::FromFsPath(chosen, path)) {
    folder = FilePathOf(path);
    return true;
  }
  QString dir = QFileInfo(chosen).absolutePath();
  // For /data/x.jww absolutePath gives /data, which becomes /data/. The root already ends in a
  // separator and gets no second one.
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return platform::FromFsPath(dir, folder);
}

}  // namespace

TForm1::TForm1(TForm2& results, TDialogs& dialogs, std::function<std::string()> exeFileName)
    : form2_(results), dialogs_(dialogs), exeFileName_(std::move(exeFileName)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Tessaro Ver.1.0"));
  setFont(platform::FormFont());

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setTabPosition(QTabWidget::South);
  BuildFileTab();
  BuildFolderTab();
  PageControl1->setCurrentIndex(0);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(PageControl1, 1);
  layout->addWidget(StatusBar1);

  SetStatus(FileListIdleStatus());
  // Connected only now because adding the first tab already emits currentChanged, and the handler
  // writes to StatusBar1, which did not exist at that point.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });

  // LoadSettings collects the current place and size before it reads the file, so these numbers
  // are the starting values of the main window's settings.
  move(192, 103);
  resize(530, 461);
}

TForm1::~TForm1() = default;

void TForm1::BuildFileTab() {
  TabSheet1 = new QWidget;
  TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
  PageControl1->addTab(TabSheet1, QStringLiteral("ファイル指定(&1)"));

  Label1 = new QLabel(QStringLiteral("検索するJWファイル名"), TabSheet1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setFixedHeight(20);
  ListBox1 = new QListWidget(TabSheet1);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Rows stay in the order they were added. FileListEntries copies them in that order, and the
  // SelectEntry hook of a run addresses them by row number.
  ListBox1->setSortingEnabled(false);
  ListBox1->setUniformItemSizes(true);

  auto* column = new QWidget(TabSheet1);
  column->setFixedWidth(105);
  Button1 = PlacedButton(QStringLiteral("追加(&A)"), column, "Button1", 8, 8, 89, 25);
  Button2 = PlacedButton(QStringLiteral("削除(&D)"), column, "Button2", 8, 40, 89, 25);
  Button5 = PlacedButton(QStringLiteral("全削除(&E)"), column, "Button5", 8, 88, 89, 25);
  Button3 = PlacedButton(QStringLiteral("検索(&S)"), column, "Button3", 8, 144, 89, 49);
  Button4 = PlacedButton(QStringLiteral("終了(&X)"), column, "Button4", 8, 200, 89, 25);
  // Top and height of the lowest button plus a margin of 8, 233 in all. The buttons sit at fixed
  // places, so a lower column would cut Button4 off.
  column->setMinimumHeight(200 + 25 + 8);

  auto* left = new QVBoxLayout;
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(0);
  left->addWidget(Label1);
  left->addWidget(ListBox1, 1);
  auto* tab = new QHBoxLayout(TabSheet1);
  tab->setContentsMargins(0, 0, 0, 0);
  tab->setSpacing(0);
  tab->addLayout(left, 1);
  tab->addWidget(column);

  // Keyboard order: the list, then the buttons from top to bottom.
  setTabOrder(ListBox1, Button1);
  setTabOrder(Button1, Button2);
  setTabOrder(Button2, Button5);
  setTabOrder(Button5, Button3);
  setTabOrder(Button3, Button4);

  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
}

void TForm1::BuildFolderTab() {
  TabSheet2 = new QWidget;
  TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
  PageControl1->addTab(TabSheet2, QStringLiteral("フォルダ指定(&2)"));

  ScrollBox1 = new QScrollArea(TabSheet2);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  // The rows are placed by hand on a panel of fixed size, and the scroll area must leave that size
  // alone. Rows added below the panel's height would not be reachable by scrolling.
  ScrollBox1->setWidgetResizable(false);
  auto* panel = new QWidget;
  panel->setFixedSize(601, 489);
  for (int n = 1; n <= TSettings::kFolderCount; ++n) {
    // Rows count from 1, array slots from 0, and each row owns two neighbouring check boxes. Row 3
    // starts at 52 and has CheckBox5 and CheckBox6 in slots 4 and 5, Edit3 in slot 2 and Button8
    // in slot 2.
    const int top = 4 + 24 * (n - 1);
    auto* search = new QCheckBox(QStringLiteral("検索"), panel);
    search->setObjectName(QStringLiteral("CheckBox%1").arg(2 * n - 1));
    search->setGeometry(8, top + 1, 57, 20);
    auto* edit = new QLineEdit(panel);
    edit->setObjectName(QStringLiteral("Edit%1").arg(n));
    edit->setGeometry(64, top, 321, 22);
    auto* browse = PlacedButton(QStringLiteral("参照"), panel, "", 384, top, 41, 22);
    browse->setObjectName(QStringLiteral("Button%1").arg(n + 5));
    browse->setProperty("Tag", n);
    auto* subfolders = new QCheckBox(QStringLiteral("サブフォルダも検索"), panel);
    subfolders->setObjectName(QStringLiteral("CheckBox%1").arg(2 * n));
    subfolders->setGeometry(432, top + 1, 161, 20);
    CheckBoxes[static_cast<std::size_t>(2 * n - 2)] = search;
    CheckBoxes[static_cast<std::size_t>(2 * n - 1)] = subfolders;
    Edits[static_cast<std::size_t>(n - 1)] = edit;
    BrowseButtons[static_cast<std::size_t>(n - 1)] = browse;

    // The row number travels in the button's Tag property, so one handler serves the whole column
    // of buttons.
    connect(browse, &QPushButton::clicked, this, [this, browse] { Button6Click(browse->property("Tag").toInt()); });
    // What the user types replaces the row's bytes; text set by the program
    // (from the settings file or "参照") keeps the bytes it was given.
    connect(edit, &QLineEdit::textEdited, this, [this, n](const QString& text) {
      TFolderText& folder = folderTexts_[static_cast<std::size_t>(n - 1)];
      // Exact records whether CP932 holds the typed text. If it does not, Bytes still gets a
      // converted form, which CollectSettings saves, while Button26Click leaves the row's folder
      // out of the search.
      folder.Exact = platform::FromTyped(text, folder.Bytes);
      if (!folder.Exact) folder.Bytes = platform::Utf8ToCp932(text.toUtf8().toStdString());
    });
  }
  ScrollBox1->setWidget(panel);

  auto* strip = new QWidget(TabSheet2);
  strip->setFixedHeight(34);
  Button26 = PlacedButton(QStringLiteral("検索(&S)"), strip, "Button26", 108, 4, 109, 25);
  Button27 = PlacedButton(QStringLiteral("終了(&X)"), strip, "Button27", 264, 4, 97, 25);

  auto* tab = new QVBoxLayout(TabSheet2);
  tab->setContentsMargins(0, 0, 0, 0);
  tab->setSpacing(0);
  tab->addWidget(ScrollBox1, 1);
  tab->addWidget(strip);

  // Keyboard order: the bottom strip first, then row by row "検索", the
  // folder, "参照", "サブフォルダも検索".
  QWidget* previous = Button26;
  setTabOrder(Button26, Button27);
  previous = Button27;
  for (int n = 1; n <= TSettings::kFolderCount; ++n) {
    const auto i = static_cast<std::size_t>(n - 1);
    for (QWidget* next : {static_cast<QWidget*>(CheckBoxes[2 * i]), static_cast<QWidget*>(Edits[i]),
                          static_cast<QWidget*>(BrowseButtons[i]), static_cast<QWidget*>(CheckBoxes[2 * i + 1])}) {
      // Each call links just one pair, so previous has to move along with the chain. Qt orders
      // only widgets of the same window, which is why the panel is put into ScrollBox1 before this
      // loop.
      setTabOrder(previous, next);
      previous = next;
    }
  }

  connect(Button26, &QPushButton::clicked, this, [this] { Button26Click(); });
  connect(Button27, &QPushButton::clicked, this, [this] { Button27Click(); });
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt sends a show event each time a hidden window is shown again. Running FormShow twice would
  // replace the list and the folder rows with what the settings file held.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A run holds the readers and the grid until its results window closes.
  if (running_) {
    event->ignore();
    return;
  }
  // A window can receive more than one close event; closed_ keeps the settings from being saved
  // again after the first.
  if (!closed_) FormClose();
  event->accept();
}

void TForm1::FormShow() {
  // An empty exeFileName_ function falls back to ExeFileName. ProgramFolder has to be set before
  // LoadSettings, which passes it on to the settings reader.
  ProgramFileName = exeFileName_ ? exeFileName_() : ExeFileName();
  ProgramFolder = FilePathOf(ProgramFileName);
  // Computed once: the executable's path may no longer read the same at
  // close (a rebuilt program), and the settings belong where they were read.
  // Beside the executable, or in the user's settings folder for an installed
  // program (app/settings_location.h).
  settingsPath_ = SettingsFilePath(ProgramFileName);
  LoadSettings(settingsPath_);
  // RunSearch refuses to start while Readers is null, so no search can begin before this point or
  // after FormClose.
  Readers = std::make_unique<TDrawingReaders>();
  setAcceptDrops(true);
  TResultsGrid& grid = form2_.Grid;
  // One header row and one blank row below it, so the grid shows an empty line before the first
  // search.
  grid.SetRowCount(2);
  grid.WriteHeaderRow();
  for (int c = 0; c < TResultsGrid::kColumns; ++c) grid.SetCell(c, 1, std::string());
}

void TForm1::FormClose() {
  closed_ = true;
  ClearListings();
  // From here on RunSearch finds no readers and returns at once. The widgets still exist, so
  // SaveSettings can collect their values afterwards.
  Readers.reset();
  SaveSettings(settingsPath_);
}

void TForm1::PageControl1Change() {
  SetStatus(PageControl1->currentIndex() == 0 ? FileListIdleStatus() : FolderIdleStatus());
}

void TForm1::Button1Click() {
  TFileDialogRequest request;
  request.Kind = TFileDialogRequest::TKind::OpenFiles;
  request.Folder = platform::ToFsPath(LastOpenFolder);
  request.Filters = {QStringLiteral("JWW Files(*.jww)"), QStringLiteral("JWS Files(*.jws)"),
                     QStringLiteral("JW Files(*.jw*)")};
  const QStringList chosen = dialogs_.AskForFiles(this, request);
  if (chosen.isEmpty()) return;
  std::string folder;
  // The folder comes from the first chosen file and is remembered even if AcceptCandidate then
  // refuses that file. When CP932 cannot hold the folder, the earlier one stays.
  if (FolderOfChoice(chosen.front(), folder)) LastOpenFolder = folder;
  for (const QString& fsPath : chosen) {
    std::string path;
    // A name CP932 cannot hold fails like a wrong extension.
    if (platform::FromFsPath(fsPath, path)) AcceptCandidate(path);
  }
}

// Files that are refused are passed over without a message, and LastOpenFolder stays as it was,
// unlike after the open dialog.
void TForm1::FilesDropped(const QStringList& paths) {
  for (const QString& fsPath : paths) {
    if (fsPath.isEmpty()) continue;
    std::string path;
    if (platform::FromFsPath(fsPath, path)) AcceptCandidate(path);
  }
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (!running_ && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  // Tested again here because a run may have started after the drag entered the window.
  if (running_) return;
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  FilesDropped(paths);
  event->acceptProposedAction();
}

// The checks go from cheap to costly, with the disk asked last. The extension test ignores letter
// case, so plan.jww passes, while a .jwk file that the *.jw* filter lets through is refused. The
// duplicate test ignores case as well: /data/A.jww is not added beside /data/a.jww.
void TForm1::AcceptCandidate(const std::string& path) {
  const std::string ext = UpperFileExt(path);
  if (ext != ".JWW" && ext != ".JWS") return;
  const std::string upper = text_map::AnsiUpper(path);
  for (int i = 0; i < ListBox1->count(); ++i)
    if (text_map::AnsiUpper(StringOf(ListBox1->item(i)->data(kBytesRole).toByteArray())) == upper) return;
  if (!FileExistsAt(path)) return;
  AppendEntry(path);
}

void TForm1::AppendEntry(const std::string& path) {
  auto* item = new QListWidgetItem(platform::ToDisplay(path));
  // The shown text is only a rendering. Comparing, searching and saving read these bytes back, so
  // an entry without them would count as an empty name.
  item->setData(kBytesRole, BytesOf(path));
  // The list takes ownership of the item and frees it on clear; takeItem hands it back to the
  // caller.
  ListBox1->addItem(item);
}

void TForm1::Button2Click() {
  if (ListBox1->count() == 0 || ListBox1->currentRow() == -1) return;
  // Goes from the last row to the first because taking a row moves the later ones up. With rows 1
  // and 2 selected, a forward loop would take row 1 and then step over the old row 2. The taken
  // item belongs to the caller, hence the delete.
  for (int i = ListBox1->count() - 1; i >= 0; --i)
    if (ListBox1->item(i)->isSelected()) delete ListBox1->takeItem(i);
}

void TForm1::Button5Click() {
  if (dialogs_.ConfirmYesNo(this, kDeleteAllQuestion)) ListBox1->clear();
}

void TForm1::Button4Click() { close(); }

void TForm1::Button27Click() { close(); }

void TForm1::Button6Click(int row) {
  // A Tag that does not convert reads as 0. FolderText subtracts 1 in an unsigned index, so row 0
  // would land far outside the array.
  if (row < 1 || row > TSettings::kFolderCount) return;
  TFileDialogRequest request;
  request.Kind = TFileDialogRequest::TKind::OpenAnyName;
  request.Folder = platform::ToFsPath(FilePathOf(FolderText(row)));
  // Only the folder part of the answer is used. This name accepted in /data gives the row /data/,
  // so the name itself never reaches the settings.
  request.FileName = QStringLiteral("　");
  request.Filters = {QStringLiteral("JW Files(*.jw*)")};
  const QStringList chosen = dialogs_.AskForFiles(this, request);
  if (chosen.isEmpty()) return;
  std::string folder;
  if (FolderOfChoice(chosen.front(), folder)) SetFolderText(row, folder);
}

std::vector<std::string> TForm1::FileListEntries() const {
  std::vector<std::string> entries;
  entries.reserve(static_cast<std::size_t>(ListBox1->count()));
  for (int i = 0; i < ListBox1->count(); ++i)
    entries.push_back(StringOf(ListBox1->item(i)->data(kBytesRole).toByteArray()));
  return entries;
}

// The row counts from 1 and is not checked here. The reference shows later changes to the same
// row, so copy the text if the old value is still needed.
const std::string& TForm1::FolderText(int row) const { return folderTexts_[static_cast<std::size_t>(row - 1)].Bytes; }

void TForm1::SetFolderText(int row, const std::string& cp932) {
  folderTexts_[static_cast<std::size_t>(row - 1)] = {cp932, true};
  // setText does not emit textEdited, so the handler from BuildFolderTab does not run and the
  // bytes stored above stay as given.
  Edits[static_cast<std::size_t>(row - 1)]->setText(platform::ToDisplay(cp932));
}

void TForm1::SetStatus(const std::string& cp932) {
  StatusBar1->showMessage(platform::ToDisplay(cp932));
  // Repaints at once, without waiting for the event loop, which does not get control back while a
  // search is busy.
  StatusBar1->repaint();
}

void TForm1::Button3Click() {
  // An empty list starts no run: no status text, no results window.
  if (ListBox1->count() == 0) return;
  // The run reads a copy of the list, so nothing done to the list box
  // while it runs can pull an entry from under it.
  const std::vector<std::string> entries = FileListEntries();
  // RunSearch returns only after the run has ended, so the lambda may refer to the local copy. Its
  // indexes match the list rows, since both have the same order.
  RunSearch([&](TSearchRun& run) { RunFileListSearch(run, entries); }, FileListIdleStatus());
}

void TForm1::Button26Click() {
  std::array<TFolderRow, kFolderRowCount> rows;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Slots 2i and 2i + 1 belong to one row: for i = 1, the second row, these are CheckBoxes[2]
    // and CheckBoxes[3]. kFolderRowCount must not exceed kFolderCount, the number of rows that
    // BuildFolderTab filled.
    rows[i].Search = CheckBoxes[2 * i]->isChecked();
    rows[i].Subfolders = CheckBoxes[2 * i + 1]->isChecked();
    // A typed text CP932 cannot hold names no folder: the row is skipped.
    if (folderTexts_[i].Exact) rows[i].Folder = folderTexts_[i].Bytes;
  }
  RunSearch([&](TSearchRun& run) { RunFolderSearch(run, rows); }, FolderIdleStatus());
}

void TForm1::RunSearch(const std::function<void(TSearchRun&)>& search, const std::string& idleText) {
  (void)idleText;
  if (running_ || !Readers) return;
  // Set before anything can pump messages. Events handled during the run may include a close or a
  // drop, and both handlers look at this flag.
  running_ = true;
  // The list, the check boxes and the folder fields stay enabled. That is harmless to the run
  // because its callers pass copies of what they hold.
  const std::vector<QWidget*> busy = {Button1, Button2, Button3, Button4, Button5, Button26, Button27};
  for (QWidget* w : busy) w->setEnabled(false);
  for (QPushButton* b : BrowseButtons) b->setEnabled(false);

  TRunGuard guard;
  // The hooks below capture locals of this function by reference, so neither the run nor its hooks
  // may be kept after it returns.
  TSearchRun run{*Readers, form2_.Grid, {}};
  run.Hooks.SetStatus = [&](const std::string& text) {
    SetStatus(text);
    // The folder run pumps nowhere else: handle what is pending so that
    // the window repaints and never looks hung.
    if (guard.Active()) guard.Pump();
  };
  run.Hooks.PumpMessages = [&] {
    // The guard can be released in the middle of a run, by the warning or the results hook, so
    // each pump first asks whether it is still active.
    if (guard.Active()) guard.Pump();
  };
  run.Hooks.SelectEntry = [&](int index, bool selected) {
    // A negative index clears the whole selection and one past the end is ignored. With three
    // entries, -1 clears, 0 to 2 select or deselect a row, and 3 does nothing.
    if (index < 0) {
      ListBox1->clearSelection();
    } else if (index < ListBox1->count()) {
      ListBox1->item(index)->setSelected(selected);
    }
  };
  run.Hooks.ShowEscWarning = [&] {
    // The guard is released before the dialog opens, so that the dialog handles its own events.
    guard.Release();
    dialogs_.WarnWithAbort(this, kEscWarning);
  };
  run.Hooks.ShowResults = [&] {
    guard.Release();
    // The buttons are usable again before the results window opens, but running_ is still set: a
    // new search or a close is refused until the window is closed and the search has returned.
    for (QWidget* w : busy) w->setEnabled(true);
    for (QPushButton* b : BrowseButtons) b->setEnabled(true);
    TRunSummary summary;
    summary.Rows = run.RowCounter;
    summary.LimitReached = run.LimitReached;
    summary.PartlyRead = run.PartlyRead;
    summary.NamesLeftOut = run.NamesLeftOut;
    form2_.ShowResultsModal(summary);
  };
  search(run);
  // Repeated here for a run that ends without calling ShowResults, which would otherwise leave the
  // buttons disabled. Doing it twice has no effect.
  for (QWidget* w : busy) w->setEnabled(true);
  for (QPushButton* b : BrowseButtons) b->setEnabled(true);
  running_ = false;
}

TSettings TForm1::CollectSettings() const {
  TSettings s;
  // pos and move both include the window frame, while width, height and resize leave it out.
  // Keeping to these pairs in ApplySettings stops the window from drifting with each save and
  // load.
  s.MainWindow = {pos().x(), pos().y(), width(), height()};
  const QRect results = form2_.Bounds();
  s.ResultsWindow = {results.x(), results.y(), results.width(), results.height()};
  for (int c = 0; c < 3; ++c) s.ColumnWidths[static_cast<std::size_t>(c)] = form2_.ColumnWidth(c);
  s.LastOpenFolder = LastOpenFolder;
  s.LastSaveFileName = form2_.LastSaveFileName;
  // The switches follow the slots of CheckBoxes, search and subfolders in turn. Switch 5 is
  // therefore the subfolder box of row 3.
  for (std::size_t k = 0; k < s.Switches.size(); ++k) s.Switches[k] = CheckBoxes[k]->isChecked();
  for (std::size_t n = 0; n < s.FolderTexts.size(); ++n) s.FolderTexts[n] = folderTexts_[n].Bytes;
  s.FileList = FileListEntries();
  return s;
}

void TForm1::ApplySettings(const TSettings& s) {
  move(s.MainWindow.Left, s.MainWindow.Top);
  resize(s.MainWindow.Width, s.MainWindow.Height);
  form2_.SetBounds(QRect(s.ResultsWindow.Left, s.ResultsWindow.Top, s.ResultsWindow.Width, s.ResultsWindow.Height));
  for (int c = 0; c < 3; ++c) form2_.SetColumnWidth(c, s.ColumnWidths[static_cast<std::size_t>(c)]);
  LastOpenFolder = s.LastOpenFolder;
  form2_.LastSaveFileName = s.LastSaveFileName;
  for (std::size_t k = 0; k < s.Switches.size(); ++k) CheckBoxes[k]->setChecked(s.Switches[k]);
  // SetFolderText counts rows from 1, so slot 0 is passed as row 1. It also marks the text as
  // exact.
  for (std::size_t n = 0; n < s.FolderTexts.size(); ++n) SetFolderText(static_cast<int>(n + 1), s.FolderTexts[n]);
  ListBox1->clear();
  // Goes around the checks of AcceptCandidate, so a saved entry whose file is no longer there
  // stays in the list. The clear above keeps a load from adding to old entries.
  for (const std::string& entry : s.FileList) AppendEntry(entry);
}

void TForm1::LoadSettings(const std::string& path) {
  // Starts from the values the windows have now, so whatever the reader leaves untouched is
  // applied back unchanged. The reader's result is not looked at: ApplySettings runs either way.
  TSettings settings = CollectSettings();
  if (path.empty()) {
    // No executable path, so no settings file: the program's folder (empty)
    // stands for both remembered paths, and the list starts empty.
    settings.LastOpenFolder = ProgramFolder;
    settings.LastSaveFileName = ProgramFolder;
    settings.FileList.clear();
  } else {
    ReadSettingsFile(path, settings, ProgramFolder);
  }
  ApplySettings(settings);
}

void TForm1::SaveSettings(const std::string& path) {
  // An empty path means that LoadSettings read no file either, so nothing is written. Otherwise
  // the folder has to exist before the file can be created in it.
  if (path.empty()) return;
  MakeSettingsFolder(path);
  WriteSettingsFile(path, CollectSettings());
}
