// The main window as users met it: text pasted or dropped into a folder row,
// files dropped on a folder row, "参照" with a folder that does not exist,
// the keyboard on the second tab, the file list during a long run, a held
// ESC key.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "fixtures/drawing_writer.h"
#include "fixtures/scripted_esc.h"
#include "window_fixture.h"
#include "window_tests.h"

namespace {

// Sends a drag and its drop to a widget, as the desktop does; true when the
// widget took the drag.
bool DropOn(QWidget* target, QMimeData& data) {
  // The point is in the target's own coordinates. Drag events start out ignored, so isAccepted()
  // after the enter event tells whether the drag was taken; a refused drag gets neither a move nor
  // a drop.
  const QPoint at(5, 5);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &move);
  QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &dropped);
  return true;
}

// What a file manager offers for dragged paths: the URLs, and the same as text.
void OfferPaths(QMimeData& data, const QStringList& paths) {
  QList<QUrl> urls;
  QString text;
  for (const QString& p : paths) {
    urls << QUrl::fromLocalFile(p);
    text += QUrl::fromLocalFile(p).toString() + QStringLiteral("\r\n");
  }
  data.setUrls(urls);
  data.setText(text);
}

// The tests that check focus need an active window, because focusWidget() is null without one. A
// QVERIFY that fails in here marks the test as failed but returns from this helper alone; the
// caller goes on.
void Activate(QWidget& w) {
  QApplication::setActiveWindow(&w);
  QVERIFY(QTest::qWaitForWindowActive(&w));
}

}  // namespace

// "/図面" is a marker that the test extends with its own folder. In the second row the break sits
// before the space: taking CR and LF out with nothing in their place gives "/図面 フォルダ", while a
// space in their place would give two spaces and name another folder.
void MainWindowTest::folderTextNeverHoldsALineBreak_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<QString>("given");
  QTest::newRow("pasted, line feed") << "paste" << QStringLiteral("/図面 フォルダ\n");
  QTest::newRow("pasted, CR LF inside") << "paste" << QStringLiteral("/図面\r\n フォルダ");
  QTest::newRow("dropped text") << "drop" << QStringLiteral("/図面 フォルダ\r\n");
}

