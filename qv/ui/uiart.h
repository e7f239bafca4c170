// Small art helpers of the game windows: the band art, selection and
// highlight frames, the corner mark beside a text, the toggle button and
// the framed panel and inset classes.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

struct HGrModel__;
typedef HGrModel__* HGrModel;

enum : unsigned {
    UI_ART_BAND_FILE = 164426,
    UI_ART_HIGHLIGHT_FILE = 122679,         // highlighted only
    UI_ART_SELECTED_FILE = 122681,          // selected only
    UI_ART_SELECTED_HIGHLIGHT_FILE = 122683,
    UI_ART_CORNER_FILE = 192402,
    UI_ART_TOGGLE_FILE = 151338,
};

// The 256 x 64 band art over (0, 0)-(width, 64) of a layer being built.
void UiArtDraw(unsigned frameId, float width, unsigned layer);
// A highlight frame 2 units outside rect: selected and highlighted, selected
// or highlighted art; neither draws nothing and returns false (out
// untouched).  With out the caller receives a reference to the model.
bool UiArtDrawHighlight(unsigned frameId, const FrameRectF* rect, unsigned layer, bool selected, bool highlighted,
                        HGrModel* out);
// A class that draws the corner mark left of a frame's text start.
int UiArtCornerProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// A 32 x 16 image button: image 2 disabled, 1 under the mouse, checked or
// pressed, else 0.
int UiArtToggleProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The framed panel: a class that draws the panel art over the whole frame
// on content layer 0 and keeps its children inside the frame by the
// insets {left 8, bottom 14, right 16, top 10}.  Windows name it as the
// base class of a list or push it on a frame.
enum : unsigned { UI_ART_PANEL_INSETS_LEFT = 8, UI_ART_PANEL_INSETS_BOTTOM = 14,
                  UI_ART_PANEL_INSETS_RIGHT = 16, UI_ART_PANEL_INSETS_TOP = 10 };
int UiArtPanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The framed inset: pushed on a frame (FramePushClass) it draws a frame of
// the UI art under the frame's own content, leaving the client area as it
// is.  The pushed parameter selects the art as the panel skin's class
// flags do (UI_CTL_PANEL_..., uictlskin.h): 0 the plain panel, 4 and 8 its
// other looks, 0x20 at half opacity (36 = look 4 at half opacity), 1 the
// overlay.
int UiArtInsetProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
