// The results window "検索結果": the grid of the block definitions a search
// run found, the find of the next matching block name, the save of all rows
// as TXT or CSV, and a status bar that sums the run up. A run fills Grid and
// then calls ShowResultsModal, which returns when the user closes the window.
#pragma once

#include <QDialog>
#include <QRect>
#include <string>

#include "results/results_grid.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QSplitter;
class QTableView;
class QWidget;
class TDialogs;
class TPreviewPane;
class TResultsModel;

// What the status bar tells of the run that filled the grid.
struct TRunSummary {
  int Rows = 0;              // result rows written
  bool LimitReached = false;  // the row limit stopped the run
  int PartlyRead = 0;        // drawings read only in part (their rows are listed)
  int NamesLeftOut = 0;      // file names CP932 cannot hold, left out of the listings
  int Unreadable = 0;        // drawings and folders that could not be read at all
  bool WalkStoppedAtLimit = false;  // a folder walk ended at its bound
};

class TForm2 : public QDialog {
 public:
  explicit TForm2(TDialogs& dialogs, QWidget* parent = nullptr);
  ~TForm2() override;

  // The grid's data; the runs write into it directly.
  TResultsGrid Grid;
  // The full path of the file last written by a save (CP932).
  std::string LastSaveFileName;

  QTableView* SG1 = nullptr;
  // Beside the grid: the picture of the selected row's block definition.
  QSplitter* Splitter = nullptr;
  TPreviewPane* Preview = nullptr;
  QWidget* Panel1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* Button1 = nullptr;  // "検索"
  QPushButton* Button3 = nullptr;  // "保存(&S)"
  QPushButton* Button2 = nullptr;  // "閉じる(&C)"
  QStatusBar* StatusBar1 = nullptr;
  // The grid's context menu: コピー (also Ctrl+C), 図面を開く, フォルダを開く, 図を保存….
  QAction* CopyAction = nullptr;
  QAction* OpenDrawingAction = nullptr;
  QAction* OpenFolderAction = nullptr;
  QAction* SavePictureAction = nullptr;

  // Find next: the first row below the current one whose block name holds
  // the typed text; no wrap, nothing happens when none does.
  void Button1Click();
  // Closes the window.
  void Button2Click();
  // Saves every data row through the save dialog.
  void Button3Click();

  // Sorts the rows by a column, as a click on its header does: ascending,
  // a second click on the same header reverses the order.
  void SortByColumn(int column);
  // The selected rows, in the order shown, as TXT lines on the clipboard.
  void CopySelectedRows();
  // Opens the current row's drawing, or its folder, with the program the
  // desktop associates with it.
  void OpenDrawing();
  void OpenFolder();
  // Saves the preview's picture of the current row as SVG or PNG.
  void SavePicture();

  // Shows the rows the run wrote into Grid, modally.
  void ShowResultsModal(const TRunSummary& summary);

  // The window's outer position and its size, as the settings file keeps them.
  QRect Bounds() const;
  void SetBounds(const QRect& bounds);
  int ColumnWidth(int column) const;
  void SetColumnWidth(int column, int width);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // At the first showing: the grid as wide as its columns, the preview the
  // rest of the window (never narrower than a small picture).
  void PlaceSplitter();
  void ShowCurrentRow();
  void TakeCurrentRow();
  void PreviewCurrentRow();
  void ShowGridMenu(const QPoint& at);
  // Opens a CP932 path with the desktop's program; says so when it cannot.
  void OpenWithDesktop(const std::string& cp932Path, const QString& what);

  TDialogs& dialogs_;
  TResultsModel* model_ = nullptr;
  bool splitterPlaced_ = false;
  int sortColumn_ = -1;  // the column the rows are sorted by; -1: the order read
  bool sortDescending_ = false;
  std::string lastPictureFolder_;  // where 図を保存… opened last (CP932)
};
