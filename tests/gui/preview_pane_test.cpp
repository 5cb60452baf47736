// The preview pane of the results window: it paints the selected row's
// block definition, reads each drawing once, and says when a drawing can no
// longer be read or was read only in part.
#include <QApplication>
#include <QImage>
#include <QWheelEvent>
#include <cmath>
#include <numbers>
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
  form.show();
  TPreviewPane& pane = *form.Preview;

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
  const QString partlyRead = pane.Note();
  QVERIFY(!partlyRead.isEmpty());
  QVERIFY(partlyRead != notRead);
  // The same drawing is not read again: without its file it still says it
  // was read in part.
  QFile::remove(file);
  pane.ShowDefinition(Cp932(file), 2, "RING");
  QTRY_VERIFY(!pane.Loading());
  QVERIFY(pane.Picture().Empty());
  QVERIFY(pane.Note().startsWith(partlyRead));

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
  pane.show();
  pane.ShowDefinition(Cp932(file), 0, "L1");
  QTRY_VERIFY(!pane.Loading());
  QVERIFY(pane.Picture().Cut);
  QVERIFY(!pane.Picture().Lines.empty());
  QVERIFY(pane.Picture().Lines.size() <= PaneLimits().MaxPrimitives);
  QVERIFY(!pane.Note().isEmpty());
}

void PreviewPaneTest::collapsedPaneBuildsNothingUntilOpened() {
  QTemporaryDir dir;
  const QString file = dir.filePath("parts.jws");
  WriteFile(file, PartsDrawing());
  TFakeDialogs dialogs;
  TForm2 form(dialogs);
  FillRows(form, Cp932(file), {"LINE", "EMPTY", "RING"});
  form.show();
  auto* splitter = form.findChild<QSplitter*>(QStringLiteral("Splitter"));
  QVERIFY(splitter != nullptr);
  const int whole = splitter->sizes()[0] + splitter->sizes()[1];
  splitter->setSizes({whole, 0});
  QCOMPARE(splitter->sizes()[1], 0);

  form.SG1->setCurrentIndex(form.SG1->model()->index(2, 0));  // the ring's row
  QTest::qWait(50);
  QVERIFY(!form.Preview->Loading());
  QVERIFY(form.Preview->Picture().Empty());  // not built while collapsed

  splitter->setSizes({whole / 2, whole - whole / 2});
  QTRY_VERIFY(form.Preview->Picture().Arcs.size() == 1);  // the ring, once the pane opens
  QVERIFY(!form.Preview->Loading());
}

void PreviewPaneTest::rowChangeWhileBuildingDropsTheStalePicture() {
  QTemporaryDir dir;
  const QString file = dir.filePath("parts.jws");
  WriteFile(file, PartsDrawing());
  TPreviewPane pane;
  pane.resize(200, 200);
  pane.show();
  // Three row changes in a row, the drawing not read yet: only the last
  // row's picture is ever shown.
  pane.ShowDefinition(Cp932(file), 0, "LINE");
  pane.ShowDefinition(Cp932(file), 1, "EMPTY");
  pane.ShowDefinition(Cp932(file), 2, "RING");
  while (pane.Loading()) {
    QVERIFY(pane.Picture().Empty());
    QTest::qWait(1);
  }
  QCOMPARE(pane.Picture().Arcs.size(), std::size_t{1});  // the ring
  QVERIFY(pane.Picture().Lines.empty());                 // not the line
  QVERIFY(pane.Note().isEmpty());
}

void PreviewPaneTest::textsFillTheBoxOfTheirRecord_data() {
  QTest::addColumn<double>("width");
  QTest::addColumn<double>("height");
  QTest::addColumn<QByteArray>("text");
  // Characters far wider than the window font's, and far narrower (a
  // dimension's figures squeezed into its line).
  QTest::newRow("wide characters") << 20.0 << 5.0 << QByteArray("ABCD");
  QTest::newRow("narrow figures") << 2.0 << 5.0 << QByteArray("1,200,000");
  QTest::newRow("double-byte characters") << 8.0 << 5.0 << QByteArray("\x83\x68\x83\x41\x83\x68");
}

