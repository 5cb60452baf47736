/*
 * Queues drawings and problems in one list while the snapshot fills, and otherwise passes them
 * straight to the callbacks; the first call to find it filled empties the list before handing on
 * its own item, which keeps the walk's order.
 */
#include "cli/held_walk.h"

#include <utility>

THeldWalk::THeldWalk(const TIndexSnapshot* snapshot, TOnDrawings onDrawings, TOnProblem onProblem)
    : snapshot_(snapshot), onDrawings_(std::move(onDrawings)), onProblem_(std::move(onProblem)) {}

bool THeldWalk::Holding() {
  if (snapshot_ == nullptr) return false;
  if (!snapshot_->Filled()) return true;
  Release();
  return false;
}

void THeldWalk::Release() {
  // Moved out first, so that the list is empty again whatever the
  // callbacks do.
  std::vector<THeld> held = std::exchange(held_, {});
  for (THeld& h : held) {
    if (h.Drawings.empty())
      onProblem_(h.Problem);
    else
      onDrawings_(h.Drawings);
  }
}

void THeldWalk::Drawings(std::vector<TWorkItem>& drawings) {
  // An empty batch must not be queued: Release would take it for a problem and report an empty
  // message.
  if (drawings.empty()) return;
  if (!Holding()) return onDrawings_(drawings);
  held_.push_back({std::move(drawings), {}});
}

void THeldWalk::Problem(const std::string& message) {
  if (!Holding()) return onProblem_(message);
  held_.push_back({{}, message});
}

void THeldWalk::End() {
  if (snapshot_ != nullptr) snapshot_->AwaitFilled();
  Release();
}
