// The game's small controls laid out for a shared picture: a test on the
// screen harness writes their fixture art into the default archive, then
// builds the controls in an area of a parent frame.
#pragma once
#include <stdint.h>

#include "engine/frame/framerect.h"

// Writes a fixture for every art file the small controls draw (each a
// distinct solid pattern), the button, expand-button and tool-tip art they
// build on included.
void QvUiCtlSmallWriteArt();
// The colour of cell `cell` of a small control's fixture art.
uint32_t QvUiCtlSmallArtColour(unsigned id, unsigned cell = 0);
// Registers the group header's form (a name beside its open box).
void QvUiCtlSmallRegisterForm();
// Dividers, a warning hint with its close box, bullets, an open group
// header named by coded text groupName, stat lines, a section band and a
// selection ring, inside area (units of the parent's client area).
void QvUiCtlSmallBuildPicture(unsigned parent, FrameRectF area, const wchar_t* groupName);