// Puts the text into row 3, then follows it through the edit, the stored folder text, the settings
// file and a second start. Rows count from 1 and Edits from 0, so row 3 is Edits[2].
void MainWindowTest::folderTextNeverHoldsALineBreak() {
  QFETCH(QString, how);
  QFETCH(QString, given);
  QTemporaryDir dir;
  const QString folder = dir.path() + QStringLiteral("/図面 フォルダ");
  QDir().mkpath(folder);
  given.replace(QStringLiteral("/図面"), dir.path() + QStringLiteral("/図面"));
  {
    // The windows live in this block so that they are gone, and the settings written, before the
    // file is read below.
    TWindows w(dir.path());
    w.Start();
    TForm1& f = *w.Form1;
    f.PageControl1->setCurrentIndex(1);
    QLineEdit* edit = f.Edits[2];
    if (how == "paste") {
      QApplication::clipboard()->setText(given);
      edit->setFocus();
      QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else {
      QMimeData data;
      data.setText(given);
      // The result needs no check here: a refused drop would leave the row empty and fail the
      // comparison with the folder below.
      DropOn(edit, data);
    }
    QVERIFY(!edit->text().contains(QLatin1Char('\n')));
    QVERIFY(!edit->text().contains(QLatin1Char('\r')));
    QCOMPARE(f.FolderText(3), Cp932(folder));
  }
  // The row is still there at the next start: the settings file keeps its 74 lines.
  const std::string settings = ReadFile(dir.filePath(QStringLiteral("tessaro.dat")));
  // A line break kept in the folder text would add a line, giving 75, and shift what follows it.
  // The long literal matches the type std::count returns, since QCOMPARE wants equal types.
  QCOMPARE(std::count(settings.begin(), settings.end(), '\n'), 74L);
  TWindows again(dir.path());
  again.Start();
  QCOMPARE(again.Form1->FolderText(3), Cp932(folder));
}

// Two files dropped on the edit of row 1 land in the file list and leave the row empty; a single
// folder dropped on row 2 becomes that row's text and leaves the list alone.
void MainWindowTest::dropOnAFolderRowGoesToTheFileListUnlessAFolder() {
  QTemporaryDir dir;
  const QString d = dir.path() + QStringLiteral("/drop/");
  WriteFile(d + "x.jww", fixtures::JwsWithDefinitions({}));
  WriteFile(d + "y.jws", fixtures::JwsWithDefinitions({}));
  TWindows w(dir.path());
  w.Start();
  TForm1& f = *w.Form1;
  f.PageControl1->setCurrentIndex(1);
  QMimeData files;
  OfferPaths(files, {d + "x.jww", d + "y.jws"});
  QVERIFY(DropOn(f.Edits[0], files));
  // The extra parentheses keep the comma between the braces from splitting the macro's arguments.
  QCOMPARE(f.FileListEntries(), (std::vector<std::string>{Cp932(d + "x.jww"), Cp932(d + "y.jws")}));
  QVERIFY(f.Edits[0]->text().isEmpty());
  QVERIFY(f.FolderText(1).empty());
  // One folder dropped on a row's edit fills that row.
  QMimeData folder;
  OfferPaths(folder, {dir.path() + QStringLiteral("/drop")});
  QVERIFY(DropOn(f.Edits[1], folder));
  // The folder was offered without a trailing separator, but d ends in one: the row adds it.
  QCOMPARE(f.FolderText(2), Cp932(d));
  QCOMPARE(f.Edits[1]->text(), d);
  QCOMPARE(f.ListBox1->count(), 2);
}

void MainWindowTest::browseTakesOnlyAnExistingFolder_data() {
  QTest::addColumn<QString>("chosen");  // under the test's folder
  QTest::addColumn<QString>("row");     // the row's text after it; "-" unchanged
  QTest::newRow("existing folder") << "/plans/　"
                                   << "/plans/";
  QTest::newRow("missing folder") << "/no-such-dir/sub/x.jww"
                                  << "-";
}

void MainWindowTest::browseTakesOnlyAnExistingFolder() {
  QFETCH(QString, chosen);
  QFETCH(QString, row);
  QTemporaryDir dir;
  QDir().mkpath(dir.path() + "/plans");
  TWindows w(dir.path());
  w.Start();
  TForm1& f = *w.Form1;
  // This folder is not created either: SetFolderText stores what it is given, and the test for
  // existence belongs to the browse button.
  f.SetFolderText(1, Cp932(dir.path() + "/old/"));
  w.Dialogs.FileAnswers = {{dir.path() + chosen}};
  f.BrowseButtons[0]->click();
  QCOMPARE(f.FolderText(1), Cp932(dir.path() + (row == "-" ? QStringLiteral("/old/") : row)));
}

void MainWindowTest::firstTabKeyOnTheFolderTabReachesTheSearchButton() {
  QTemporaryDir dir;
  TWindows w(dir.path());
  w.Start();
  TForm1& f = *w.Form1;
  Activate(f);
  QTest::keyClick(&f, Qt::Key_2, Qt::AltModifier);
  QCOMPARE(f.PageControl1->currentIndex(), 1);
  // The focus widget may be null after the tab switch, hence the fallback to the window below. If
  // the scroll box held the focus, the first Tab key would start from there and not lead straight
  // to the search button.
  QWidget* before = QApplication::focusWidget();
  QVERIFY(before != f.ScrollBox1);
  QTest::keyClick(before ? before : &f, Qt::Key_Tab);
  // The cast gives both sides the type QWidget*, which QCOMPARE needs.
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.Button26));
}

