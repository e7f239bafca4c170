// The frame system as a whole: start-up and shutdown, the per-frame update
// and drawing driven by the OS/input context's events, and the system-wide
// switches (interface visibility, UI language, font scale).
#pragma once
#include <stdint.h>

struct EventHdr;
struct HGrDevice__;

// Starts the frame system on a graphics device inside the active OS/input
// context: registers the event handlers, builds the root frame (id 1) and
// takes the back-buffer size last reported.
void FrameInitialize(HGrDevice__* device);
// Destroys the root and its subtree, frees the capture images, the frame
// models and the fonts.  Nothing when the frame system is not started.
void FrameShutdown();
bool FrameIsInitialized();
// Restores the step, rendering and show state of a fresh start (tests).
void FrameSystemReset();

// Interface show count: shown while >= 0.
void FrameShowInterface(bool show);
bool FrameIsInterfaceShown();

// use bit 0: keep the font set; bit 1 travels with message 64.
void FrameSetLanguage(unsigned language, unsigned use);
void FrameSetFontScale(int scaleStep);
int FrameGetFontScaleStep();
bool FrameIsFontScaleAuto();
void FrameFlushArtCache();

// Time step of the current tick (seconds): the smoothed step and the raw one.
float FrameGetTimeStep();
float FrameGetRawTimeStep();
// Whether the back buffer has a size, so that frames are drawn.
bool FrameIsRendering();
// Whether every rendered frame is being written to the "Capture" folder.
bool FrameIsCapturing();

// Message 60 and 61 records.
struct FrameTimeStepRecord {
    float step;
    float raw;
    void* period;           // EventPeriod of the frame event (message 60 only)
};
// Message 67 record.
struct FrameRenderRecord {
    float elapsed;
};
// Message 66 record.
struct FramePostedRecord {
    unsigned code;
    unsigned word;
    unsigned bytes;
    const void* data;
};
// Message 62 record.
struct FrameImeChangeRecord {
    unsigned oldState;
    unsigned newState;
};
// Message 64 record.
struct FrameLanguageRecord {
    unsigned language;
    unsigned flag;
};

// Event handlers bound by FrameInitialize.
void FrameOnTick(const EventHdr& hdr, const void* data);
void FrameOnFrame(const EventHdr& hdr, const void* data);
void FrameOnCursorVisible(const EventHdr& hdr, const void* data);
void FrameOnInputState(const EventHdr& hdr, const void* data);
void FrameOnPostedEvent(const EventHdr& hdr, const void* data);
void FrameOnScreenSize(const EventHdr& hdr, const void* data);
