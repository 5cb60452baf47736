// The results window as users met it: the save dialog's extension, the
// columns at the window's first showing, and what users of a results list
// expect of it (sorting, copying, the context menu).
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "gui/preview_pane.h"
#include "window_fixture.h"
#include "window_tests.h"

namespace {

void FillRows(TForm2& form, const std::vector<std::array<std::string, 3>>& rows) {
  form.Grid.WriteHeaderRow();
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (int c = 0; c < 3; ++c) form.Grid.SetCell(c, static_cast<int>(i + 1), rows[i][static_cast<std::size_t>(c)]);
  form.Grid.SetRowCount(static_cast<int>(rows.size()) + 1);
}

// Opens the window modally as a run does, does `act` in it, then closes it.
void WhileOpen(TForm2& form, const std::function<void()>& act) {
  TShownResults shown;
  CloseResultsWhenShown(form, shown, act);
  form.ShowResultsModal(TRunSummary{form.Grid.RowCount() - 1, false, 0, 0});
  QVERIFY(shown.Shown);
}

}  // namespace

void ResultsWindowTest::saveDialogAddsTheSelectedFiltersExtension_data() {
  QTest::addColumn<int>("downs");   // Down presses in the file-type box
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("saved");
  QTest::addColumn<QByteArray>("content");
  QTest::newRow("text filter") << 0 << "list1" << "list1.txt" << QByteArray("a.jww\t/d/a.jww\tA\r\n");
  QTest::newRow("CSV filter") << 1 << "list1" << "list1.csv" << QByteArray("\"a.jww\",\"/d/a.jww\",\"A\"\r\n");
  QTest::newRow("CSV filter, typed .txt") << 1 << "list2.TXT" << "list2.TXT" << QByteArray("a.jww\t/d/a.jww\tA\r\n");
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
  QTimer::singleShot(0, &form, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (types == nullptr || name == nullptr) return;
    for (int i = 0; i < downs; ++i) QTest::keyClick(types, Qt::Key_Down);
    name->setText(typed);
    answered = true;
    QTest::keyClick(name, Qt::Key_Return);
  });
  form.Button3Click();
  QVERIFY(answered);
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
  form.SetBounds(QRect(222, 129, width, 293));
  FillRows(form, {{"a.jww", "/d/a.jww", "A"}});
  WhileOpen(form, [&] {
    QHeaderView* header = form.SG1->horizontalHeader();
    const int right = header->sectionViewportPosition(2) + header->sectionSize(2);
    QVERIFY2(right <= form.SG1->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(right).arg(form.SG1->viewport()->width())));
    QCOMPARE(header->sectionSize(2), 120);
    const QList<int> sizes = form.Splitter->sizes();
    QCOMPARE(sizes.at(1) > 0, previewShown);
    if (previewShown) QVERIFY(sizes.at(1) >= 100);
    // Collapsed, its handle stays, so the user can drag the preview out.
    QVERIFY(form.Splitter->handle(1)->isVisible());
  });
}