// Samples the list while a run over 120 drawings goes on, and counts the samples in which the
// selected entry lies outside the visible part of the list.
void MainWindowTest::fileListShowsTheEntryBeingRead() {
  QTemporaryDir dir;
  const QString d = dir.path() + "/";
  TWindows w(dir.path());
  w.Start();
  TForm1& f = *w.Form1;
  const QString one = d + "one.jws";
  WriteFile(one, fixtures::JwsWithDefinitions({"B"}));
  // The same drawing under many names, far more than the list shows at once.
  QStringList answer;
  for (int i = 0; i < 120; ++i) {
    // The number is padded to three digits, so 7 gives "f007.jws".
    const QString path = d + QStringLiteral("f%1.jws").arg(i, 3, 10, QLatin1Char('0'));
    QFile::copy(one, path);
    answer << path;
  }
  w.Dialogs.FileAnswers.push_back(answer);
  f.Button1->click();
  QCOMPARE(f.ListBox1->count(), 120);
  int checked = 0;
  int hidden = 0;
  QTimer watch;
  // A timer with interval 0 fires whenever events are processed, so it gets its turn inside the
  // run, while click() has not yet returned.
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, &f, [&] {
    const QList<QListWidgetItem*> selected = f.ListBox1->selectedItems();
    if (selected.size() != 1) return;
    ++checked;
    if (!f.ListBox1->viewport()->rect().intersects(f.ListBox1->visualItemRect(selected.front()))) ++hidden;
  });
  watch.start();
  TShownResults shown;
  // This has to be set up before the click, because the results window appears and closes within
  // click().
  CloseResultsWhenShown(*w.Form2, shown);
  f.Button3->click();
  watch.stop();
  QVERIFY(shown.Shown);
  // Without this lower limit, a run that selected nothing or processed no events would pass with
  // hidden at 0.
  QVERIFY(checked > 100);
  QCOMPARE(hidden, 0);
}

// The ESC press that ended the run must not also close the results window, even while the key
// stays down and repeats. After a real release, the next press does close it.
void MainWindowTest::heldEscStopsTheRunOnlyOnce() {
  QTemporaryDir dir;
  const QString d = dir.path() + "/";
  WriteFile(d + "a.jws", fixtures::JwsWithDefinitions({"A1"}));
  WriteFile(d + "b.jws", fixtures::JwsWithDefinitions({"B1"}));
  TWindows w(dir.path());
  w.Start();
  TForm1& f = *w.Form1;
  w.Dialogs.FileAnswers.push_back({d + "a.jws", d + "b.jws"});
  f.Button1->click();
  fixtures::ScriptedEsc esc({2});
  bool stayedOpen = false;
  bool closedByNextPress = false;
  TShownResults shown;
  // The lambda runs while the results window is open, inside the click on Button3. It records what
  // it sees in two flags, which are checked once click() has returned.
  CloseResultsWhenShown(*w.Form2, shown, [&] {
    TForm2& r = *w.Form2;
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &r;
    auto send = [&](QEvent::Type type, bool repeat) {
      QKeyEvent key(type, Qt::Key_Escape, Qt::NoModifier, QString(), repeat);
      QApplication::sendEvent(focus, &key);
    };
    // The press that stopped the run arrives late, then the key repeats.
    send(QEvent::KeyPress, false);
    // Auto-repeat is imitated as pairs of release and press, both marked as repeats. A release
    // with that mark does not count as letting go of the key.
    for (int i = 0; i < 5; ++i) {
      send(QEvent::KeyRelease, true);
      send(QEvent::KeyPress, true);
    }
    stayedOpen = r.isVisible();
    send(QEvent::KeyRelease, false);
    send(QEvent::KeyPress, false);  // a new press closes the window
    closedByNextPress = !r.isVisible();
    // focus and r are still used after the window has closed, so closing has to hide the window
    // and not delete it.
    send(QEvent::KeyRelease, false);
  });
  f.Button3->click();
  // One warning, although the key was held: the run was stopped a single time.
  QCOMPARE(w.Dialogs.Warnings.size(), 1);
  QVERIFY(shown.Shown);
  QVERIFY(stayedOpen);
  QVERIFY(closedByNextPress);
}

