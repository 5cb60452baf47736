// The results window: find next as the user types and presses Enter, the
// save through the save dialog, and a full grid of 32,766 rows.
#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include "gui/text_qt.h"
#include "window_fixture.h"
#include "window_tests.h"

namespace {

// A results window whose grid holds rows with the given block names.
void Fill(TForm2& form, const std::vector<std::string>& blocks) {
  form.Grid.WriteHeaderRow();
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const int row = static_cast<int>(i + 1);
    form.Grid.SetCell(0, row, "f" + std::to_string(row) + ".jww");
    form.Grid.SetCell(1, row, "/d/f" + std::to_string(row) + ".jww");
    form.Grid.SetCell(2, row, blocks[i]);
  }
  form.Grid.SetRowCount(static_cast<int>(blocks.size()) + 1);
}

int SelectedRow(const TForm2& form) { return form.SG1->currentIndex().row() + 1; }

// Types the text into the find box and presses Enter, with the window open.
// Characters a keyboard has keys for are typed as keys; the others arrive
// as an input method commits them.
void FindByKeyboard(TForm2& form, const QString& text) {
  form.Edit1->clear();
  for (qsizetype i = 0; i < text.size();) {
    if (text[i].unicode() < 0x80) {
      QTest::keyClick(form.Edit1, text[i++].toLatin1());
      continue;
    }
    qsizetype end = i;
    while (end < text.size() && text[end].unicode() >= 0x80) ++end;
    QInputMethodEvent commit;
    commit.setCommitString(text.mid(i, end - i));
    QApplication::sendEvent(form.Edit1, &commit);
    i = end;
  }
  QTest::keyClick(form.Edit1, Qt::Key_Return);
}

// Opens the window modally as a run does, does `act` in it, then closes it.
void WithWindowOpen(TForm2& form, const std::function<void()>& act) {
  TShownResults shown;
  CloseResultsWhenShown(form, shown, act);
  form.ShowResultsModal(TRunSummary{form.Grid.RowCount() - 1, false, 0, 0});
  QVERIFY(shown.Shown);
}

}  // namespace

void ResultsWindowTest::findStartsBelowTheCurrentRowAndNeverWraps() {
  TFakeDialogs dialogs;
  TForm2 form(dialogs);
  Fill(form, {"KEY1", "other", "KEY3", "KEY4"});
  WithWindowOpen(form, [&] {
    QCOMPARE(SelectedRow(form), 1);
    FindByKeyboard(form, "key");  // row 1 matches but the search starts at row 2
    QCOMPARE(SelectedRow(form), 3);
    QTest::keyClick(form.Edit1, Qt::Key_Return);
    QCOMPARE(SelectedRow(form), 4);
    QTest::keyClick(form.Edit1, Qt::Key_Return);  // the last row: nothing, no wrap
    QCOMPARE(SelectedRow(form), 4);
    // A click on a row makes the find start below it.
    form.SG1->setCurrentIndex(form.SG1->model()->index(0, 0));
    form.Button1->click();
    QCOMPARE(SelectedRow(form), 3);
    FindByKeyboard(form, QStringLiteral("　 "));  // only spaces: nothing
    QCOMPARE(SelectedRow(form), 3);
    FindByKeyboard(form, QStringLiteral("😀"));  // not in CP932: nothing
    QCOMPARE(SelectedRow(form), 3);
  });
  QCOMPARE(form.Grid.CurrentRow(), 3);
}

void ResultsWindowTest::findIgnoresWidthCaseAndKana() {
  TFakeDialogs dialogs;
  TForm2 form(dialogs);
  Fill(form, {"none", Sjis("ＡＢＣ部品"), Sjis("ドア"), "\x80" "abc"});
  WithWindowOpen(form, [&] {
    FindByKeyboard(form, QStringLiteral("abc"));
    QCOMPARE(SelectedRow(form), 2);
    FindByKeyboard(form, QStringLiteral("ど"));  // hiragana finds katakana
    QCOMPARE(SelectedRow(form), 3);
    FindByKeyboard(form, QStringLiteral("ABC"));  // after a byte the code page has no character for
    QCOMPARE(SelectedRow(form), 4);
  });
}

void ResultsWindowTest::saveChoosesTheLayoutByExtension_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("content");  // empty: no file written
  QTest::newRow("txt") << "rows.txt" << QByteArray("a.jww\t/d/a.jww\tX\"1\r\nb.jww\t/d/b.jww\t\r\n");
  QTest::newRow("mixed-case csv") << "rows.CsV"
                                  << QByteArray("\"a.jww\",\"/d/a.jww\",\"X\"1\"\r\n\"b.jww\",\"/d/b.jww\",\"\"\r\n");
  QTest::newRow("other extension") << "rows.dat" << QByteArray();
  QTest::newRow("no extension") << "rows" << QByteArray();
}

