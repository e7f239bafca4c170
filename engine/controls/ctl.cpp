// Control framework: the two default class procedures and the focus walk.
//
// Every control's class chain ends in CtlDefProc, which swallows the
// default background (element 0), gives a tab-stop control the focus on a
// left click and turns Tab and Shift+Tab into a focus walk when the
// control sits in a dialog.  CtlDefDlgProc, on the dialog, puts the focus
// on its first focusable control when the dialog is activated, clicked or
// given the focus itself, and carries the dialog's enabled state down its
// tree.
//
// The walk goes through the frame tree in child order and offers each
// frame to a callback; children come before their parent, so a container
// that is itself a control is reached after its contents.  Only frames
// with the class CtlDefProc that are enabled and visible through all their
// ancestors are offered.  A walk wraps at the nearest dialog and stops when
// it comes back to where it started.
#include "engine/controls/ctl.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framemouse.h"

namespace {

struct FocusWalk {
    unsigned nextRel;       // to the following sibling
    unsigned childRel;      // to the first child in walking order
    CtlFocusProc callback;
    uintptr_t user;
};

FocusWalk MakeWalk(unsigned flags, CtlFocusProc callback, uintptr_t user) {
    bool backward = (flags & CTL_FOCUS_BACKWARD) != 0;
    return {backward ? FRAME_REL_CHILD_PREV : FRAME_REL_CHILD_NEXT,
            backward ? FRAME_REL_CHILD_LAST : FRAME_REL_CHILD_FIRST, callback, user};
}

// A frame takes part in the walk when it is a control that the user can
// reach: enabled and visible through its ancestors.
int Offer(const FocusWalk& walk, unsigned frameId) {
    if (!FrameHasClass(frameId, CtlDefProc) || !FrameTestStateFlags(frameId) || !FrameIsVisible(frameId))
        return 0;
    return walk.callback ? walk.callback(frameId, walk.user) : 0;
}

int Search(const FocusWalk& walk, unsigned frameId, unsigned stopId) {
    if (!frameId) {
        AssertFail("frameId", __FILE__, __LINE__);
        return 0;
    }
    if (frameId == stopId)
        return 1;
    for (unsigned child = FrameGetRelation(frameId, walk.childRel, 0); child;
         child = FrameGetRelation(frameId, walk.nextRel, child)) {
        if (Search(walk, child, stopId))
            return 1;
    }
    return Offer(walk, frameId);
}

unsigned FindDialog(unsigned frameId) {
    for (unsigned id = FrameGetParentId(frameId); id; id = FrameGetParentId(id)) {
        if (FrameHasClass(id, CtlDefDlgProc))
            return id;
    }
    return 0;
}

// The focus is neither on the dialog nor inside it.
bool FocusOutside(unsigned dialogId) {
    unsigned focus = FrameGetFocus();
    return !focus || !FrameIsAncestor(dialogId, focus);
}

void FocusFirst(unsigned dialogId) {
    CtlFocusNext(FrameGetRelation(dialogId, FRAME_REL_CHILD_FIRST, 0), 0, CtlFocusTake, 0);
}

}  // namespace

int CtlFocusSearch(unsigned frameId, unsigned stopId, unsigned flags, CtlFocusProc callback, uintptr_t user) {
    return Search(MakeWalk(flags, callback, user), frameId, stopId);
}

int CtlFocusNext(unsigned startId, unsigned flags, CtlFocusProc callback, uintptr_t user) {
    if (!startId)
        return 0;
    FocusWalk walk = MakeWalk(flags, callback, user);
    if (!(flags & CTL_FOCUS_SKIP_START)) {
        if (int result = Search(walk, startId, 0))
            return result;
    }
    unsigned cur = startId;
    for (;;) {
        unsigned parent = FrameGetParentId(cur);
        if (!parent)
            return 0;
        unsigned sib = FrameGetRelation(parent, walk.nextRel, cur);
        if (!sib) {
            if (!FrameHasClass(parent, CtlDefDlgProc)) {
                // Climb: the parent itself is not offered on the way out.
                cur = parent;
                continue;
            }
            sib = FrameGetRelation(parent, walk.childRel, 0);
            if (!sib) {
                AssertFail("frameId", __FILE__, __LINE__);
                return 0;
            }
        }
        if (sib == startId)
            return 1;
        for (unsigned child = FrameGetRelation(sib, walk.childRel, 0); child;
             child = FrameGetRelation(sib, walk.nextRel, child)) {
            if (int result = Search(walk, child, startId))
                return result;
        }
        if (int result = Offer(walk, sib))
            return result;
        cur = sib;
    }
}

int CtlFocusTake(unsigned frameId, uintptr_t user) {
    (void)user;
    if (!FrameTestStyles(frameId, CTL_STYLE_TABSTOP))
        return 0;
    FrameSetFocus(frameId);
    return 1;
}

void CtlDlgEnableTree(unsigned frameId, bool enabled) {
    for (unsigned child = FrameGetRelation(frameId, FRAME_REL_CHILD_FIRST, 0); child;
         child = FrameGetRelation(frameId, FRAME_REL_CHILD_NEXT, child)) {
        if (FrameTestStyles(child, FRAME_STYLE_POPUP))
            continue;
        FrameEnable(child, enabled ? 1 : 0);
        CtlDlgEnableTree(child, enabled);
    }
}

int CtlDefProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_DRAW_ELEMENT: {
        const FrameElementRecord* element = reinterpret_cast<const FrameElementRecord*>(param1);
        // Controls draw their own background; the frame system's solid
        // quad would cover it.
        if (element && element->element == 0)
            return 0;
        break;
    }
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, FrameElementProc);
        break;
    case FRAME_MSG_CREATE:
        ASSERT_MSG(FrameHasClass(hdr->frameId, CtlDefProc), "FrameHasClass(frameId, CtlDefProc)");
        break;
    case FRAME_MSG_KEY_DOWN: {
        const FrameKeyRecord* key = reinterpret_cast<const FrameKeyRecord*>(param1);
        if (key && key->key == CTL_KEY_TAB && FindDialog(hdr->frameId)) {
            if (key->modifiers == 0)
                CtlFocusNext(hdr->frameId, CTL_FOCUS_SKIP_START, CtlFocusTake, 0);
            else if (key->modifiers == CTL_MOD_SHIFT)
                CtlFocusNext(hdr->frameId, CTL_FOCUS_BACKWARD | CTL_FOCUS_SKIP_START, CtlFocusTake, 0);
        }
        break;
    }
    case FRAME_MSG_BUTTON_DOWN: {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
        if (mouse && mouse->button == 0 && (hdr->styles & CTL_STYLE_TABSTOP))
            FrameSetFocus(hdr->frameId);
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int CtlDefDlgProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_POPUP_ACTIVE:
        if (param1 && FocusOutside(hdr->frameId))
            FocusFirst(hdr->frameId);
        break;
    case FRAME_MSG_BUTTON_DOWN:
        if (FocusOutside(hdr->frameId))
            FocusFirst(hdr->frameId);
        break;
    case FRAME_MSG_CREATE:
        ASSERT_MSG(FrameHasClass(hdr->frameId, CtlDefDlgProc), "FrameHasClass(frameId, CtlDefDlgProc)");
        break;
    case FRAME_MSG_ENABLED:
        CtlDlgEnableTree(hdr->frameId, param1 != 0);
        break;
    case FRAME_MSG_KEY_FOCUS:
        if (param1) {
            FocusFirst(hdr->frameId);
            // No control could take it: the dialog keeps none either.
            if (FrameGetFocus() == hdr->frameId)
                FrameSetFocus(0);
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