// The count label has to follow each way the list changes here: 0, then 3 after the add dialog, 2
// after the Delete key and 0 after the confirmed delete of all.
void MainWindowTest::deleteKeyRemovesTheSelectedEntriesAndTheCountFollows() {
  QTemporaryDir dir;
  const QString d = dir.path() + "/";
  for (const char* name : {"1.jww", "2.jww", "3.jww"}) WriteFile(d + name, fixtures::JwsWithDefinitions({}));
  TWindows w(dir.path());
  w.Start();
  TForm1& f = *w.Form1;
  QCOMPARE(f.FileCountLabel->text(), QStringLiteral("0件"));
  w.Dialogs.FileAnswers.push_back({d + "1.jww", d + "2.jww", d + "3.jww"});
  f.Button1->click();
  QCOMPARE(f.FileCountLabel->text(), QStringLiteral("3件"));
  Activate(f);
  f.ListBox1->setFocus();
  // Making a row current also selects it, so the Delete key removes "2.jww" and leaves its
  // neighbours.
  f.ListBox1->setCurrentRow(1);
  QTest::keyClick(f.ListBox1, Qt::Key_Delete);
  QCOMPARE(f.FileListEntries(), (std::vector<std::string>{Cp932(d + "1.jww"), Cp932(d + "3.jww")}));
  QCOMPARE(f.FileCountLabel->text(), QStringLiteral("2件"));
  w.Dialogs.ConfirmAnswers = {true};
  f.Button5->click();
  QCOMPARE(f.FileCountLabel->text(), QStringLiteral("0件"));
}

// Collects the progress texts of a file list run and then of a folder run, and checks that the
// label is hidden before, between and after them.
void MainWindowTest::runShowsItsProgressBesideTheStatusText() {
  QTemporaryDir dir;
  const QString top = dir.path() + "/top/";
  WriteFile(top + "a.jws", fixtures::JwsWithDefinitions({"A"}));
  WriteFile(top + "b.jws", fixtures::JwsWithDefinitions({"B"}));
  WriteFile(top + "note.jwk", "");
  // Below top this makes five folders with one more in each, so the walk has folders to count
  // although just one of them, sub3, gets a drawing.
  for (int i = 0; i < 5; ++i) QDir().mkpath(top + QStringLiteral("sub%1/deeper").arg(i));
  WriteFile(top + "sub3/c.jws", fixtures::JwsWithDefinitions({"C"}));
  TWindows w(dir.path());
  w.Start();
  TForm1& f = *w.Form1;
  QVERIFY(!f.RunProgress->isVisible());
  // "note.jwk" is refused when the files are added, so the total below is 2 and not 3.
  w.Dialogs.FileAnswers.push_back({top + "a.jws", top + "note.jwk", top + "b.jws"});
  f.Button1->click();
  QStringList seen;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, &f, [&] {
    // A text is noted when it differs from the last one, so the list holds the changes in order
    // and not one entry per timer tick.
    if (f.RunProgress->isVisible() && (seen.isEmpty() || seen.back() != f.RunProgress->text()))
      seen << f.RunProgress->text();
  });
  watch.start();
  TShownResults shown;
  CloseResultsWhenShown(*w.Form2, shown);
  f.Button3->click();
  QVERIFY(shown.Shown);
  QCOMPARE(seen.front(), QStringLiteral("0 / 2　ESCで中断"));
  QVERIFY(seen.contains(QStringLiteral("1 / 2　ESCで中断")));
  QVERIFY(!f.RunProgress->isVisible());
  // The folder run: the walk's folder count, then the drawings found so far.
  seen.clear();
  f.SetFolderText(1, Cp932(top));
  // Row n has its switch at CheckBoxes[2(n-1)] and its subfolder switch right after it; for row 1
  // these are 0 and 1.
  f.CheckBoxes[0]->setChecked(true);
  f.CheckBoxes[1]->setChecked(true);
  TShownResults folders;
  CloseResultsWhenShown(*w.Form2, folders);
  f.Button26->click();
  watch.stop();
  QVERIFY(folders.Shown);
  // The drawings are a, b and sub3/c with one definition each; "note.jwk" is not counted here
  // either.
  QCOMPARE(folders.Rows.size(), std::size_t{3});
  QVERIFY(std::any_of(seen.begin(), seen.end(),
                      [](const QString& t) { return t.startsWith(QStringLiteral("フォルダ ")); }));
  QVERIFY(seen.contains(QStringLiteral("3 / 3　ESCで中断")));
  QVERIFY(!f.RunProgress->isVisible());
}