void ResultsWindowTest::saveChoosesTheLayoutByExtension() {
  QFETCH(QString, name);
  QFETCH(QByteArray, content);
  QTemporaryDir dir;
  TFakeDialogs dialogs;
  TForm2 form(dialogs);
  form.Grid.WriteHeaderRow();
  form.Grid.SetCell(0, 1, "a.jww");
  form.Grid.SetCell(1, 1, "/d/a.jww");
  form.Grid.SetCell(2, 1, "X\"1");
  form.Grid.SetCell(0, 2, "b.jww");
  form.Grid.SetCell(1, 2, "/d/b.jww");
  form.Grid.SetRowCount(3);
  form.LastSaveFileName = "/old/list.txt";
  const QString path = dir.filePath(name);
  dialogs.FileAnswers.push_back({path});
  WithWindowOpen(form, [&] {
    QTest::keyClick(form.Edit1, Qt::Key_S, Qt::AltModifier);
    // A mnemonic clicks its button with a short animation, after the key.
    QTRY_COMPARE(dialogs.FileRequests.size(), std::size_t{1});
  });
  QCOMPARE(dialogs.FileRequests.size(), std::size_t{1});
  const TFileDialogRequest& asked = dialogs.FileRequests.front();
  QCOMPARE(asked.Kind, TFileDialogRequest::TKind::Save);
  QCOMPARE(asked.Filters, (QStringList{QStringLiteral("テキストファイル(*.txt)"), QStringLiteral("CSVファイル(*.csv)")}));
  QCOMPARE(asked.DefaultSuffix, QStringLiteral("txt"));
  if (content.isEmpty()) {
    QVERIFY(!QFile::exists(path));
    QCOMPARE(form.LastSaveFileName, std::string("/old/list.txt"));
    // Nothing saved is never silent: the message names the two layouts.
    QCOMPARE(dialogs.Errors.size(), 1);
    QVERIFY(dialogs.Errors.front().contains(QStringLiteral(".txt")));
    QVERIFY(dialogs.Errors.front().contains(QStringLiteral(".csv")));
  } else {
    QCOMPARE(QByteArray::fromStdString(ReadFile(path)), content);
    QCOMPARE(form.LastSaveFileName, Cp932(path));
    QVERIFY(dialogs.Errors.isEmpty());
  }
}

void ResultsWindowTest::saveDialogOpensWhereTheLastSaveWent() {
  QTemporaryDir dir;
  TFakeDialogs dialogs;
  TForm2 form(dialogs);
  Fill(form, {});
  form.LastSaveFileName = Cp932(dir.path()) + "/";
  const QString list = dir.filePath(QStringLiteral("結果/list.csv"));
  QDir().mkpath(dir.filePath(QStringLiteral("結果")));
  dialogs.FileAnswers = {{list}, {}};
  form.Button3Click();
  form.Button3Click();
  QCOMPARE(dialogs.FileRequests.at(0).Folder, dir.path() + "/");
  QCOMPARE(dialogs.FileRequests.at(0).FileName, QString());
  QCOMPARE(dialogs.FileRequests.at(1).Folder, dir.filePath(QStringLiteral("結果")) + "/");
  QCOMPARE(dialogs.FileRequests.at(1).FileName, QStringLiteral("list"));
  // No results: the one empty row.
  QCOMPARE(ReadFile(list), std::string("\"\",\"\",\"\"\r\n"));
}

void ResultsWindowTest::saveThatFailsIsReported() {
  QTemporaryDir dir;
  TFakeDialogs dialogs;
  TForm2 form(dialogs);
  Fill(form, {"X"});
  dialogs.FileAnswers = {{dir.filePath("missing/rows.txt")}, {dir.filePath(QStringLiteral("r¥.txt"))}};
  form.Button3Click();
  QCOMPARE(dialogs.Errors.size(), 1);
  // The name is remembered, so the next dialog opens where the user aimed.
  QCOMPARE(form.LastSaveFileName, Cp932(dir.filePath("missing/rows.txt")));
  form.Button3Click();  // a name CP932 cannot hold is never written under another name
  QCOMPARE(dialogs.Errors.size(), 2);
  QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("r¥.txt"))));
  QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("r\\.txt"))));
}

void ResultsWindowTest::manyRowsOpenAndFind() {
  TFakeDialogs dialogs;
  TForm2 form(dialogs);
  std::vector<std::string> blocks(TResultsGrid::kMaxDataRows, Sjis("部品"));
  blocks.back() = Sjis("最後の部品");
  Fill(form, blocks);
  WithWindowOpen(form, [&] {
    QCOMPARE(form.SG1->model()->rowCount(), TResultsGrid::kMaxDataRows);
    FindByKeyboard(form, QStringLiteral("最後"));
    QCOMPARE(SelectedRow(form), TResultsGrid::kMaxDataRows);
    // The found row is scrolled into view.
    const QRect shown = form.SG1->visualRect(form.SG1->currentIndex());
    QVERIFY(form.SG1->viewport()->rect().intersects(shown));
  });
}
