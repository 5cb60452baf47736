// The main window driven as a user drives it, under the offscreen platform:
// start and close with and without a settings file, the file list's accept
// rule through the add dialog and a drop, the deletes, both runs over
// fixture drawings, ESC and input during a run, the settings round trip.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <sstream>

#include "app/search_run.h"
#include "fixtures/drawing_writer.h"
#include "fixtures/scripted_esc.h"
#include "platform/key_state.h"
#include "gui/text_qt.h"
#include "window_fixture.h"
#include "window_tests.h"

namespace {

// Splits at CR LF. A final CR LF adds no empty line at the end, empty lines in between are kept,
// and a last line without CR LF is kept too: "a", CR LF, CR LF, "b" gives "a", "" and "b".
std::vector<std::string> LinesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

QString Status(const TForm1& form) { return form.StatusBar1->currentMessage(); }

// Turns the CP932 bytes the program keeps into the text a widget shows, so that expected bytes can
// be compared with labels and list items.
QString Shown(const std::string& cp932) { return platform::ToDisplay(cp932); }

using fixtures::ScriptedEsc;

// The order is that of the grid's columns: file name, full path, block name. Tests that need just
// the block read index 2.
std::vector<std::string> Row(const std::string& name, const std::string& path, const std::string& block) {
  return {name, path, block};
}

}  // namespace

// Without a settings file the windows get built-in places and widths, and the remembered folders
// start at the program's own. Closing then writes a full file, which is checked line by line.
void MainWindowTest::firstStartWithoutSettingsFile() {
  QTemporaryDir dir;
  const std::string folder = Cp932(dir.path()) + "/";
  {
    TWindows w(dir.path());
    w.Start();
    TForm1& f = *w.Form1;
    QCOMPARE(f.windowTitle(), QStringLiteral("Tessaro Ver.1.0"));
    QCOMPARE(f.pos(), QPoint(192, 103));
    QCOMPARE(f.size(), QSize(530, 461));
    QCOMPARE(w.Form2->Bounds(), QRect(222, 129, 505, 293));
    QCOMPARE(w.Form2->windowTitle(), QStringLiteral("検索結果"));
    QVERIFY(!w.Form2->isVisible());
    QCOMPARE(w.Form2->ColumnWidth(0), 99);
    QCOMPARE(w.Form2->ColumnWidth(1), 206);
    QCOMPARE(w.Form2->ColumnWidth(2), 120);
    QCOMPARE(f.PageControl1->currentIndex(), 0);
    QCOMPARE(f.PageControl1->tabPosition(), QTabWidget::South);
    QCOMPARE(Status(f), Shown(FileListIdleStatus()));
    QCOMPARE(f.ListBox1->count(), 0);
    for (QCheckBox* box : f.CheckBoxes) QVERIFY(!box->isChecked());
    // FolderText counts its rows from 1, unlike CheckBoxes and Edits, which count from 0.
    for (int n = 1; n <= 20; ++n) QVERIFY(f.FolderText(n).empty());
    QCOMPARE(f.ProgramFolder, folder);
    QCOMPARE(f.LastOpenFolder, folder);
    QCOMPARE(w.Form2->LastSaveFileName, folder);
    QVERIFY(f.Readers != nullptr);
    QVERIFY(f.acceptDrops());
    // The grid has two rows even without results: row 0 with the headings and an empty one. Cell
    // takes the column first, then the row.
    QCOMPARE(w.Form2->Grid.RowCount(), 2);
    QCOMPARE(w.Form2->Grid.Cell(0, 0), Sjis("ファイル名"));
    QCOMPARE(w.Form2->Grid.Cell(1, 0), Sjis("フルパスファイル名"));
    QCOMPARE(w.Form2->Grid.Cell(2, 0), Sjis("定義ブロック名"));
    // "終了(&X)" ends it through the same close as the close box.
    f.Button4->click();
    QVERIFY(!f.isVisible());
    // Closing gives up the readers as well as hiding the window, so Readers tells whether the
    // close was carried out.
    QVERIFY(f.Readers == nullptr);
  }
  const std::vector<std::string> lines = LinesOf(ReadFile(dir.filePath(QStringLiteral("tessaro.dat"))));
  // The 74 lines are 11 numbers for places and widths, the two remembered paths, 40 check boxes,
  // 20 folders and the count of list entries, which come after it when there are some.
  QCOMPARE(lines.size(), std::size_t{74});
  QCOMPARE(lines[0], std::string("192"));
  QCOMPARE(lines[11], folder);
  QCOMPARE(lines[12], folder);
  for (int k = 14; k <= 53; ++k) QCOMPARE(lines[static_cast<std::size_t>(k - 1)], std::string("0"));
  for (int n = 54; n <= 73; ++n) QVERIFY(lines[static_cast<std::size_t>(n - 1)].empty());
  QCOMPARE(lines[73], std::string("0"));
}

