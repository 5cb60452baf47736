// After a search run stopped on the Esc key: the key is usually still held,
// and its late press and the key repeat would close the warning and then the
// results window before the user saw the rows read so far. While a TEscHold
// lives, every Esc press is swallowed application-wide until the key is
// released; the next press after that acts as usual.
#pragma once

#include <QObject>

class TEscHold : public QObject {
 public:
  TEscHold();
  ~TEscHold() override;
  TEscHold(const TEscHold&) = delete;
  TEscHold& operator=(const TEscHold&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool released_ = false;
};
