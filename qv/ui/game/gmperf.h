// Two small heads-up children of the game view: the performance overlay
// (code 7, only with the "perf" switch), a line of frame, traffic and
// server figures refreshed every second that also feeds a renderer graph
// of sound statistics; and the colour flash (code 9), a rectangle of one
// colour over the whole view that fades out.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "engine/gr/grperfgraph.h"

enum : unsigned {
    GM_PERF_LAYER = 8,
    GM_PERF_TEXT_FIGURES = 1115,    // frame, traffic: three numbers
    GM_PERF_TEXT_SERVER = 1864,     // two literal texts
    GM_PERF_GRAPH_SERIES = 5,
    GM_FLASH_LAYER = 1,
    GM_FLASH_CONTENT_LAYER = 8,
    // Global message: a colour flash, param1 the ARGB colour.
    GM_VIEW_UI_FLASH = 0x1000001F,
};

// Create parameter: none.
int GmPerfProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Create parameter: the address of the ARGB colour.
int GmFlashProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The game view's heads-up step: the overlay as child 7 when the program
// runs with the "perf" switch.
void GmPerfCreate(unsigned frame);
// The game view's flash messages: registered at creation, handled (true)
// from its procedure.
void GmPerfRegister(unsigned frame);
bool GmPerfOnUiMessage(unsigned frame, unsigned msg, uintptr_t param1);

// State read by tests: the graph while an overlay exists, and the
// overlays' current display line (null before the first decode).
HGrPerfGraph GmPerfGetGraph();
const wchar_t* GmPerfGetDisplayText(unsigned frame);
// Formats the server load as the overlay shows it ("%.2f%%" of load x 100).
void GmPerfFormatLoad(float load, wchar_t* out, unsigned chars);
