// Keeps the user's input away from the windows while a search run holds the
// user-interface thread. The runs pump window messages between files so that
// the windows repaint and never look hung; input delivered by those pumps
// (clicks, keys, wheel turns, drops, shortcuts) is swallowed, so that nothing
// can change the file list, start a second run or act on the readers under
// the running one. The Esc key alone passes, so that its watcher sees it.
#pragma once

#include <QObject>

class TRunGuard : public QObject {
 public:
  // Starts swallowing input application-wide.
  TRunGuard();
  ~TRunGuard() override;
  TRunGuard(const TRunGuard&) = delete;
  TRunGuard& operator=(const TRunGuard&) = delete;

  // Lets input through again, for the message boxes and the results window
  // that end a run.
  void Release();
  bool Active() const { return active_; }

  // Handles every pending message, with input swallowed while active.
  void Pump();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool active_ = true;
};
