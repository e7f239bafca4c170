// Forms: named placements of a dialog's child controls.  A form gives the
// dialog a design size (DefSize) and each control a position, a size, a
// minimum size and anchor letters that say how it follows its parent's
// edges.  Forms come from form files (profile text) or are registered in
// code; applying one hands each matching child its control record, and the
// rectangle code then asks the queries below.
#pragma once
#include <stdint.h>

struct Frame;

struct FormPair {
    int x, y;
};

// Control record flags (anchor letters B, L, R, T, S).
enum : uint32_t {
    CTL_SPEC_BOTTOM = 0x1,
    CTL_SPEC_LEFT = 0x2,
    CTL_SPEC_RIGHT = 0x4,
    CTL_SPEC_TOP = 0x8,
    CTL_SPEC_SCREEN = 0x10,
    CTL_SPEC_CHILD_ID = 0x80000000u,
};

// A control of a form registered in code.
struct FrameFormControl {
    uint32_t childId;
    int32_t x, y;
    uint32_t width, height;
    uint32_t flags;
    uint32_t minWidth, minHeight;
};

// path: a disk path or an archive pseudo-path.
void FrameLoadFormFile(const wchar_t* path);
// frame 0 is the root frame.  size: the DefSize {width, height}.
void FrameRegisterForm(unsigned frameId, const wchar_t* name, const int32_t* size, unsigned count,
                       const FrameFormControl* controls);
void FrameApplyForm(unsigned frameId, const wchar_t* name);
// Whether an applied form holds a control record for the frame (its place
// and size then come from that record).
bool FrameHasFormRecord(unsigned frameId);

// Loads every form of a form file.
void FormLoadFile(const wchar_t* path);
void FormRegister(const wchar_t* name, const int32_t* size, unsigned count, const FrameFormControl* controls);
void FormApply(Frame* frame, const wchar_t* name);

FormPair FormGetDefSize(const Frame* frame);
FormPair FormGetMinSize(const Frame* frame);
FormPair FormGetSize(const Frame* frame, FormPair parentSize);
// Top-left corner relative to the parent's top-left corner, y down.
FormPair FormGetPos(const Frame* frame, FormPair parentOrigin, FormPair parentSize, FormPair ownSize);

// Forgets every form (tests).
void FormResetAll();