void MainWindowTest::tabSwitchShowsEachTabsStatusText() {
  QTemporaryDir dir;
  TWindows w(dir.path());
  w.Start();
  TForm1& f = *w.Form1;
  // The row is filled before the tabs are switched, to show that going there and back leaves it as
  // it was.
  f.SetFolderText(3, "/x/");
  f.PageControl1->setCurrentIndex(1);
  QCOMPARE(Status(f), Shown(FolderIdleStatus()));
  f.PageControl1->setCurrentIndex(0);
  QCOMPARE(Status(f), Shown(FileListIdleStatus()));
  QCOMPARE(f.FolderText(3), std::string("/x/"));
  // "終了(&X)" of the second tab closes like the first one's.
  f.Button27->click();
  QVERIFY(!f.isVisible());
  QVERIFY(QFile::exists(dir.filePath(QStringLiteral("tessaro.dat"))));
}

void MainWindowTest::addDialogAppliesTheAcceptRule() {
  QTemporaryDir dir;
  const QString d = dir.path() + QStringLiteral("/draw/");
  for (const char* name : {"a.jww", "b.JwS", "c.jwk", "d.jww.bak", "noext"}) WriteFile(d + name, fixtures::JwsWithDefinitions({}));
  QDir().mkpath(d + QStringLiteral("folder.jww"));
  // A name CP932 cannot hold (¥ is not the backslash in CP932's own bytes).
  WriteFile(d + QStringLiteral("yen¥.jww"), fixtures::JwsWithDefinitions({}));
  TWindows w(dir.path());
  w.Start();
  TForm1& f = *w.Form1;
  w.Dialogs.FileAnswers.push_back({d + "a.jww", d + "c.jwk", d + "b.JwS", d + "A.JWW", d + "d.jww.bak", d + "noext",
                                   d + "gone.jww", d + "folder.jww", d + QStringLiteral("yen¥.jww"), d + "a.jww"});
  f.Button1->click();
  QCOMPARE(f.FileListEntries(), (std::vector<std::string>{Cp932(d + "a.jww"), Cp932(d + "b.JwS")}));
  const TFileDialogRequest& asked = w.Dialogs.FileRequests.at(0);
  QCOMPARE(asked.Kind, TFileDialogRequest::TKind::OpenFiles);
  QCOMPARE(asked.Filters, (QStringList{QStringLiteral("JWW Files(*.jww)"), QStringLiteral("JWS Files(*.jws)"),
                                       QStringLiteral("JW Files(*.jw*)")}));
  // On a first start the dialog opens in the program's folder, the starting value of
  // LastOpenFolder.
  QCOMPARE(asked.Folder, dir.path() + "/");
}

