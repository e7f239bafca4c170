// Map, marker and compass messages.  Markers live in a table by marker id
// (charcliint.h: it grows to the id, up to CHAR_MARKER_ID_LIMIT); an entry
// is in use when its markerId equals its index, and the messages that change
// a marker ignore any other entry.  Data files the server names are asked
// of the download manager once each: requestedFileIds remembers them, in
// ascending order, across map changes.
#include "qv/char/cli/charclimarker.h"
#include "qv/char/cli/charclion.h"

#include <string.h>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qv/char/cli/charcliint.h"
#include "qv/download/dnapi.h"

namespace {

static_assert(CHAR_FILE_NEEDED_FLAGS == (DOWNLOAD_FLAG_HIGH_PRIORITY | DOWNLOAD_FLAG_NO_DEPENDENCIES),
              "flags of a file the server needs");

// The marker of an id when that entry is in use, else null.
MapMarker* CharMarkerFind(CharClientContext* context, uint32_t markerId) {
    if (markerId >= context->markers.size())
        return nullptr;
    MapMarker& marker = context->markers[markerId];
    return marker.markerId == markerId ? &marker : nullptr;
}

}  // namespace

void CharCliOnFlagPoint(const MapPoint& point) {
    CharClientContext* context = CharCliGetContext();
    context->partyFlag = {point.x, point.y, point.plane, 0};
    CharPosition copy = context->partyFlag;
    FrameBroadcastMessage(CHAR_UI_PARTY_FLAG, (uintptr_t)&copy, 0);
}

// ---- markers -----------------------------------------------------------------

void CharCliOnMarkerSet(uint32_t value, const MapPoint& point, uint32_t value2, uint32_t value3, uint32_t value4,
                        const wchar_t* text) {
    MapMarker* marker = CharCliMarkerGrow(CharCliGetContext(), value, "CharCliOnMarkerSet");
    if (!marker)
        return;
    marker->markerId = value;
    uint32_t location[4] = {0, 0, point.plane, 0};
    memcpy(&location[0], &point.x, 4);
    memcpy(&location[1], &point.y, 4);
    memcpy(marker->location, location, sizeof(location));
    marker->value1 = value2;
    marker->value2 = value3;
    marker->value3 = value4;
    marker->text.Set(text);
    FrameBroadcastMessage(CHAR_UI_MARKER, value, 0);
}

void CharCliOnMarkerRemove(uint32_t value) {
    MapMarker* marker = CharMarkerFind(CharCliGetContext(), value);
    if (!marker)
        return;
    *marker = MapMarker();
    FrameBroadcastMessage(CHAR_UI_MARKER, value, 0);
}

void CharCliOnMarkerValueA(uint32_t value, uint32_t value2) {
    MapMarker* marker = CharMarkerFind(CharCliGetContext(), value);
    if (!marker)
        return;
    marker->value1 = value2;
    FrameBroadcastMessage(CHAR_UI_MARKER, value, 0);
}

void CharCliOnMarkerValueB(uint32_t value, uint32_t value2) {
    MapMarker* marker = CharMarkerFind(CharCliGetContext(), value);
    if (!marker)
        return;
    marker->value3 = value2;
    FrameBroadcastMessage(CHAR_UI_MARKER, value, 0);
}

// ---- compass -------------------------------------------------------------------

void CharCliOnMinimapDraw(uint32_t value, uint32_t value2, uint32_t count, const CharKnot* knots) {
    const CharUiMinimapDraw record = {value, value2, count, knots};
    FrameBroadcastMessage(CHAR_UI_MINIMAP_DRAW, (uintptr_t)&record, 0);
}

void CharCliOnMinimapPing(const CharKnot& knot, uint32_t value) {
    const CharUiMinimapPing record = {knot.x, knot.y, value};
    FrameBroadcastMessage(CHAR_UI_MINIMAP_PING, (uintptr_t)&record, 0);
}

// ---- files and the map-entry reset ---------------------------------------------

void CharCliOnFileNeeded(uint32_t value) {
    TArray<uint32_t>& ids = CharCliGetContext()->requestedFileIds;
    unsigned lo = 0, hi = ids.Count();
    while (lo < hi) {
        const unsigned mid = lo + (hi - lo) / 2;
        if (ids[mid] < value)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < ids.Count() && ids[lo] == value)
        return;
    if (!ids.Grow(1)) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnFileNeeded(%u): no memory, not requested", value);
        return;
    }
    memmove(ids.Ptr() + lo + 1, ids.Ptr() + lo, (size_t)(ids.Count() - 1 - lo) * sizeof(uint32_t));
    ids[lo] = value;
    DownloadRequestFiles(1, &value, CHAR_FILE_NEEDED_FLAGS);
}

void CharCliOnMapReset() {
    CharClientContext* context = CharCliGetContext();
    std::vector<CharValueText>().swap(context->valueTextList);
    std::vector<CharKeyedText>().swap(context->keyedTextArray);
    CharPositionSetNone(&context->lastSentPosition);
    FrameBroadcastMessage(CHAR_UI_MAP_RESET, 0, 0);
}