// With depth 30 the folders add 260 characters, 10 names of 8 and 20 names of 9, counting the
// separators. That is too long for the status bar of the window.
void MainWindowTest::statusShowsTheFileNameWhenThePathDoesNotFit_data() {
  QTest::addColumn<int>("depth");  // folders between the test's folder and the drawing
  QTest::addColumn<bool>("whole");
  QTest::newRow("short path: as it is") << 0 << true;
  QTest::newRow("long path: the file name") << 30 << false;
}

void MainWindowTest::statusShowsTheFileNameWhenThePathDoesNotFit() {
  QFETCH(int, depth);
  QFETCH(bool, whole);
  QTemporaryDir dir;
  QString folder = dir.path() + "/";
  for (int i = 0; i < depth; ++i) folder += QStringLiteral("folder%1/").arg(i);
  const QString path = folder + "plan.jws";
  WriteFile(path, fixtures::JwsWithDefinitions({"A"}));
  TWindows w(dir.path());
  w.Start();
  TForm1& f = *w.Form1;
  w.Dialogs.FileAnswers.push_back({path});
  f.Button1->click();
  QString message, tip;
  // The text is caught during the run, because the idle text is back when click() returns. The
  // tool tip is read at the moment the message changes, so it must be set before the message is
  // shown.
  QObject::connect(f.StatusBar1, &QStatusBar::messageChanged, &f, [&](const QString& text) {
    if (text.startsWith(QStringLiteral("ファイル【"))) {
      message = text;
      tip = f.StatusBar1->toolTip();
    }
  });
  TShownResults shown;
  CloseResultsWhenShown(*w.Form2, shown);
  f.Button3->click();
  const QString full = QStringLiteral("ファイル【%1】検索中").arg(path);
  QCOMPARE(message, whole ? full : QStringLiteral("ファイル【plan.jws】検索中"));
  // The tool tip carries the full text when the bar shows the shortened one, and stays empty when
  // nothing was cut.
  QCOMPARE(tip, whole ? QString() : full);
}

void MainWindowTest::namesCp932CannotHoldAreReported_data() {
  QTest::addColumn<bool>("dropped");
  QTest::newRow("add dialog") << false;
  QTest::newRow("drop") << true;
}

// Both ways in, the dialog and a drop on the window, must leave out the names that CP932 has no
// bytes for, keep the rest and report how many were left out: here 2 of 3.
void MainWindowTest::namesCp932CannotHoldAreReported() {
  QFETCH(bool, dropped);
  QTemporaryDir dir;
  const QString d = dir.path() + "/";
  const QStringList paths{d + "ok.jww", d + QStringLiteral("yen¥.jww"), d + QStringLiteral("😀.jws")};
  for (const QString& p : paths) WriteFile(p, fixtures::JwsWithDefinitions({}));
  TWindows w(dir.path());
  w.Start();
  TForm1& f = *w.Form1;
  if (dropped) {
    QMimeData data;
    OfferPaths(data, paths);
    QVERIFY(DropOn(&f, data));
  } else {
    w.Dialogs.FileAnswers.push_back(paths);
    f.Button1->click();
  }
  QCOMPARE(f.FileListEntries(), std::vector<std::string>{Cp932(d + "ok.jww")});
  QCOMPARE(f.StatusBar1->currentMessage(), QStringLiteral("2 件は使えない文字を含むため追加しませんでした"));
}