void MainWindowTest::addDialogRemembersTheFolderOfTheFirstFile() {
  QTemporaryDir dir;
  const QString one = dir.path() + QStringLiteral("/one/");
  const QString two = dir.path() + QStringLiteral("/two/");
  WriteFile(one + "p.jww", fixtures::JwsWithDefinitions({}));
  WriteFile(two + "q.jws", fixtures::JwsWithDefinitions({}));
  TWindows w(dir.path());
  w.Start();
  TForm1& f = *w.Form1;
  // One answer is used up per dialog, and an empty one means cancelled. The first answer mixes two
  // folders, with the file from "two" in front, so that "two" is the folder to remember.
  w.Dialogs.FileAnswers = {{two + "q.jws", one + "p.jww"}, {}, {}};
  f.Button1->click();
  QCOMPARE(f.LastOpenFolder, Cp932(two));
  f.Button1->click();  // cancelled: nothing changes
  QCOMPARE(f.LastOpenFolder, Cp932(two));
  f.Button1->click();
  QCOMPARE(w.Dialogs.FileRequests.at(1).Folder, two);
  // The third request shows that the cancelled second dialog did not reset the folder.
  QCOMPARE(w.Dialogs.FileRequests.at(2).Folder, two);
  QCOMPARE(f.ListBox1->count(), 2);
}

void MainWindowTest::dropAppliesTheAcceptRule() {
  QTemporaryDir dir;
  const QString d = dir.path() + QStringLiteral("/drop/");
  WriteFile(d + "x.jww", fixtures::JwsWithDefinitions({}));
  WriteFile(d + "y.jws", fixtures::JwsWithDefinitions({}));
  WriteFile(d + "z.txt", "");
  QDir().mkpath(d + "dir.jww");
  TWindows w(dir.path());
  w.Start();
  TForm1& f = *w.Form1;
  const std::string before = f.LastOpenFolder;

  // A real drop event carrying the URLs, as the desktop sends it.
  auto drop = [&](const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&f, &enter);
    // Drag events start out ignored, so this proves that the window took the drag. A failure here
    // leaves the lambda alone, and the test goes on.
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&f, &dropped);
  };
  drop({d + "y.jws", d + "z.txt", d + "x.jww", d + "y.jws", d + "dir.jww"});
  // A second drop is compared with the entries already listed; a name that differs from x.jww in
  // case alone adds nothing.
  drop({d + "X.JWW"});
  QCOMPARE(f.FileListEntries(), (std::vector<std::string>{Cp932(d + "y.jws"), Cp932(d + "x.jww")}));
  QCOMPARE(f.LastOpenFolder, before);
}

void MainWindowTest::deleteRemovesOnlySelectedEntries() {
  QTemporaryDir dir;
  const QString d = dir.path() + "/";
  for (const char* name : {"1.jww", "2.jww", "3.jww", "4.jww"}) WriteFile(d + name, fixtures::JwsWithDefinitions({}));
  TWindows w(dir.path());
  w.Start();
  TForm1& f = *w.Form1;
  w.Dialogs.FileAnswers.push_back({d + "1.jww", d + "2.jww", d + "3.jww", d + "4.jww"});
  f.Button1->click();
  // Current and selected are separate states in a list widget, so both are cleared.
  f.ListBox1->setCurrentRow(-1);
  f.ListBox1->clearSelection();
  f.Button2->click();  // no current entry: unchanged
  QCOMPARE(f.ListBox1->count(), 4);
  // Rows 0 and 2 are selected. Deleting by rising index without allowing for the shift would
  // remove 1.jww and then 4.jww, because after the first removal row 2 holds 4.jww; the right
  // result keeps 2 and 4.
  f.ListBox1->setCurrentRow(0);
  f.ListBox1->item(2)->setSelected(true);
  f.Button2->click();
  QCOMPARE(f.FileListEntries(), (std::vector<std::string>{Cp932(d + "2.jww"), Cp932(d + "4.jww")}));
}

void MainWindowTest::deleteAllAsksEvenOnAnEmptyList() {
  QTemporaryDir dir;
  const QString d = dir.path() + "/";
  WriteFile(d + "1.jww", fixtures::JwsWithDefinitions({}));
  TWindows w(dir.path());
  w.Start();
  TForm1& f = *w.Form1;
  w.Dialogs.FileAnswers.push_back({d + "1.jww"});
  f.Button1->click();
  // The answers are used in order: refused, so the entry stays; accepted, so the list is emptied;
  // accepted again on the empty list, which still has to ask.
  w.Dialogs.ConfirmAnswers = {false, true, true};
  f.Button5->click();
  QCOMPARE(f.ListBox1->count(), 1);
  f.Button5->click();
  QCOMPARE(f.ListBox1->count(), 0);
  f.Button5->click();
  QCOMPARE(f.ListBox1->count(), 0);
  QCOMPARE(w.Dialogs.Confirmations.size(), 3);
  QCOMPARE(w.Dialogs.Confirmations.front(), QStringLiteral("ファイル一覧を全て削除します。よろしいですか？"));
}

