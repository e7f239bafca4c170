// The graphics tab of the Options window: the display page (resolution and
// window mode, refresh rate, multisampling, interface scale, overall quality)
// and, as its child 0 "Advanced", the quality page.  Every change applies to
// the live systems at once and is stored in the preferences; a display-mode
// change that needs confirmation stays only when the player keeps it within
// 15 seconds.
#pragma once
#include <stdint.h>

#include <vector>

#include "engine/frame/frame.h"

enum : unsigned {
    // Display page children.
    UI_OPTGR_CHILD_ADVANCED = 0,
    UI_OPTGR_CHILD_TIMEOUT = 8,
    UI_OPTGR_CHILD_FAILED = 9,
    UI_OPTGR_CHILD_RESOLUTION = 11,
    UI_OPTGR_CHILD_REFRESH = 12,
    UI_OPTGR_CHILD_MULTISAMPLE = 13,
    UI_OPTGR_CHILD_QUALITY = 14,
    UI_OPTGR_CHILD_SCALE = 15,

    // Results of UiOptGraphicsApply.
    UI_OPTGR_APPLY_FAILED = 0x1,       // the device cannot render the chosen mode
    UI_OPTGR_APPLY_CONFIRM = 0x2,      // the change waits for the player's confirmation

    UI_OPTGR_CONFIRM_SECONDS = 15,

    // Quality page message: re-read every control from the live settings.
    UI_OPTGR_MSG_QUALITY_REREAD = 70,
};

// One entry of the resolution list.
struct UiOptModeEntry {
    uint32_t mode;          // graphics device mode: full screen or windowed
    uint32_t windowStyle;   // windowed entries: window fill 0-2, else 0
    uint32_t width;         // full-screen resolution, 0 for windowed entries
    uint32_t height;
    uint32_t refreshFirst;  // the entry's run in the page's refresh-rate array
    uint32_t refreshCount;
};

// Frame procedures.  The display page creates its quality page itself.
int UiOptGraphicsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiOptQualityProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Applies the display page's selections to the device; returns
// UI_OPTGR_APPLY_* bits.
unsigned UiOptGraphicsApply(unsigned pageFrameId);

// Gamma slider (0-1000) from the device's 16.16 gamma (0 counts as 1.0)
// and back.
int UiOptGammaToSlider(unsigned gamma);
unsigned UiOptGammaFromSlider(int value);

// The resolution list's entries and their refresh-rate runs from a display
// mode enumerator (false past the last mode).
typedef bool (*UiOptModeEnumFunc)(unsigned index, unsigned* width, unsigned* height, unsigned* colorBits,
                                  unsigned* refreshRate);
void UiOptGraphicsBuildEntries(UiOptModeEnumFunc enumFunc, std::vector<UiOptModeEntry>* entries,
                               std::vector<uint32_t>* rates);

// Sets the overall quality preset 0-3 on the live systems and in the
// preferences.
void UiOptGraphicsSetPreset(int quality);
