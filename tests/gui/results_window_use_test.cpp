// The results window as users met it: the save dialog's extension, the
// columns at the window's first showing, and what users of a results list
// expect of it (sorting, copying, the context menu).
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "fixtures/drawing_writer.h"
#include "gui/preview_pane.h"
#include "gui/text_qt.h"
#include "window_fixture.h"
#include "window_tests.h"

// Each test fills the grid of a TForm2, opens the window modally through WhileOpen, acts on the
// live widgets from a callback, and checks what was shown, saved, copied or handed to the desktop.
// Answers for the faked file dialogs are queued before the window opens; the extension test
// instead drives a real Qt file dialog from a timer. The grid counts its rows from 1 below a
// header row, while the table's model counts the same rows from 0. The metatype declared here lets
// the sort test carry its expected block names in a data column.
Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

// Data row i goes to grid row i + 1 and the row count includes the header, so four rows give a
// count of 5. Calling it again on the same form stands for the next run.
void FillRows(TForm2& form, const std::vector<std::array<std::string, 3>>& rows) {
  form.Grid.WriteHeaderRow();
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (int c = 0; c < 3; ++c) form.Grid.SetCell(c, static_cast<int>(i + 1), rows[i][static_cast<std::size_t>(c)]);
  form.Grid.SetRowCount(static_cast<int>(rows.size()) + 1);
}

// Opens the window modally as a run does, does `act` in it, then closes it.
void WhileOpen(TForm2& form, const std::function<void()>& act) {
  TShownResults shown;
  // The callback has to be registered first, because ShowResultsModal does not return until the
  // window is closed.
  CloseResultsWhenShown(form, shown, act);
  form.ShowResultsModal(TRunSummary{form.Grid.RowCount() - 1, false, 0, 0});
  // Catches a window that never opened, in which case none of the checks in act would have run. A
  // failure here returns from this helper only; the calling test goes on with its next statement.
  QVERIFY(shown.Shown);
}

// The block names of the rows in the order shown.
std::vector<std::string> ShownBlocks(const TForm2& form) {
  // Reads the view's model rather than form.Grid, so the result follows the sorting. The names are
  // turned back into CP932 so that they compare directly with Sjis() literals.
  std::vector<std::string> blocks;
  for (int r = 0; r < form.SG1->model()->rowCount(); ++r) {
    std::string cp932;
    platform::FromTyped(form.SG1->model()->index(r, 2).data().toString(), cp932);
    blocks.push_back(cp932);
  }
  return blocks;
}

void ClickHeader(TForm2& form, int column) {
  QHeaderView* header = form.SG1->horizontalHeader();
  // The middle of the section is clicked because a press near its edge would start a column resize
  // instead of a sort.
  const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Two rows share both file name and path, so a sort on either column shows whether equal rows keep
// their order. The block names mix kana and Latin letters, and no column is in sorted order to
// begin with.
const std::vector<std::array<std::string, 3>> kMixedRows = {
    {"b.jww", "/d/b.jww", Sjis("ドア")},
    {"a.jww", "/d/a.jww", "abc"},
    {"c.jww", "/e/c.jww", "ABD"},
    {"a.jww", "/d/a.jww", Sjis("あ")},
};

}  // namespace

// Records the URLs the results window hands to the desktop.
class TUrlRecorder : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> Opened;
 public slots:
  // QDesktopServices calls this by its name, so it must stay a slot taking one QUrl; that is also
  // why the class needs Q_OBJECT and the moc include at the end of the file.
  void open(const QUrl& url) { Opened << url; }
};

void ResultsWindowTest::saveDialogAddsTheSelectedFiltersExtension_data() {
  QTest::addColumn<int>("downs");  // Down presses in the file-type box
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("saved");
  QTest::addColumn<QByteArray>("content");
  QTest::newRow("text filter") << 0 << "list1"
                               << "list1.txt" << QByteArray("a.jww\t/d/a.jww\tA\r\n");
  QTest::newRow("CSV filter") << 1 << "list1"
                              << "list1.csv" << QByteArray("\"a.jww\",\"/d/a.jww\",\"A\"\r\n");
  // A known extension typed by the user wins over the selected filter: the name keeps its capitals
  // and the content is tab-separated, not CSV.
  QTest::newRow("CSV filter, typed .txt") << 1 << "list2.TXT"
                                          << "list2.TXT" << QByteArray("a.jww\t/d/a.jww\tA\r\n");
}