void PreviewPaneTest::textsFillTheBoxOfTheirRecord() {
  QFETCH(double, width);
  QFETCH(double, height);
  QFETCH(QByteArray, text);
  fixtures::Entity record = fixtures::Text("font", text.toStdString());
  auto& moji = std::get<TEntJwwMoji2>(record.Record);
  moji.StartX = 0, moji.StartY = 0, moji.SizeX = width, moji.SizeY = height, moji.Spacing = 0, moji.Angle = 0;
  moji.EndX = moji.EndY = 0;
  fixtures::DrawingBody body;
  body.Definitions.push_back(fixtures::Definition(1, "TEXT", {record}));
  const fixtures::WrittenDrawing drawing = fixtures::WriteJws(700, body);
  QTemporaryDir dir;
  const QString file = dir.filePath("text.jws");
  WriteFile(file, std::string(drawing.Bytes.begin(), drawing.Bytes.end()));

  TPreviewPane pane;
  pane.resize(300, 200);
  pane.show();
  pane.ShowDefinition(Cp932(file), 0, "TEXT");
  QTRY_VERIFY(!pane.Loading());
  QCOMPARE(pane.Picture().Texts.size(), std::size_t{1});
  const TPreviewBox box = pane.Picture().Box;
  // The pane fits the box between margins: its left and right edge on screen.
  const double scale = std::min((300 - 12) / (box.MaxX - box.MinX), (200 - 12) / (box.MaxY - box.MinY));
  const double left = 150 - (box.MaxX - box.MinX) / 2 * scale, right = 150 + (box.MaxX - box.MinX) / 2 * scale;
  QTRY_VERIFY(PaintedPixels(pane) > 0);
  const QImage image = pane.grab().toImage();
  int first = image.width(), last = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != image.pixel(image.width() - 1, image.height() - 1)) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  // Inside the box, and across most of it.
  QVERIFY2(first >= left - 2 && last <= right + 2,
           qPrintable(QStringLiteral("painted %1..%2, box %3..%4").arg(first).arg(last).arg(left).arg(right)));
  QVERIFY2(last - first >= 0.8 * (right - left),
           qPrintable(QStringLiteral("painted %1..%2, box %3..%4").arg(first).arg(last).arg(left).arg(right)));
}

void PreviewPaneTest::zoomedArcMeetsItsHatch() {
  // A quarter circle of radius 100 and a hatch of horizontal lines that end
  // on it, as a sheet's hatching does.
  TEntJwwEnko quarter;
  quarter.Base = fixtures::PlainBase();
  quarter.Radius = 100, quarter.ArcAngle = std::numbers::pi / 2, quarter.Flatness = 1;
  std::vector<fixtures::Entity> entities = {fixtures::Entity{quarter, {}}};
  for (int y = 10; y < 100; y += 10) entities.push_back(fixtures::Line(0, y, std::sqrt(100.0 * 100 - y * y), y));
  fixtures::DrawingBody body;
  body.Definitions.push_back(fixtures::Definition(1, "SHEET", entities));
  const fixtures::WrittenDrawing drawing = fixtures::WriteJws(700, body);
  QTemporaryDir dir;
  const QString file = dir.filePath("sheet.jws");
  WriteFile(file, std::string(drawing.Bytes.begin(), drawing.Bytes.end()));

  TPreviewPane pane;
  pane.resize(200, 200);
  pane.show();
  pane.ShowDefinition(Cp932(file), 0, "SHEET");
  QTRY_VERIFY(!pane.Loading());
  // Zoom 15 wheel steps (about 28 times) around the end of the hatch line
  // at y = 50, where the arc of a flattening made for the whole picture
  // strays furthest from its curve.
  TPreviewView view = FitView(pane.Picture().Box, pane.width(), pane.height());
  const TPreviewPoint end{std::sqrt(100.0 * 100 - 50 * 50), 50};
  const QPointF at = view.ToScreen(end);
  for (int step = 0; step < 15; ++step) {
    QWheelEvent wheel(at, pane.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&pane, &wheel);
    view.Scale *= 1.25;
  }
  QTRY_VERIFY(!pane.Loading());
  QTest::qWait(20);
  view.Center = {end.X - (at.x() - view.Origin.x()) / view.Scale, end.Y + (at.y() - view.Origin.y()) / view.Scale};
  const QImage image = pane.grab().toImage();
  const QRgb background = image.pixel(0, image.height() - 1);
  // On rows above and below the hatch line the arc is painted where the
  // curve is, within a pixel and a half.
  int rowsChecked = 0;
  for (int dy : {-12, -8, -4, 4, 8, 12}) {
    const int y = static_cast<int>(std::lround(at.y())) + dy;
    const TPreviewPoint onRow = view.ToDrawing(QPointF(at.x(), y));
    const double curveX = view.ToScreen({std::sqrt(100.0 * 100 - onRow.Y * onRow.Y), onRow.Y}).x();
    double nearest = 1e9;
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != background) nearest = std::min(nearest, std::fabs(x + 0.5 - curveX));
    QVERIFY2(nearest <= 1.5, qPrintable(QStringLiteral("row %1: arc %2 px from its curve").arg(dy).arg(nearest)));
    ++rowsChecked;
  }
  QCOMPARE(rowsChecked, 6);
}
