// Trapezoid map build: turns the walls, portal definitions and anchors of
// one path plane into its trapezoid map (trapezoids, neighbours, the
// point-location graph and the portal runs) and writes it as the plane's
// ten sub-chunks of the Bloated path layer.  The bytes are compared by
// checksum with the ones the map file was made from, so every decision of
// the build (order, tolerances, numbering) is fixed.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "engine/map/path/pathinput.h"
#include "engine/map/services/msprogress.h"

// The portal edges the planes of one bloat register for each other.
struct PathBuildEdgeTable;

PathBuildEdgeTable* PathBuildEdgeTableCreate();
void PathBuildEdgeTableDestroy(PathBuildEdgeTable* table);

// Builds plane mapIndex and appends its sub-chunks (stage as MsChunkWrite
// takes it) to buffer; false, with a log line, when the plane cannot be
// built.  progress (may be null) covers the plane's share.
bool PathBuildMap(unsigned stage, uint16_t mapIndex, unsigned segmentCount, const PathSegment* segments,
                  unsigned portalDefCount, const PathPortalDef* portalDefs, unsigned anchorCount,
                  const PathAnchor* anchors, MsProgress* progress, PathBuildEdgeTable* edgeTable,
                  TArray<uint8_t>* buffer);