void ResultsWindowTest::saveDialogAddsTheSelectedFiltersExtension() {
  QFETCH(int, downs);
  QFETCH(QString, typed);
  QFETCH(QString, saved);
  QFETCH(QByteArray, content);
  QTemporaryDir dir;
  TQtDialogs dialogs;
  TForm2 form(dialogs);
  FillRows(form, {{"a.jww", "/d/a.jww", "A"}});
  form.LastSaveFileName = Cp932(dir.path()) + "/";
  bool answered = false;
  // Queued before Button3Click, which blocks while the dialog is open; the timer then fires inside
  // the dialog's own event loop. The two object names looked up belong to Qt's own widget dialog,
  // so a native platform dialog would not be found.
  QTimer::singleShot(0, &form, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (types == nullptr || name == nullptr) return;
    // Zero presses leave the text filter selected, and one moves to the CSV filter.
    for (int i = 0; i < downs; ++i) QTest::keyClick(types, Qt::Key_Down);
    name->setText(typed);
    answered = true;
    QTest::keyClick(name, Qt::Key_Return);
  });
  form.Button3Click();
  QVERIFY(answered);
  // The whole folder is compared, so a stray second file, such as a bare "list1" beside
  // "list1.txt", fails too.
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{saved});
  QCOMPARE(QByteArray::fromStdString(ReadFile(dir.filePath(saved))), content);
}

void ResultsWindowTest::firstShowingKeepsTheThreeColumnsWhole_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<bool>("previewShown");
  QTest::newRow("505 pixels: no room left") << 505 << false;
  QTest::newRow("900 pixels: the preview takes the rest") << 900 << true;
}

void ResultsWindowTest::firstShowingKeepsTheThreeColumnsWhole() {
  QFETCH(int, width);
  QFETCH(bool, previewShown);
  TFakeDialogs dialogs;
  TForm2 form(dialogs);
  // The bounds are set before the first showing, since the division between table and preview
  // under test is the one made as the window opens.
  form.SetBounds(QRect(222, 129, width, 293));
  FillRows(form, {{"a.jww", "/d/a.jww", "A"}});
  WhileOpen(form, [&] {
    QHeaderView* header = form.SG1->horizontalHeader();
    const int right = header->sectionViewportPosition(2) + header->sectionSize(2);
    // The right edge of the third column must lie within the viewport, so that no column is cut
    // off or needs scrolling.
    QVERIFY2(right <= form.SG1->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(right).arg(form.SG1->viewport()->width())));
    QCOMPARE(header->sectionSize(2), 120);
    const QList<int> sizes = form.Splitter->sizes();
    // A splitter size of 0 means that the preview is collapsed.
    QCOMPARE(sizes.at(1) > 0, previewShown);
    if (previewShown) QVERIFY(sizes.at(1) >= 100);
    // Collapsed, its handle stays, so the user can drag the preview out.
    QVERIFY(form.Splitter->handle(1)->isVisible());
  });
}

void ResultsWindowTest::headerClickSortsTheRows_data() {
  QTest::addColumn<QList<int>>("clicks");
  QTest::addColumn<std::vector<std::string>>("blocks");
  QTest::newRow("none: the order read") << QList<int>{}
                                        << std::vector<std::string>{Sjis("ドア"), "abc", "ABD", Sjis("あ")};
  // Letter case, width and kana are not told apart: abc < ABD < あ < ドア.
  QTest::newRow("block name") << QList<int>{2} << std::vector<std::string>{"abc", "ABD", Sjis("あ"), Sjis("ドア")};
  QTest::newRow("block name twice: reversed")
      << QList<int>{2, 2} << std::vector<std::string>{Sjis("ドア"), Sjis("あ"), "ABD", "abc"};
  // Equal file names keep the order they had.
  QTest::newRow("file name") << QList<int>{0} << std::vector<std::string>{"abc", Sjis("あ"), Sjis("ドア"), "ABD"};
  // The first click gives abc, ABD, あ, ドア. The second sorts that by path: abc and あ share /d/a.jww
  // and stay in that order, then come ドア in /d/b.jww and ABD in /e/c.jww.
  QTest::newRow("block name, then path") << QList<int>{2, 1}
                                         << std::vector<std::string>{"abc", Sjis("あ"), Sjis("ドア"), "ABD"};
}

void ResultsWindowTest::headerClickSortsTheRows() {
  QFETCH(QList<int>, clicks);
  QFETCH(std::vector<std::string>, blocks);
  TFakeDialogs dialogs;
  TForm2 form(dialogs);
  FillRows(form, kMixedRows);
  WhileOpen(form, [&] {
    for (const int column : clicks) ClickHeader(form, column);
    QCOMPARE(ShownBlocks(form), blocks);
    QHeaderView* header = form.SG1->horizontalHeader();
    // Rows in the order read carry no sort indicator; after clicks it marks the column clicked
    // last.
    QCOMPARE(header->isSortIndicatorShown(), !clicks.isEmpty());
    if (!clicks.isEmpty()) QCOMPARE(header->sortIndicatorSection(), clicks.back());
    QCOMPARE(header->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("定義ブロック名"));
  });
}

