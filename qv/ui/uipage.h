// Shared page frames: small frame classes that the forms of several screens
// place by name.
//
// "DnStat" (UiDnStatProc) is the connection and download status icon: an
// image by the game connection's latency, a download picture while files
// are pending and for a few seconds after the last change, and a tool tip
// with the frame rate, latency, game server and the bytes still to fetch.
// "StClock" (UiClockProc) shows the local or the server's time of day by
// the ClockMode preference.  The page elements of the store, character
// creation and account pages are thin classes over the button skin and
// the text control, plus the logo and the top bar art.  UiSmoothDampStep
// is the critically damped spring the UI's model views move with.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Art files (archive file ids).
enum : unsigned {
    UI_DNSTAT_ART_LATENCY = 277147,     // 64 x 16: three 16 x 16 latency images
    UI_DNSTAT_ART_DOWNLOAD = 8976,      // the download picture's texture
    UI_PAGE_ART_LOGO = 134737,          // 512 x 128
    UI_PAGE_ART_TOPBAR = 200563,        // 256 x 8
};

enum : unsigned {
    UI_DNSTAT_CHILD_DOWNLOAD = 0,       // the download picture
    UI_DNSTAT_LATENCY_NONE = 3,         // latency class with no samples: no image
    UI_CLOCK_CHILD_TEXT = 0,
    UI_PAGE_LOGO_CHILD_TEXT = 0,
    UI_PAGE_LOGO_NOTIFY = 6,            // a mouse press on the logo
    UI_MSG_PAGE_LOGO_BUILT = 0x20000004,// module-local: the logo built its content
    UI_CLOCK_MODE_LOCAL = 1,
    UI_CLOCK_MODE_SERVER = 2,
};

// ---- status icon ----
int UiDnStatProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The status display is enabled by the root frame and the UI state
// machine; turning it off while downloads are tracked ends the tracking.
void UiDnStatEnable(bool enable);
// Latency class of a current and an average latency in ms: 0 below 250,
// 1 below 750, else 2; UI_DNSTAT_LATENCY_NONE when both are 0.
unsigned UiDnStatLatencyClass(unsigned current, unsigned average);
// The frame's latency class and whether its download picture shows.
unsigned UiDnStatGetLatencyClass(unsigned frameId);
bool UiDnStatIsDownloadShown(unsigned frameId);
// The coded text of the bytes still to fetch: string 47336 in KB below
// 1024000 bytes, else string 47337 in MB with one decimal; null for 0.
const wchar_t* UiDnStatEncodeProgress(uint32_t bytes);

// ---- clock ----
int UiClockProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// ---- page elements ----
int UiPageBtnCancelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiPageBtnNextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiPageBtnPrevProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiPageBtnCheckoutProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiPageWarningProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiPageLogoProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiPageTopBarProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// ---- smoothing ----
struct UiSmoothDamp {
    float smoothTime;       // seconds
    float current[3];
    float target[3];
    float velocity[3];
};
// Moves current towards target by a critically damped spring over dt
// seconds, in single precision.
void UiSmoothDampStep(UiSmoothDamp* damp, float dt);
