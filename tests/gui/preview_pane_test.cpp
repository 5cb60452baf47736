// The preview pane of the results window: it paints the selected row's
// block definition, reads each drawing once, and says when a drawing can no
// longer be read or was read only in part.
#include <QImage>
#include <QSplitter>
#include <QTableView>
#include <QTest>

#include "fixtures/drawing_writer.h"
#include "gui/preview_pane.h"
#include "window_fixture.h"
#include "window_tests.h"

namespace {

// A JWS drawing: definition 0 holds one line, definition 1 nothing,
// definition 2 a circle.
std::string PartsDrawing() {
  fixtures::DrawingBody body;
  body.Definitions.push_back(fixtures::Definition(1, "LINE", {fixtures::Line(0, 0, 100, 40)}));
  body.Definitions.push_back(fixtures::Definition(2, "EMPTY"));
  body.Definitions.push_back(fixtures::Definition(3, "RING", {fixtures::Arc(0, 0, 25)}));
  const fixtures::WrittenDrawing drawing = fixtures::WriteJws(700, body);
  return std::string(drawing.Bytes.begin(), drawing.Bytes.end());
}

// Grid rows for the definitions of the drawing at path, as a run writes them.
void FillRows(TForm2& form, const std::string& path, const std::vector<std::string>& names) {
  form.Grid.WriteHeaderRow();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int row = static_cast<int>(i + 1);
    form.Grid.SetCell(0, row, "parts.jws");
    form.Grid.SetCell(1, row, path);
    form.Grid.SetCell(2, row, names[i]);
    form.Grid.SetDefinition(row, static_cast<std::int32_t>(i));
  }
  form.Grid.SetRowCount(static_cast<int>(names.size()) + 1);
}

// Pixels of the pane, below its note, that differ from the background.
int PaintedPixels(TPreviewPane& pane) {
  const QImage image = pane.grab().toImage();
  const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
  const int top = pane.NoteRect().bottom() + 1;
  int painted = 0;
  for (int y = std::max(0, top); y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) painted += image.pixel(x, y) != background ? 1 : 0;
  return painted;
}

void SelectRow(TForm2& form, int row) {
  form.SG1->setCurrentIndex(form.SG1->model()->index(row - 1, 0));
  QTRY_VERIFY(!form.Preview->Loading());
}

}  // namespace

void PreviewPaneTest::paintsTheSelectedDefinition() {
  QTemporaryDir dir;
  const QString file = dir.filePath("parts.jws");
  WriteFile(file, PartsDrawing());
  TFakeDialogs dialogs;
  TForm2 form(dialogs);
  // Wide enough that the preview has room beside the three whole columns.
  form.SetBounds(QRect(222, 129, 800, 293));
  FillRows(form, Cp932(file), {"LINE", "EMPTY", "RING"});
  TShownResults shown;
  CloseResultsWhenShown(form, shown, [&] {
    QVERIFY(form.Preview->isVisible());
    QVERIFY(form.Preview->width() > 40);
    QTRY_VERIFY(!form.Preview->Loading());  // row 1 is shown as the window opens
    QCOMPARE(form.Preview->Picture().Lines.size(), std::size_t{1});
    QVERIFY(PaintedPixels(*form.Preview) > 20);
    QVERIFY(form.Preview->Note().isEmpty());

    SelectRow(form, 2);
    QVERIFY(form.Preview->Picture().Empty());
    QVERIFY(!form.Preview->Note().isEmpty());  // says there is nothing to draw
    QCOMPARE(PaintedPixels(*form.Preview), 0);

    // Rows of the drawing held never read the file again.
    QFile::remove(file);
    SelectRow(form, 3);
    QVERIFY(form.Preview->Note().isEmpty());
    QVERIFY(PaintedPixels(*form.Preview) > 20);
  });
  form.ShowResultsModal(TRunSummary{3, false, 0, 0});
  QVERIFY(shown.Shown);
}

void PreviewPaneTest::saysWhatCouldNotBeRead() {
  QTemporaryDir dir;
  const QString file = dir.filePath("parts.jws");
  const std::string whole = PartsDrawing();
  TFakeDialogs dialogs;
  TForm2 form(dialogs);
  FillRows(form, Cp932(file), {"LINE", "EMPTY", "RING"});
  TPreviewPane& pane = *form.Preview;
  pane.resize(200, 200);

  // No file any more: a note, no picture.
  pane.ShowDefinition(Cp932(file), 0, "LINE");
  QTRY_VERIFY(!pane.Loading());
  QVERIFY(pane.Picture().Empty());
  const QString notRead = pane.Note();
  QVERIFY(!notRead.isEmpty());

  // Cut short after the first definition's line: the line is shown, with a
  // note that the drawing was read only in part; a definition beyond what
  // was read says so.
  std::string cut;
  for (std::size_t keep = whole.size() - 1; keep > 0; --keep) {
    WriteFile(file, whole.substr(0, keep));
    pane.Forget();
    pane.ShowDefinition(Cp932(file), 0, "LINE");
    QTRY_VERIFY(!pane.Loading());
    if (pane.Picture().Lines.size() == 1) {
      cut = whole.substr(0, keep);
      break;
    }
  }
  QVERIFY(!cut.empty());
  QVERIFY(!pane.Note().isEmpty());
  QVERIFY(pane.Note() != notRead);
  pane.ShowDefinition(Cp932(file), 2, "RING");
  QVERIFY(!pane.Loading());  // the same drawing: not read again
  QVERIFY(pane.Picture().Empty());

  // The drawing changed since the run: the row's name no longer matches.
  WriteFile(file, whole);
  pane.Forget();
  pane.ShowDefinition(Cp932(file), 0, "OTHER");
  QTRY_VERIFY(!pane.Loading());
  QCOMPARE(pane.Picture().Lines.size(), std::size_t{1});
  QVERIFY(!pane.Note().isEmpty());
}

void PreviewPaneTest::hostileNestingIsCutShort() {
  // Sixty levels of definitions, each inserting the next twice: 2^60 lines
  // if expanded in full.
  fixtures::DrawingBody body;
  for (std::int32_t level = 1; level <= 60; ++level)
    body.Definitions.push_back(fixtures::Definition(
        level, "L" + std::to_string(level), {fixtures::Insertion(level + 1, 0, 0), fixtures::Insertion(level + 1, 1, 1)}));
  body.Definitions.push_back(fixtures::Definition(61, "LEAF", {fixtures::Line(0, 0, 1, 0)}));
  const fixtures::WrittenDrawing drawing = fixtures::WriteJws(700, body);
  QTemporaryDir dir;
  const QString file = dir.filePath("nested.jws");
  WriteFile(file, std::string(drawing.Bytes.begin(), drawing.Bytes.end()));
  TPreviewPane pane;
  pane.resize(200, 200);
  pane.ShowDefinition(Cp932(file), 0, "L1");
  QTRY_VERIFY(!pane.Loading());
  QVERIFY(pane.Picture().Cut);
  QVERIFY(!pane.Picture().Lines.empty());
  QVERIFY(pane.Picture().Lines.size() <= PaneLimits().MaxPrimitives);
  QVERIFY(!pane.Note().isEmpty());
}