void ResultsWindowTest::findAndSaveFollowTheShownOrder() {
  QTemporaryDir dir;
  TFakeDialogs dialogs;
  TForm2 form(dialogs);
  FillRows(form, kMixedRows);
  const QString saved = dir.filePath("rows.txt");
  dialogs.FileAnswers.push_back({saved});
  WhileOpen(form, [&] {
    ClickHeader(form, 2);
    ClickHeader(form, 2);  // ドア, あ, ABD, abc
    form.SG1->setCurrentIndex(form.SG1->model()->index(0, 0));
    form.Edit1->setText(QStringLiteral("a"));
    form.Button1->click();  // below ドア: あ does not hold "a", ABD does
    // In the order read, the row after ドア is abc, which is now shown at index 3. Landing on index
    // 2 therefore shows that the search walks the displayed order.
    QCOMPARE(form.SG1->currentIndex().row(), 2);
    form.Button3Click();
  });
  QCOMPARE(ReadFile(saved), "b.jww\t/d/b.jww\t" + Sjis("ドア") + "\r\na.jww\t/d/a.jww\t" + Sjis("あ") +
                                "\r\nc.jww\t/e/c.jww\tABD\r\na.jww\t/d/a.jww\tabc\r\n");
  // The next run's rows show as they were read.
  FillRows(form, kMixedRows);
  // Neither the sorted order nor the indicator may survive the refill and the second showing.
  WhileOpen(form, [&] {
    QCOMPARE(ShownBlocks(form), (std::vector<std::string>{Sjis("ドア"), "abc", "ABD", Sjis("あ")}));
    QVERIFY(!form.SG1->horizontalHeader()->isSortIndicatorShown());
  });
}

void ResultsWindowTest::copyPutsTheSelectedRowsOnTheClipboard() {
  TFakeDialogs dialogs;
  TForm2 form(dialogs);
  FillRows(form, kMixedRows);
  WhileOpen(form, [&] {
    // Emptied first so that text left by something else cannot satisfy the comparison.
    QApplication::clipboard()->clear();
    QAbstractItemModel* m = form.SG1->model();
    form.SG1->setFocus();
    // The lower row is clicked first and the upper one added with Ctrl, so the order of selection
    // is the reverse of the order expected on the clipboard.
    QTest::mouseClick(form.SG1->viewport(), Qt::LeftButton, Qt::NoModifier,
                      form.SG1->visualRect(m->index(3, 0)).center());
    QTest::mouseClick(form.SG1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      form.SG1->visualRect(m->index(0, 0)).center());
    QTest::keyClick(form.SG1, Qt::Key_C, Qt::ControlModifier);
    // In the order shown, the TXT file's columns.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("b.jww\t/d/b.jww\tドア\r\na.jww\t/d/a.jww\tあ\r\n"));
    // The path cell tells the whole path.
    QCOMPARE(m->index(2, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("/e/c.jww"));
  });
}

void ResultsWindowTest::contextMenuOpensTheDrawingAndItsFolder() {
  QTemporaryDir dir;
  const QString drawing = dir.filePath(QStringLiteral("図面 一式/平面 図.jww"));
  WriteFile(drawing, "");
  TFakeDialogs dialogs;
  TForm2 form(dialogs);
  FillRows(form, {{Sjis("平面 図.jww"), Cp932(drawing), "A"}, {"b.jww", "/d/b.jww", "B"}});
  TUrlRecorder desktop;
  // Takes over file URLs for the test, so triggering the actions records them instead of starting
  // a program.
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
  QStringList offered;
  WhileOpen(form, [&] {
    // Queued before the context menu event is sent, so that it can run while the menu is open,
    // note the entries and close it. If no popup is active by then, offered stays empty and the
    // comparison below fails.
    QTimer::singleShot(0, &form, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      for (QAction* action : menu->actions())
        if (!action->isSeparator()) offered << action->text();
      menu->close();
    });
    const QPoint at = form.SG1->visualRect(form.SG1->model()->index(0, 1)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, form.SG1->viewport()->mapToGlobal(at));
    QApplication::sendEvent(form.SG1->viewport(), &event);
    form.OpenDrawingAction->trigger();
    form.OpenFolderAction->trigger();
  });
  // Done before the comparisons: a failed one returns at once and would leave the handler pointing
  // at a recorder that no longer exists.
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  QCOMPARE(offered, (QStringList{QStringLiteral("コピー"), QStringLiteral("図面を開く"),
                                 QStringLiteral("フォルダを開く"), QStringLiteral("図を保存…")}));
  // Both URLs must come from the right-clicked first row, with the spaces and Japanese characters
  // of its path intact; the folder's URL ends in a slash.
  QCOMPARE(desktop.Opened, (QList<QUrl>{QUrl::fromLocalFile(drawing),
                                        QUrl::fromLocalFile(dir.filePath(QStringLiteral("図面 一式")) + "/")}));
  QVERIFY(dialogs.Errors.isEmpty());
}

