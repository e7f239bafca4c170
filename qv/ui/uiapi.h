// UI API: small services the client's windows share: opening web links,
// playing an interface sound, anchoring a rectangle inside its parent, two
// art-drawing routines and the banner panels' frame procedure.
#pragma once
#include <stdint.h>

#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/img/imgsample.h"
#include "engine/sound/sound.h"
#include "qv/main/maincli.h"

enum : unsigned {
    // Global UI message: open a web page; param1 is its UTF-8 address.
    UI_MSG_OPEN_URL = 0x1000017B,
    UI_BANNER_ART_FILE = 205455,   // 1024 x 256 art of the banner
    UI_PANEL_ART_FILE = 164437,    // 128 x 128 art of the banner panels
    UI_URL_CHARS = 256,            // bytes of a link's address
    UI_FORM_FILE = 96337,          // the interface's forms ("SCREEN" among them)
    UI_MARKUP_IMAGE_FILE = 192402, // the mark-up text's image sheet (list bullet)
    UI_MODEL_EFFECTS_FILE = 206255,
};

// Web links by id (1-51, in the link language), by UTF-8 text or by UTF-16
// text: all broadcast UI_MSG_OPEN_URL, which the root frame opens.  A bad
// id or an empty text is an assertion and opens nothing.
void UiOpenUrl(unsigned urlId);
void UiOpenUrlText(const char* url);
void UiOpenUrlWide(const wchar_t* url);
// Whether the address points into the wiki (contains "wiki.").
bool UiUrlIsWiki(const char* url);

// Plays an interface sound (sound type 2, high priority, no handle kept:
// the result is null); unique keeps a second copy from starting while one
// plays.
HSound UiPlaySound(const wchar_t* name, bool unique);
// Sees every interface sound request before it is played (null: none);
// tests check the requests here, since the plays keep no handle.
typedef void (*UiPlaySoundHook)(const wchar_t* name, bool unique);
void UiSetPlaySoundHook(UiPlaySoundHook hook);

// Anchor flags (those of FrameSetPlacementEx) of a rectangle inside its
// parent: the nearer edge on each axis (2 left or 8 right, 4 bottom or 16
// top; the first one on a tie), or 0 for an axis on which the rectangle is
// nearer the centre than both edges, unless noCentring is set.
unsigned UiRectAnchorFlags(const Coord2f& position, const Coord2f& size, const Coord2f& parentSize,
                           bool noCentring);

// Draws the banner art into a content layer of the frame: 128 units high at
// the top of size, the left three quarters of the art on the left, the same
// mirrored on the right and the art's column at the share stretched between.
void UiArtDrawBanner(unsigned frameId, const Coord2f& size, unsigned layer);
// A quad over (0, 0)-(w, h) with count texture-coordinate sets; set i maps
// it onto the art rectangle origins[i] .. origins[i] + sizes[i] (count 1-8).
// The caller closes the geoset.
HGrGeoset UiArtDrawTiled(const Coord2f& size, unsigned count, const Coord2f* sizes, const Coord2f* origins);

// Frame procedure of the banner panels of several screens: draws the panel
// art as its content, keeps its client area inside the art's borders and
// has no non-client parts.
int UiPanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// ---- start-up and shut-down ----

// Starts the interface on the client context's thread: the UI context, a
// copy of the start record, the graphics device and its driver check, the
// frame system, the languages, the preferences the record carries, fonts,
// text styles and the form file.  False means the context has already
// been told to quit (an alert has said why).
bool UiStartup(const MainCliStartRecord* record);
// Takes down what UiStartup set up, in the reverse order of need.
void UiShutdown();
// Creates the game's device window (always storing the handle, or null,
// in *device first) and picks its mode from the preferences, falling back
// through a list of common full-screen modes.  safeMode forces 800 x 600.
bool UiCreateDevice(HGrDevice* device, bool safeMode);
// Creates the root frame and applies the screen form to it.
void UiCreateRoot();
// The driver check: whether the adapter (vendor, device) is to be warned
// about.  Six adapters always are; any other only when it differs from the
// LastDevice preference, which it then becomes, and it is of an unknown
// vendor or in the known bad ranges of the supported ones.
bool UiDriverWarningDue(unsigned vendor, unsigned device);
// Runs the driver check on the device; a warned adapter minimises the game
// window and asks the user whether to go on.  False when the user declined
// or the device did not come back.
bool UiCheckDriver(HGrDevice device);
// Sets the event engine's frame-rate limit for a wanted rate (0: none
// wanted), within the switch, the preference and the display's refresh.
void UiSetFrameRateLimit(unsigned fps);
// The UI's copy of the start record.
const MainCliStartRecord* UiGetStartRecord();
// The UI's copy of the start record (UiStartup takes it).
void UiSetStartRecord(const MainCliStartRecord* record);
// The automatic login handed the start record's password on: the UI's copy
// goes.
void UiStartRecordWipePassword();
// Handler of the device-error event: tells the user and ends the run.
void UiOnDriverError(const EventHdr& hdr, const void* data);
