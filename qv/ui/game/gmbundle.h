// Bundle button: the heads-up element "Bundle" (child code 11 of the game
// view), one button shown while the controlled character carries a bundle
// and that drops the bundle when clicked.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_BUNDLE_CHILD_BUTTON = 0,         // a tool-tip button, text 762
    GM_BUNDLE_TEXT = 762,
};

// The fade of the button in and out, in seconds.
constexpr float GM_BUNDLE_FADE_SECONDS = 0.15f;

int GmBundleProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
