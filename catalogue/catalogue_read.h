// What the catalogue keeps of one loaded drawing: each definition's listed
// name, fingerprint, used mark and how often the drawing places it.
#pragma once

#include <vector>

#include "catalogue/catalogue_data.h"
#include "readers/jwsunit.h"
#include "readers/jwwunit.h"

// Every usable definition of a drawing loaded in full, in list order. The
// placements are the block tree's nodes that resolve to the definition: its
// insertions in the drawing and inside every placed definition, at any
// depth (as far as the tree goes when it was cut at its bound).
std::vector<TCatalogueDefinition> CatalogueDefinitions(const TJwwData& drawing);
std::vector<TCatalogueDefinition> CatalogueDefinitions(const TJwsData& drawing);
