// The main window "Tessaro Ver.1.0": the file list on the first tab, the
// twenty folder rows on the second, the status bar under both. It owns the
// two drawing readers, runs both searches and keeps its state in the
// settings file beside the executable.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/search_run.h"
#include "app/settings_file.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class TDialogs;
class TForm2;
class TRunGuard;

class TForm1 : public QWidget {
 public:
  // exeFileName tells the running program's full path (CP932); the settings
  // file sits beside it. Tests give a path in a folder of their own.
  TForm1(TForm2& results, TDialogs& dialogs, std::function<std::string()> exeFileName = {});
  ~TForm1() override;

  std::string ProgramFileName;  // full path of the running executable
  std::string ProgramFolder;    // its folder, ending in a separator
  std::string LastOpenFolder;   // where the add dialog opens
  // JwwReader and JwsReader: created by FormShow, freed by FormClose.
  std::unique_ptr<TDrawingReaders> Readers;

  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QLabel* Label1 = nullptr;
  QListWidget* ListBox1 = nullptr;
  // Under the list: how many entries it holds.
  QLabel* FileCountLabel = nullptr;
  QPushButton* Button1 = nullptr;  // "追加(&A)"
  QPushButton* Button2 = nullptr;  // "削除(&D)"
  QPushButton* Button5 = nullptr;  // "全削除(&E)"
  QPushButton* Button3 = nullptr;  // "検索(&S)" of the file list
  QPushButton* Button4 = nullptr;  // "終了(&X)" of tab 1
  QScrollArea* ScrollBox1 = nullptr;
  // CheckBoxes[k - 1] is CheckBox k: row n has "検索" at 2n - 1 and
  // "サブフォルダも検索" at 2n.
  std::array<QCheckBox*, TSettings::kSwitchCount> CheckBoxes{};
  // Edits[n - 1] is Edit n, the folder text of row n.
  std::array<QLineEdit*, TSettings::kFolderCount> Edits{};
  // BrowseButtons[n - 1] is Button n + 5, "参照" of row n.
  std::array<QPushButton*, TSettings::kFolderCount> BrowseButtons{};
  QPushButton* Button26 = nullptr;  // "検索(&S)" of the folder rows
  QPushButton* Button27 = nullptr;  // "終了(&X)" of tab 2
  QStatusBar* StatusBar1 = nullptr;
  // The status bar's second section during a run: "n / N" (drawings read of
  // those found so far) or the folders a walk has listed, and "ESCで中断".
  QLabel* RunProgress = nullptr;

  void FormShow();
  void FormClose();
  void PageControl1Change();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button6Click(int row);
  void Button26Click();
  void Button27Click();
  // The paths of one drop, in order.
  void FilesDropped(const QStringList& paths);

  void LoadSettings(const std::string& path);
  void SaveSettings(const std::string& path);

  // The file list's entries and a folder row's text as bytes.
  std::vector<std::string> FileListEntries() const;
  const std::string& FolderText(int row) const;  // row 1 .. 20
  // Sets a folder row's text (bytes kept as given).
  void SetFolderText(int row, const std::string& cp932);
  bool Running() const { return running_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Drops on a folder row's edit.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A folder row's text: the bytes stand for what the edit shows. Typed text
  // that CP932 cannot hold names no folder; the row is then skipped.
  struct TFolderText {
    std::string Bytes;
    bool Exact = true;
  };

  void BuildFileTab();
  void BuildFolderTab();
  void SetStatus(const std::string& cp932);
  bool StatusFits(const QString& text) const;
  // "ファイル【path】検索中", with the file name alone when the path does not fit.
  void ShowFileStatus(const std::string& path);
  void ShowRunProgress(const QString& text);
  // Says how many names of an add or a drop CP932 could not hold.
  void ReportNamesNotAdded(int count);
  void AcceptCandidate(const std::string& path);
  void AppendEntry(const std::string& path);
  TSettings CollectSettings() const;
  void ApplySettings(const TSettings& settings);
  // Runs one search with input held off the windows; the run calls back
  // into the window through the hooks.
  void RunSearch(const std::function<void(TSearchRun&)>& search, const std::string& idleText);

  TForm2& form2_;
  TDialogs& dialogs_;
  std::function<std::string()> exeFileName_;
  std::string settingsPath_;
  std::array<TFolderText, TSettings::kFolderCount> folderTexts_;
  bool shown_ = false;
  bool closed_ = false;
  bool running_ = false;
  TRunGuard* guard_ = nullptr;  // the running search's, while one runs
};
