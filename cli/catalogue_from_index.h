// tessaro-cli --index FILE --catalogue DIR: a drawing the index holds
// unchanged is catalogued from what the index keeps, and its pictures are
// those already in the catalogue's folder (named by content), so that the
// catalogue of an unchanged library opens no drawing. The drawing is read
// only when a picture of its contents is missing or what the index keeps
// does not decode.
#pragma once

#include "cli/drawing_report.h"

class TDrawingIndex;

// Fills report.CatalogueDefinitions (and PictureFailures) of a report taken
// from the index; anything else is left as it is.
void CatalogueFromIndex(TDrawingReport& report, TDrawingIndex* index, const TReportRequest& request);
