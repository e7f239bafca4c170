// The appearance group: the four pickers of the appearance word.  Clicking
// into a picker opens it and closes the others; the pickers are laid out in
// two columns at the page's sides, the lower picker of each 36 units above
// the bottom and the upper one 40 units above it.
#include "qv/ui/game/charcreate/crappearance.h"

#include <initializer_list>

#include "engine/frame/frameform.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "qv/ui/game/charcreate/crappearancepick.h"
#include "qv/ui/game/charcreate/crcontext.h"
#include "qv/ui/uictl.h"

namespace {

// Makes the pickers from a table, measures and places them, and turns mouse focus changes into
// open and close messages. CrAppearanceProc gives a focus change to OnMouseFocus on the instance,
// then passes the same message, like the others, to UiCtlInstance. The CharCreateContext from the
// create parameter goes on to each picker, which reads its choices from it. The children must
// exist before Layout runs, since Column finds them by child number and measures them.
const float APPEARANCE_SIDE = 20.0f;
const float APPEARANCE_BOTTOM = 36.0f;
const float APPEARANCE_GAP = 40.0f;

struct AppearancePicker {
    unsigned child, property, layout;
    const wchar_t* name;
};
// In the order the pickers are made.
const AppearancePicker APPEARANCE_PICKERS[CR_APPEARANCE_PICKERS] = {
    {CR_APPEARANCE_CHILD_SKIN_COLOR, CHAR_SLOT_SKIN_COLOR, 3, L"SkinColor"},
    {CR_APPEARANCE_CHILD_HAIR_STYLE, CHAR_SLOT_HAIR_STYLE, 5, L"HairStyle"},
    {CR_APPEARANCE_CHILD_HAIR_COLOR, CHAR_SLOT_HAIR_COLOR, 5, L"HairColor"},
    {CR_APPEARANCE_CHILD_FACE, CHAR_SLOT_FACE, 4, L"FaceType"},
};

class CAppearance : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnResized(uintptr_t) override { Layout(); }
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
    void OnMouseFocus(unsigned frameId) const;

private:
    unsigned Child(unsigned child) const { return FrameGetChild(m_frameId, child); }
    void Layout() const;
    void Column(unsigned lower, unsigned upper, bool left) const;

    CharCreateContext* m_context = nullptr;
};

void CAppearance::OnCreate(uintptr_t param) {
    const unsigned id = m_frameId;
    void* const* slot = reinterpret_cast<void* const*>(param);
    m_context = slot ? static_cast<CharCreateContext*>(*slot) : nullptr;
    if (!m_context) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    for (const AppearancePicker& p : APPEARANCE_PICKERS) {
        // This parameter lives on the stack for one pass of the loop, so the picker has to copy
        // its fields while FrameCreate runs; CrPickCreate does so.
        CrAppearancePickParam create = {m_context, p.property, p.layout};
        FrameCreate(id, 0, p.child, CrAppearancePickProc, &create, p.name);
    }
    FrameApplyForm(id, L"CharCreate-AppearanceGroup");
    static const unsigned messages[] = {CR_MSG_SEX, CR_MSG_PROFESSION, FRAME_MSG_MOUSE_FOCUS};
    for (unsigned msg : messages)
        FrameRegisterMessage(id, msg);
    Layout();
    // Pickers start closed. Without this message the page would show no heads until the mouse
    // focus first went into a picker.
    if (unsigned style = Child(CR_APPEARANCE_CHILD_HAIR_STYLE))
        FrameSendMessage(style, CR_PICK_MSG_OPEN, 1, 0);
}

void CAppearance::Column(unsigned lower, unsigned upper, bool left) const {
    float y = APPEARANCE_BOTTOM;
    for (unsigned child : {lower, upper}) {
        const unsigned picker = Child(child);
        // A missing picker does not advance y, so the other one of the column moves down into its
        // place.
        if (!picker)
            continue;
        // The page's client size (FrameGetClientRect gives the insets).
        FrameSizeF limits = {0, 0};
        FrameGetViewport(picker, nullptr, nullptr, &limits, nullptr);
        FrameRelayout(picker);
        const FrameSizeF size = FrameCalcDims(picker, &limits);
        // The right column is placed from its measured width: with a page 1000 wide and a picker
        // 300 wide, x is 1000 - 20 - 300 = 680. With a lower picker 200 high, the upper one starts
        // at 36 + 200 + 40 = 276.
        FramePointF at = {left ? APPEARANCE_SIDE : limits.w - APPEARANCE_SIDE - size.w, y};
        FrameSetPlacement(picker, &at, &size);
        y += size.h + APPEARANCE_GAP;
    }
}

void CAppearance::Layout() const {
    Column(CR_APPEARANCE_CHILD_HAIR_STYLE, CR_APPEARANCE_CHILD_HAIR_COLOR, true);
    Column(CR_APPEARANCE_CHILD_FACE, CR_APPEARANCE_CHILD_SKIN_COLOR, false);
}

// One picker open at a time: the one the player went into.
void CAppearance::OnMouseFocus(unsigned frameId) const {
    // The picker count stands for "none found", as valid child numbers end one below it.
    unsigned open = CR_APPEARANCE_PICKERS;
    for (unsigned child = 0; child < CR_APPEARANCE_PICKERS; ++child) {
        const unsigned picker = Child(child);
        if (picker && frameId && (frameId == picker || FrameIsAncestor(picker, frameId)))
            open = child;
    }
    // Focus outside the pickers changes nothing, so the last one opened stays open.
    if (open == CR_APPEARANCE_PICKERS)
        return;
    for (unsigned child = 0; child < CR_APPEARANCE_PICKERS; ++child)
        if (unsigned picker = Child(child))
            FrameSendMessage(picker, CR_PICK_MSG_OPEN, child == open ? 1 : 0, 0);
}

bool CAppearance::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t, uintptr_t) {
    switch (hdr->msgId) {
    case CR_MSG_SEX:
    case CR_MSG_PROFESSION:
        // Another sex or profession can change the number of candidates and with it a picker's
        // height, which moves the picker above it.
        Layout();
        return true;
    default:
        return false;
    }
}

}  // namespace

int CrAppearanceProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // The instance slot can be empty, so both the slot and its content are tested before the cast.
    if (hdr->msgId == FRAME_MSG_MOUSE_FOCUS && hdr->param && *hdr->param) {
        if (const FrameMouseFocusRecord* change = reinterpret_cast<const FrameMouseFocusRecord*>(param1))
            static_cast<CAppearance*>(static_cast<CUiCtl*>(*hdr->param))->OnMouseFocus(change->newId);
    }
    return UiCtlInstance<CAppearance>(hdr, param1, param2);
}