// Runs over two whole drawings, one cut short and one that is gone. The whole ones give three
// rows, and the other two are counted separately in the status text of the results window.
void MainWindowTest::fileListRunListsEveryDefinition() {
  QTemporaryDir dir;
  const QString d = dir.path() + "/";
  // The part of a block name from "@@" on is not shown: the second definition is listed as "部品".
  WriteFile(d + "a.jws", fixtures::JwsWithDefinitions({"A1", Sjis("部品@@SFIGORGFLAG9")}));
  WriteFile(d + "b.jws", fixtures::JwsWithDefinitions({"B1"}));
  WriteFile(d + "c.jws", fixtures::JwsWithDefinitions({"C1"}).substr(0, 40));  // cut short: read as far as it goes
  WriteFile(d + "gone.jws", fixtures::JwsWithDefinitions({"G1"}));
  TWindows w(dir.path());
  w.Start();
  TForm1& f = *w.Form1;
  w.Dialogs.FileAnswers.push_back({d + "a.jws", d + "b.jws", d + "c.jws", d + "gone.jws"});
  f.Button1->click();
  // The file must exist while it is added, since the accept rule refuses missing files, and be
  // gone before the run starts.
  QVERIFY(QFile::remove(d + "gone.jws"));  // listed, then gone before the run: it cannot be read
  // A selection made beforehand, to see below that the run leaves none behind.
  f.ListBox1->item(1)->setSelected(true);
  TShownResults shown;
  CloseResultsWhenShown(*w.Form2, shown);
  QTest::keyClick(f.Button3, Qt::Key_Space);  // the keyboard's click on the focused "検索(&S)"
  QVERIFY(shown.Shown);
  const std::string a = Cp932(d + "a.jws"), b = Cp932(d + "b.jws");
  QCOMPARE(shown.Rows, (std::vector<std::vector<std::string>>{Row("a.jws", a, "A1"), Row("a.jws", a, Sjis("部品")),
                                                               Row("b.jws", b, "B1")}));
  QVERIFY(shown.Status.startsWith(QStringLiteral("3件")));
  QVERIFY(shown.Status.contains(QStringLiteral("最後まで読めなかった図面1件")));
  QVERIFY(shown.Status.contains(QStringLiteral("読めなかった図面・フォルダ1件")));
  // Once the results window is closed, the main window is as before the run: idle text, no
  // selection, not running, and the search button enabled again.
  QCOMPARE(Status(f), Shown(FileListIdleStatus()));
  QVERIFY(f.ListBox1->selectedItems().isEmpty());
  QVERIFY(!f.Running());
  QVERIFY(f.Button3->isEnabled());
}

// A run stopped by ESC warns once and still shows what it found so far: the row from a.jws, and
// nothing from b.jws.
void MainWindowTest::fileListRunStopsOnEsc() {
  QTemporaryDir dir;
  const QString d = dir.path() + "/";
  WriteFile(d + "a.jws", fixtures::JwsWithDefinitions({"A1"}));
  WriteFile(d + "b.jws", fixtures::JwsWithDefinitions({"B1"}));
  TWindows w(dir.path());
  w.Start();
  TForm1& f = *w.Form1;
  w.Dialogs.FileAnswers.push_back({d + "a.jws", d + "b.jws"});
  f.Button1->click();
  // The object has to stay alive until the click below has returned, because the run looks at the
  // key while it works.
  ScriptedEsc esc({2});  // held while the run moves from the first file to the second
  TShownResults shown;
  CloseResultsWhenShown(*w.Form2, shown);
  f.Button3->click();
  QCOMPARE(w.Dialogs.Warnings, QStringList{QStringLiteral("[ESC]キーを押しましたので検索を中断します")});
  QCOMPARE(shown.Rows.size(), std::size_t{1});
  QCOMPARE(shown.Rows[0][2], std::string("A1"));
}

