// Form queries of a frame: the design sizes and positions that an applied
// form gives a dialog and its controls.  Forms are not loaded yet, so no
// frame holds a control spec or a form: every query answers (0, 0), which
// the rectangle code reads as "the form does not say".
#pragma once

struct Frame;

struct FormPair {
    int x, y;
};

FormPair FormGetDefSize(const Frame* frame);
FormPair FormGetMinSize(const Frame* frame);
FormPair FormGetSize(const Frame* frame, FormPair parentSize);
// Top-left corner relative to the parent's top-left corner, y down.
FormPair FormGetPos(const Frame* frame, FormPair parentOrigin, FormPair parentSize, FormPair ownSize);
