// Runs every window test class in one QApplication (offscreen platform).
#include <QApplication>
#include <QTest>

#include "window_tests.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  int failed = 0;
  {
    MainWindowTest test;
    failed += QTest::qExec(&test, argc, argv);
  }
  {
    ResultsWindowTest test;
    failed += QTest::qExec(&test, argc, argv);
  }
  return failed == 0 ? 0 : 1;
}