// Interferes with a run in several ways from inside its own event processing. The results must
// still hold all six names in order, and the close request must have no effect.
void MainWindowTest::inputDuringARunDoesNotDisturbIt() {
  QTemporaryDir dir;
  const QString d = dir.path() + "/";
  const int files = 6;
  TWindows w(dir.path());
  w.Start();
  TForm1& f = *w.Form1;
  QStringList answer;
  for (int i = 0; i < files; ++i) {
    const QString path = d + QStringLiteral("f%1.jws").arg(i);
    WriteFile(path, fixtures::JwsWithDefinitions({"N" + std::to_string(i)}));
    answer << path;
  }
  w.Dialogs.FileAnswers.push_back(answer);
  f.Button1->click();
  w.Dialogs.ConfirmAnswers = {true};

  // While the run pumps its messages: the user clicks "全削除(&E)" and
  // "検索(&S)", presses Alt+E, asks the window to close, and drops a file.
  bool interfered = false;
  // The timer is started before the run, so it fires when the run first processes events.
  // interfered records that this did happen during the run; otherwise the test would prove
  // nothing.
  QTimer::singleShot(0, &f, [&] {
    interfered = f.Running();
    QTest::mouseClick(f.Button5, Qt::LeftButton);
    QTest::mouseClick(f.Button3, Qt::LeftButton);
    QTest::keyClick(&f, Qt::Key_E, Qt::AltModifier);
    f.close();
    // These two calls go straight to the handlers and so get past any disabled button or refused
    // event. The second one finds the confirmation prepared above.
    f.FilesDropped({d + "f0.jws"});
    f.Button5Click();
  });
  TShownResults shown;
  CloseResultsWhenShown(*w.Form2, shown);
  f.Button3->click();
  QVERIFY(interfered);
  QVERIFY(shown.Shown);
  // files is a constant, so the braces may convert it to std::size_t without a narrowing error.
  QCOMPARE(shown.Rows.size(), std::size_t{files});
  for (int i = 0; i < files; ++i) QCOMPARE(shown.Rows[static_cast<std::size_t>(i)][2], "N" + std::to_string(i));
  // The handler called directly cleared the list box; the run read its own copy.
  QVERIFY(f.isVisible());
  // Readers is null after a carried-out close, so this shows that the close request during the run
  // was not carried out later either.
  QVERIFY(f.Readers != nullptr);
}

// A folder's own drawings come before those of its subfolders, so row 2 gives T, S and U. Row 5
// names the same folder and gives T again: rows are not compared with each other. The .jwk file,
// row 7 and row 9 give nothing.
void MainWindowTest::folderRunListsFoldersAndSubfolders() {
  QTemporaryDir dir;
  const QString top = dir.path() + "/top/";
  WriteFile(top + "t.jws", fixtures::JwsWithDefinitions({"T"}));
  WriteFile(top + "t.jwk", fixtures::JwsWithDefinitions({"K"}));
  WriteFile(top + "sub/s.jws", fixtures::JwsWithDefinitions({"S"}));
  WriteFile(top + "sub/deeper/u.jws", fixtures::JwsWithDefinitions({"U"}));
  TWindows w(dir.path());
  w.Start();
  TForm1& f = *w.Form1;
  f.PageControl1->setCurrentIndex(1);
  // Row 2 with subfolders, typed without the trailing separator; row 5
  // the same folder without subfolders; row 7 switched off; row 9 missing.
  f.Edits[1]->setFocus();
  QTest::keyClicks(f.Edits[1], dir.path() + "/top");
  f.CheckBoxes[2]->setChecked(true);
  f.CheckBoxes[3]->setChecked(true);
  f.SetFolderText(5, Cp932(top));
  f.CheckBoxes[8]->setChecked(true);
  // Row 7 has a text, but its switch, CheckBoxes[12], stays off.
  f.SetFolderText(7, Cp932(top));
  f.SetFolderText(9, Cp932(dir.path() + "/missing/"));
  f.CheckBoxes[16]->setChecked(true);
  TShownResults shown;
  CloseResultsWhenShown(*w.Form2, shown);
  // Alt+S is a shortcut, and shortcuts work in the active window, so the window is activated
  // before the key is sent.
  QApplication::setActiveWindow(&f);
  QVERIFY(QTest::qWaitForWindowActive(&f));
  QTest::keyClick(&f, Qt::Key_S, Qt::AltModifier);  // "検索(&S)" of the tab shown
  // A mnemonic clicks its button with a short animation, after the key.
  QTRY_VERIFY(shown.Shown);
  std::vector<std::string> blocks;
  for (const auto& row : shown.Rows) blocks.push_back(row[2]);
  QCOMPARE(blocks, (std::vector<std::string>{"T", "S", "U", "T"}));
  QCOMPARE(shown.Rows[1][1], Cp932(top + "sub/s.jws"));
  QCOMPARE(Status(f), Shown(FolderIdleStatus()));
}