void ResultsWindowTest::savePictureWritesThePreviewUnderTheCliName_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("start");  // empty: nothing written, a message
  QTest::addColumn<int>("width");         // 505: the preview starts collapsed
  QTest::newRow("svg") << 2 << "p.svg" << QByteArray("<?xml") << 800;
  QTest::newRow("png") << 2 << "p.PNG" << QByteArray("\x89PNG") << 800;
  QTest::newRow("other extension") << 2 << "p.gif" << QByteArray() << 800;
  QTest::newRow("nothing to draw: no dialog") << 1 << "p.svg" << QByteArray() << 800;
  QTest::newRow("collapsed preview: built for the save") << 2 << "p.svg" << QByteArray("<?xml") << 505;
}

void ResultsWindowTest::savePictureWritesThePreviewUnderTheCliName() {
  QFETCH(int, row);
  QFETCH(QString, name);
  QFETCH(QByteArray, start);
  QFETCH(int, width);
  QTemporaryDir dir;
  const QString file = dir.filePath("parts.jws");
  fixtures::DrawingBody body;
  body.Definitions.push_back(fixtures::Definition(1, "EMPTY"));
  body.Definitions.push_back(fixtures::Definition(2, "L/1", {fixtures::Line(0, 0, 100, 40)}));
  const fixtures::WrittenDrawing drawing = fixtures::WriteJws(700, body);
  WriteFile(file, std::string(drawing.Bytes.begin(), drawing.Bytes.end()));
  TFakeDialogs dialogs;
  TForm2 form(dialogs);
  form.SetBounds(QRect(0, 0, width, 300));
  FillRows(form, {{"parts.jws", Cp932(file), "EMPTY"}, {"parts.jws", Cp932(file), "L/1"}});
  // Definition indexes count from 0, so grid row 2 refers to definition 1, the one with a line.
  for (int r = 1; r <= 2; ++r) {
    form.Grid.SetDefinition(r, r - 1);
    form.Grid.SetDrawingNumber(r, 3);
  }
  // Queued for every data row, even the one with nothing to draw, where the dialog must not be
  // asked at all.
  dialogs.FileAnswers.push_back({dir.filePath(name)});
  WhileOpen(form, [&] {
    form.SG1->setCurrentIndex(form.SG1->model()->index(row - 1, 0));
    // With room for the preview, wait until it shows the selected row. At 505 pixels it is
    // collapsed and builds nothing by itself, so the save has to cause the building.
    if (width > 505) QTRY_VERIFY(form.Preview->ShowsPictureOf(Cp932(file), row - 1));
    form.SavePictureAction->trigger();
  });
  if (row == 1) {
    QVERIFY(dialogs.FileRequests.empty());
    QCOMPARE(dialogs.Errors.size(), 1);
    return;
  }
  QCOMPARE(dialogs.FileRequests.size(), std::size_t{1});
  const TFileDialogRequest& asked = dialogs.FileRequests.front();
  // The suggested name joins the file name, drawing number 3 as four digits, definition index 1 as
  // three digits, and the block name, where the slash of "L/1" becomes an underscore.
  QCOMPARE(asked.FileName, QStringLiteral("parts.jws_0003_001_L_1"));
  QCOMPARE(asked.Filters, (QStringList{QStringLiteral("SVGファイル(*.svg)"), QStringLiteral("PNGファイル(*.png)")}));
  // With an unsupported extension the dialog has already been answered, yet no file may appear and
  // exactly one message is reported.
  if (start.isEmpty()) {
    QVERIFY(!QFile::exists(dir.filePath(name)));
    QCOMPARE(dialogs.Errors.size(), 1);
  } else {
    QVERIFY(QByteArray::fromStdString(ReadFile(dir.filePath(name))).startsWith(start));
    QVERIFY(dialogs.Errors.isEmpty());
  }
}

#include "results_window_use_test.moc"
