// The game edit box for a picture of several controls: the art files its
// looks draw (fixtures of a colour each) and a focused box with its caret
// and the input-method indicator (traditional Chinese, conversion mode 3).  Both run inside a ScreenTest (frame system, archive and text system
// up); the box takes the keyboard focus.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

void EditBoxWriteArt();
// The colour of cell `cell` of one of those art files.
uint32_t EditBoxArtColour(unsigned id, unsigned cell = 0);
// An edit box under parent at rect (parent's client units, left-bottom),
// holding text and given the focus; 0 when it cannot be made.
unsigned EditBoxShowcase(unsigned parent, FrameRectF rect, const wchar_t* text);
// The input method's state that shows the indicator: call once a step has
// passed since EditBoxShowcase (the focus is taken in the step, and taking
// it resets the state).
void EditBoxShowIndicator();
