// Tool-tip frames: a fixed coded text, or a content object that rebuilds
// its text when a global UI message says so.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"

// Width limits by the tip frame's style.
enum : unsigned {
    UI_TIP_STYLE_NARROW = 0x1000,   // at most 200
    UI_TIP_STYLE_WIDE = 0x2000,     // at most 600; otherwise 400
};

// The object deletes itself in Delete.
class IUiTipContent {
public:
    virtual void Delete(unsigned flags) = 0;
    virtual const wchar_t* Text() = 0;
    // True when the text must be rebuilt.
    virtual bool Message(const FrameMsgHdr* hdr, uintptr_t param, int* result) = 0;
    virtual void WatchedMessages(TArray<unsigned>* messages) = 0;

protected:
    ~IUiTipContent() = default;
};

struct UiTipCreateParam;
typedef IUiTipContent* (*UiTipFactory)(const UiTipCreateParam* param);

// Create record of a factory tip; callers extend it with their own words.
struct UiTipCreateParam {
    UiTipFactory factory;
};

int UiTipTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiTipFactoryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
