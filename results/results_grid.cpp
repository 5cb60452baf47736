#include "results/results_grid.h"
