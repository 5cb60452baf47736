// Runs every window test class in one QApplication (offscreen platform).
// `test_windows ResultsWindowTest [QtTest arguments]` runs one class only.
#include <QApplication>
#include <QTest>

#include <cstring>
#include <memory>
#include <vector>

#include "window_tests.h"

// Each test object gets its own QtTest run after the application exists, and the failures are
// summed into one exit status.
int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  std::vector<std::unique_ptr<QObject>> tests;
  tests.push_back(std::make_unique<MainWindowTest>());
  tests.push_back(std::make_unique<ResultsWindowTest>());
  tests.push_back(std::make_unique<PreviewPaneTest>());

  std::vector<char*> args(argv, argv + argc);
  const char* only = nullptr;
  for (const auto& test : tests) {
    if (argc > 1 && std::strcmp(argv[1], test->metaObject()->className()) == 0) {
      only = argv[1];
      // QtTest would take the class name for a test function, so it is removed; an unmatched first
      // argument stays and reaches each class.
      args.erase(args.begin() + 1);
    }
  }
  int failed = 0;
  for (const auto& test : tests) {
    if (only != nullptr && std::strcmp(only, test->metaObject()->className()) != 0) continue;
    failed += QTest::qExec(test.get(), static_cast<int>(args.size()), args.data());
  }
  // Reduced to 0 or 1, as a raw count of 256 could wrap to success.
  return failed == 0 ? 0 : 1;
}
