// Moves the results window's preview pane through rows of a drawing as a
// user holding an arrow key does, zooming now and then, under the offscreen
// platform, and measures how long the window thread spends on each event it
// handles: the benchmark of the window thread's budget. Qt stays behind this
// header.
#pragma once

#include <string>
#include <vector>

struct TRowMovePlan {
  std::string Cp932Path;
  std::vector<std::string> BlockNames;  // the drawing's definitions, in order
  int RowMoves = 60;
  int MillisecondsPerRow = 30;  // a held key's repeat
  int Width = 600, Height = 400;
};

struct TRowMoveTiming {
  double LongestEventMs = 0;      // the longest single event on the window thread
  double LongestRowChangeMs = 0;  // the longest ShowDefinition call
  double SettleMs = 0;            // from the last row change to its picture shown
  int Events = 0;
  int Rows = 0;
  bool LastPictureShown = false;
};

// Starts a GUI application on the offscreen platform unless the environment
// names a platform; argc and argv as main got them.
TRowMoveTiming MeasurePreviewRowMoves(int& argc, char** argv, const TRowMovePlan& plan);
