// The walk's drawings and problems held back, in their order, while the
// index's snapshot is still being read: deciding what the index gives would
// make the walk wait for it, and the folders would not be listed meanwhile.
// Once the snapshot is there (or the walk has ended) they are handed on in
// the order the walk met them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "catalogue/index_snapshot.h"
#include "cli/work_list.h"

class THeldWalk {
 public:
  using TOnDrawings = std::function<void(std::vector<TWorkItem>& drawings)>;
  using TOnProblem = std::function<void(const std::string& message)>;

  // With snapshot null nothing is held.
  THeldWalk(const TIndexSnapshot* snapshot, TOnDrawings onDrawings, TOnProblem onProblem);

  // For BuildWorkList's callbacks, on the walk's thread.
  void Drawings(std::vector<TWorkItem>& drawings);
  void Problem(const std::string& message);
  // The walk has ended: waits for the snapshot and hands on what is held.
  void End();

 private:
  // True while the snapshot is being read; hands on what is held once it is not.
  bool Holding();
  void Release();

  struct THeld {
    std::vector<TWorkItem> Drawings;  // empty for a problem
    std::string Problem;
  };
  const TIndexSnapshot* snapshot_;
  TOnDrawings onDrawings_;
  TOnProblem onProblem_;
  std::vector<THeld> held_;
};