// Browsing replaces the row's text with the folder of the chosen path and leaves its switch,
// CheckBoxes[6] for row 4, as it was. The second answer is empty and stands for a cancelled
// dialog.
void MainWindowTest::browseSetsTheRowsFolder() {
  QTemporaryDir dir;
  const QString plans = dir.path() + "/plans/";
  QDir().mkpath(plans);
  TWindows w(dir.path());
  w.Start();
  TForm1& f = *w.Form1;
  f.SetFolderText(4, Cp932(dir.path() + "/data"));
  f.CheckBoxes[6]->setChecked(true);
  w.Dialogs.FileAnswers = {{plans + QStringLiteral("　")}, {}};
  f.BrowseButtons[3]->click();
  const TFileDialogRequest& asked = w.Dialogs.FileRequests.at(0);
  QCOMPARE(asked.Kind, TFileDialogRequest::TKind::OpenAnyName);
  QCOMPARE(asked.Folder, dir.path() + "/");  // the text up to its last separator
  // The dialog is given a full-width space as its file name, so a user can confirm a folder
  // without picking a file. The name is cut off again: the answer ends in it, but the row does
  // not.
  QCOMPARE(asked.FileName, QStringLiteral("　"));
  QCOMPARE(asked.Filters, QStringList{QStringLiteral("JW Files(*.jw*)")});
  QCOMPARE(f.FolderText(4), Cp932(plans));
  QCOMPARE(f.Edits[3]->text(), plans);
  QVERIFY(f.CheckBoxes[6]->isChecked());
  f.BrowseButtons[3]->click();  // cancelled: unchanged
  QCOMPARE(w.Dialogs.FileRequests.at(1).Folder, plans);
  QCOMPARE(f.FolderText(4), Cp932(plans));
}

