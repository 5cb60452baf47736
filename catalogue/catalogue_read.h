// What the catalogue keeps of one loaded drawing: each definition's listed
// name, fingerprint, used mark and how often the drawing places it.
#pragma once

#include <vector>

#include "catalogue/catalogue_data.h"
#include "catalogue/indexed_drawing.h"
#include "readers/jwsunit.h"
#include "readers/jwwunit.h"

// Every usable definition of a drawing loaded in full, in list order. The
// placements are the block tree's nodes that resolve to the definition: its
// insertions in the drawing and inside every placed definition, at any
// depth (as far as the tree goes when it was cut at its bound).
std::vector<TCatalogueDefinition> CatalogueDefinitions(const TJwwData& drawing);
std::vector<TCatalogueDefinition> CatalogueDefinitions(const TJwsData& drawing);

// The same from what the index keeps of a drawing, without opening it: the
// placements from the block tree rebuilt from the kept insertions.
std::vector<TCatalogueDefinition> CatalogueDefinitions(const TIndexedDrawing& drawing);
