// Image-list control: one image of an image list drawn over the whole
// frame.  Like the image control it never takes the mouse and tells its
// parent about the mouse (notifications 6, 7 and 8 of ctlimg.h).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

struct HFrameImageList__;
typedef HFrameImageList__* HFrameImageList;

// Messages of the image-list control.
enum : unsigned {
    CTL_IMGLIST_MSG_GET_IMAGE = 70,         // param2 &CtlImageListImage (a new reference)
    CTL_IMGLIST_MSG_GET_INDEX = 71,         // param2 &int32_t
    CTL_IMGLIST_MSG_SET_INDEX = 72,         // param1 index
    CTL_IMGLIST_MSG_SET_IMAGE = 73,         // param1 &CtlImageListImage (CtlSetPair73)
};

// The create parameter and messages 70 and 73 (the {a, b} record of
// CtlSetPair73: two pointer-sized words).
struct CtlImageListImage {
    HFrameImageList imageList;  // null: none
    intptr_t index;             // -1: none
};

int CtlImageListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
void CtlImageListSetImage(unsigned frameId, HFrameImageList imageList, int index);
