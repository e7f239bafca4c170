// Page, selectable-text, label and fading-panel looks.
//
// UiCtlPageProc gives the page (tab) control the game's look: its metrics
// name UiCtlPageBodyProc, which the control pushes on every page, and
// UiCtlPageTabProc, pushed on every tab button.  UiCtlTextSelectableProc
// and UiCtlLabelProc are the looks of the selectable text and of labels.
// UiCtlFadePanelProc is a panel shown at 70 % opacity that fades to full
// opacity while the mouse is over it or any of its children.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    UI_ART_PAGE_BODY = 0x102113F,
    UI_ART_PAGE_TAB_CHECKED = 0x1021140,
    UI_ART_PAGE_TAB = 0x1021141,
};

int UiCtlPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlPageBodyProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlPageTabProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlTextSelectableProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlLabelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlFadePanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
