// Reads the drawings of a work list, one job or several in parallel, and
// hands each drawing's report on in the order of the list.
#pragma once

#include <functional>
#include <vector>

#include "cli/drawing_report.h"
#include "cli/work_list.h"

// consume gets the reports in list order and returns false to stop early.
void ReadInListOrder(const std::vector<TWorkItem>& items, int jobs, const TReportRequest& request,
                     const std::function<bool(TDrawingReport&)>& consume);