// Writes a settings file by hand, starts and closes the program with it, and compares the result
// line by line. Paths have to stay CP932 bytes all the way, since a trip through QString would
// alter some of them.
void MainWindowTest::settingsSurviveARestartByteForByte() {
  QTemporaryDir dir;
  // Bytes a QString round trip would change: 0xED40 comes back as 0xFA5C,
  // 0x8790 as 0x81E0, 0xFA54 as 0x81CA.
  const std::string odd = "\xED\x40\x87\x90\xFA\x54";
  // In CP932 the second byte of "表" is 0x5C, the same as a backslash, so code that looked for
  // separators byte by byte would cut the path in the middle of this character.
  const std::string japanese = Sjis("/図面/表示") + odd + "/";
  const std::string entry = japanese + Sjis("平面図.jww");
  std::ostringstream file;
  // Two windows with left, top, width and height each, then three column widths, of which 5 is too
  // small and "abc" is no number.
  const char* head[] = {"-4", "-4", "600", "500", "10", "20", "640", "480", "5", "150", "abc"};
  for (const char* v : head) file << v << "\r\n";
  file << japanese << "\r\n" << japanese + "list.csv" << "\r\n";
  for (int k = 1; k <= 40; ++k) file << (k % 3 == 0 ? "1" : "0") << "\r\n";
  for (int n = 1; n <= 20; ++n) file << (n == 2 ? japanese : std::string()) << "\r\n";
  // The count says 3, but the second entry is an empty line.
  file << "3\r\n" << entry << "\r\n\r\n" << "/gone/plan.jwk\r\n";
  const std::string written = file.str();
  WriteFile(dir.filePath("tessaro.dat"), written);
  {
    TWindows w(dir.path());
    w.Start();
    TForm1& f = *w.Form1;
    QCOMPARE(f.pos(), QPoint(-4, -4));
    QCOMPARE(f.size(), QSize(600, 500));
    QCOMPARE(w.Form2->Bounds(), QRect(10, 20, 640, 480));
    // A width below 32 is raised to 32, and text that is no number ends up there too; 150 is taken
    // as it is.
    QCOMPARE(w.Form2->ColumnWidth(0), 32);
    QCOMPARE(w.Form2->ColumnWidth(1), 150);
    QCOMPARE(w.Form2->ColumnWidth(2), 32);
    QCOMPARE(f.LastOpenFolder, japanese);
    QCOMPARE(w.Form2->LastSaveFileName, japanese + "list.csv");
    for (int k = 1; k <= 40; ++k) QCOMPARE(f.CheckBoxes[static_cast<std::size_t>(k - 1)]->isChecked(), k % 3 == 0);
    QCOMPARE(f.FolderText(2), japanese);
    // Restored entries are taken as stored: no extension or existence test.
    QCOMPARE(f.FileListEntries(), (std::vector<std::string>{entry, "/gone/plan.jwk"}));
    QCOMPARE(f.ListBox1->item(0)->text(), Shown(entry));
  }
  // Written back at close: the same values, the entries as stored (the
  // empty line among the three was skipped), the column widths as shown.
  const std::vector<std::string> lines = LinesOf(ReadFile(dir.filePath("tessaro.dat")));
  // The 74 fixed lines and the two entries that are left. The count at index 73 is now 2, matching
  // the entries that follow it.
  QCOMPARE(lines.size(), std::size_t{76});
  QCOMPARE(lines[0], std::string("-4"));
  QCOMPARE(lines[10], std::string("32"));
  QCOMPARE(lines[11], japanese);
  QCOMPARE(lines[12], japanese + "list.csv");
  // The 20 folders start at index 53, so row 2 is at index 54.
  QCOMPARE(lines[54], japanese);
  QCOMPARE(lines[73], std::string("2"));
  QCOMPARE(lines[74], entry);
  QCOMPARE(lines[75], std::string("/gone/plan.jwk"));
  {
    TWindows again(dir.path());
    again.Start();
    QCOMPARE(again.Form1->FileListEntries(), (std::vector<std::string>{entry, "/gone/plan.jwk"}));
    QCOMPARE(again.Form1->FolderText(2), japanese);
  }
  // A second start and close changes nothing more: what was corrected the first time is stable.
  QCOMPARE(LinesOf(ReadFile(dir.filePath("tessaro.dat"))), lines);
}

// An empty file is not treated like a missing one. Missing lines read as 0 or as empty text, so
// the windows go to 0, 0 at their minimum sizes, the columns to 32, and the remembered folders
// stay empty instead of taking the program's folder.
void MainWindowTest::emptySettingsFileGivesSmallestWindows() {
  QTemporaryDir dir;
  WriteFile(dir.filePath("tessaro.dat"), "");
  TWindows w(dir.path());
  w.Start();
  TForm1& f = *w.Form1;
  QCOMPARE(f.pos(), QPoint(0, 0));
  QCOMPARE(f.size(), f.minimumSize());
  QCOMPARE(w.Form2->Bounds().topLeft(), QPoint(0, 0));
  QCOMPARE(w.Form2->size(), w.Form2->minimumSize());
  for (int c = 0; c < 3; ++c) QCOMPARE(w.Form2->ColumnWidth(c), 32);
  QVERIFY(f.LastOpenFolder.empty());
  QVERIFY(w.Form2->LastSaveFileName.empty());
  QCOMPARE(f.ListBox1->count(), 0);
}
