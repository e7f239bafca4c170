// The state bar of character creation (see crstate.h).
//
// One button per creation state, side by side and centred in the bar.  The
// current state's button carries its label on a plate sized to the label;
// the others show a mark, with a second mark over it for the states already
// passed.  A press on a button jumps to its state.  On every state or profession change the buttons are
// told the current state, the bar is laid out again and the pre-game scene
// gets the camera of the state.
#include "qv/ui/game/charcreate/crstate.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/text/text.h"
#include "qv/ui/char/chpregame.h"
#include "qv/ui/game/charcreate/crcontext.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

// The layer numbers are used as bit positions: layers 1 and 2 make the mask 0x6 in
// CrStateButtonSetCurrent, and the content record's mask is tested the same way.
enum : unsigned {
    CR_STATE_SOUND_CLICK = 175328,
    CR_STATE_CAMERA_OVERVIEW = 0,
    CR_STATE_CAMERA_BODY = 1,
    CR_STATE_CAMERA_FACE = 2,
    CR_STATE_CAMERA_WHOLE = 3,
    CR_STATE_TEXT_STYLE = 8,
    CR_STATE_MARK_IMAGES = 4,
    CR_STATE_MARK_OPEN = 2,             // the mark of a state not current
    CR_STATE_MARK_PASSED = 1,           // drawn over it for a state already passed
    CR_STATE_ART_BLEND = 7,
    CR_STATE_LAYER_BACK = 1,
    CR_STATE_LAYER_OVER = 2,
};

// Indexed by state, not sorted by text id: state 0 shows text 348 and state 3 shows text 346.
const unsigned s_crStateLabels[CREATE_STATES] = {348, 349, 351, 346, 347, 350};
const float CR_STATE_MARK_SIZE = 32.0f;
const float CR_STATE_PLATE_MARGIN = 16.0f;  // each side of the label on its plate
const float CR_STATE_GAP = 4.0f;

// ---- the buttons ----

// The marks' image list, shared by the buttons of the bar.
HFrameImageList s_crStateMarks;
// Number of live buttons using s_crStateMarks. The first button created loads the list and the
// last one destroyed closes it.
unsigned s_crStateMarkUsers;

// One per button, kept in the frame's class data slot from create to destroy.
struct CrStateButton {
    unsigned index = 0;
    unsigned state = 0;
    // Starts out of range, so no button counts as current before the bar has spoken, and the first
    // valid state it is told always registers as a change.
    unsigned current = CREATE_STATES;
};

void CrStateArt(unsigned fileId, wchar_t path[ARCHIVE_PATH_CHARS]) {
    ArchiveFileIdToPath(fileId, path);
}

// Fills only the layers named in the record's mask, since the others keep their content. The
// current button gets a plate and no mark; any other gets a mark and, if its state comes before
// the current one, the passed mark on top.
void CrStateButtonContent(unsigned frameId, const CrStateButton* b, const FrameContentRecord* record) {
    const FrameRectF& r = record->frameRect;
    if (b->state == b->current) {
        if (record->layerMask & (1u << CR_STATE_LAYER_BACK)) {
            wchar_t path[ARCHIVE_PATH_CHARS];
            CrStateArt(CR_STATE_ART_PLATE, path);
            FrameAddContentArt(frameId, &r, path, Coord2u{CR_STATE_PLATE_ART_W, CR_STATE_PLATE_ART_H},
                               CR_STATE_ART_BLEND, 0, CR_STATE_LAYER_BACK, nullptr);
        }
        return;
    }
    // The list may have failed to load; a button that is not current then stays blank, while the
    // plate does not depend on it.
    if (!s_crStateMarks)
        return;
    // The mark keeps its 32 units whatever the frame's size: in a frame 100 wide and 32 high it
    // covers x from 34 to 66 and y from 0 to 32.
    const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2, half = CR_STATE_MARK_SIZE / 2;
    const FrameRectF mark = {cx - half, cy - half, cx + half, cy + half};
    if (record->layerMask & (1u << CR_STATE_LAYER_BACK))
        FrameAddContentModel(frameId, &mark, s_crStateMarks, CR_STATE_MARK_OPEN, CR_STATE_LAYER_BACK, nullptr);
    // With state 3 current, states 0 to 2 get the second mark and states 4 and 5 only the first.
    if ((record->layerMask & (1u << CR_STATE_LAYER_OVER)) && b->state < b->current)
        FrameAddContentModel(frameId, &mark, s_crStateMarks, CR_STATE_MARK_PASSED, CR_STATE_LAYER_OVER, nullptr);
}

// Touches the label only when this button gains or loses the current state. Going from state 2 to
// 3 clears button 2, labels button 3 and leaves the text of the rest alone.
void CrStateButtonSetCurrent(unsigned frameId, CrStateButton* b, unsigned current) {
    if (current == b->current)
        return;
    const bool wasLabelled = b->state == b->current;
    b->current = current;
    const bool labelled = b->state == current;
    if (labelled != wasLabelled)
    {
        if (labelled)
            CtlBtnSetCodedText(frameId, TextEncodeId(s_crStateLabels[b->state]));
        else
            CtlBtnSetText(frameId, L"");
    }
    // Redrawn even when the label stayed, because the passed mark also depends on the current
    // state.
    FrameInvalidateLayers(frameId, (1u << CR_STATE_LAYER_BACK) | (1u << CR_STATE_LAYER_OVER));
}

}  // namespace

// Adds marks, plate and width to the standard button, which receives what is passed on through
// FrameDefProc. The record is null before create and after a refused create, so each case tests
// it.
int CrStateButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    CrStateButton* b = hdr->param ? static_cast<CrStateButton*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlBtnProc);
        // The button below would take the parameter for a coded label: it
        // starts without one.
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1))
            query->baseCreateParam = nullptr;
        return 0;
    case FRAME_MSG_CREATE: {
        // The parameter is the address of a pointer to the struct. All checks come before the
        // allocation, so a refused button leaves the slot empty and does not count as a user of
        // the marks.
        const CrStateButtonParam* p =
            param1 ? *reinterpret_cast<const CrStateButtonParam* const*>(param1) : nullptr;
        if (!p || !hdr->param) {
            AssertFail("msg.createParam", __FILE__, __LINE__);
            return 0;
        }
        if (!(p->layoutType < CR_STATE_LAYOUT_TYPES)) {
            AssertFail("createParam.layoutType < LAYOUT_TYPES", __FILE__, __LINE__);
            return 0;
        }
        if (!(p->state < CREATE_STATES)) {
            AssertFail("createParam.state < CREATE_STATES", __FILE__, __LINE__);
            return 0;
        }
        b = new CrStateButton();
        b->index = p->index;
        b->state = p->state;
        *hdr->param = b;
        // True for the first user only. If loading fails the button still counts, so later buttons
        // do not retry while any remain. The art of 128 x 32 holds four cells of 32 x 32.
        if (!s_crStateMarkUsers++) {
            wchar_t path[ARCHIVE_PATH_CHARS];
            CrStateArt(CR_STATE_ART_MARKS, path);
            s_crStateMarks = FrameImageListCreate(IMG_FMT_COLOR | IMG_FMT_ALPHA | IMG_FMT_ALPHA_MULTIBIT,
                                                  CR_STATE_ART_BLEND, 0, Coord2u{32, 32},
                                                  Coord2u{CR_STATE_MARKS_ART_W, CR_STATE_MARKS_ART_H}, path,
                                                  CR_STATE_MARK_IMAGES);
            if (!s_crStateMarks)
                LogMsg(LOG_SEVERITY_WARNING, "CrState: no mark images from art %u", (unsigned)CR_STATE_ART_MARKS);
        }
        // The button below handles its own creation before the text style is set on the frame.
        const int result = FrameDefProc(hdr, param1, param2);
        FrameSetTextStyle(hdr->frameId, CR_STATE_TEXT_STYLE);
        return result;
    }
    case FRAME_MSG_DESTROY:
        // Only a button that completed its create has a record, which keeps the user count in
        // balance.
        if (b) {
            delete b;
            *hdr->param = nullptr;
            if (s_crStateMarkUsers && !--s_crStateMarkUsers && s_crStateMarks) {
                HandleClose(s_crStateMarks);
                s_crStateMarks = nullptr;
            }
        }
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_DRAW_ELEMENT: {
        // The bar draws its own marks and plates: no button box.
        const FrameElementRecord* element = reinterpret_cast<const FrameElementRecord*>(param1);
        if (element && element->element == CTL_BTN_ELEMENT_BACKGROUND)
            return 1;
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_CONTENT:
        if (b && param1)
            CrStateButtonContent(hdr->frameId, b, reinterpret_cast<const FrameContentRecord*>(param1));
        return FrameDefProc(hdr, param1, param2);
    case CR_STATE_BUTTON_MSG_CURRENT:
        if (b)
            CrStateButtonSetCurrent(hdr->frameId, b, (unsigned)param1);
        return 0;
    case CR_STATE_BUTTON_MSG_WIDTH:
        // The mark's width, or the plate's: the label and its margins.
        if (float* out = reinterpret_cast<float*>(param2)) {
            *out = CR_STATE_MARK_SIZE;
            // A label 50 wide gives a plate of 50 + 2 * 16 = 82. An empty label would give 32,
            // which is no more than the mark, so the width never falls below 32.
            if (b && b->state == b->current) {
                // The generous width limit lets the label be measured at its natural length within
                // the height of one mark.
                const FrameSizeF limits = {4096.0f, CR_STATE_MARK_SIZE};
                const float label = FrameCalcDims(hdr->frameId, &limits).w + 2 * CR_STATE_PLATE_MARGIN;
                if (label > *out)
                    *out = label;
            }
        }
        return 0;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

namespace {

// ---- the bar ----

class CCrState : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnChildNotify(uintptr_t param) override;
    // A missing record keeps the previous size, and the buttons are placed again either way.
    void OnResized(uintptr_t param) override {
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param))
            m_size = {r->clientWidth, r->clientHeight};
        Layout();
    }
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    void Update();
    void Layout();

    CharCreateContext* m_context = nullptr;
    FrameSizeF m_size = {0, 0};         // the client area as last laid out
    // Once set it stays set for the life of the bar.
    bool m_shownLater = false;          // one of states 3, 4, 5 was shown
};

// Creates the buttons with the state number as child id; OnChildNotify and Update rely on this to
// turn an id into a state and back.
void CCrState::OnCreate(uintptr_t param) {
    m_context = param ? *reinterpret_cast<CharCreateContext* const*>(param) : nullptr;
    if (!m_context) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    const unsigned id = m_frameId;
    for (unsigned i = 0; i < CREATE_STATES; ++i) {
        CrStateButtonParam button = {i, i, CR_STATE_LAYOUT_BAR};
        FrameCreate(id, 0, i, CrStateButtonProc, &button, nullptr);
    }
    FrameRegisterMessage(id, CR_MSG_STATE);
    FrameRegisterMessage(id, CR_MSG_PROFESSION);
    // Called directly because no state message has reached the bar yet and the buttons do not know
    // the current state.
    Update();
}

void CCrState::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n || !m_context || n->childId >= CREATE_STATES)
        return;
    if (n->notifyId == FRAME_NOTIFY_LAYOUT) {     // a label arrived: its plate's width changed
        Layout();
        return;
    }
    // A press of the left button on a state's button goes to that state.
    const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(n->param1);
    // The mouse record is read only after the notification id has matched; for other ids param1
    // need not point to one.
    if (n->notifyId != FRAME_NOTIFY_MOUSE || !mouse || mouse->button != 0)
        return;
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(CR_STATE_SOUND_CLICK, path);
    UiPlaySound(path, false);
    // The buttons are not told here. They change when CR_MSG_STATE reaches the bar and runs
    // Update.
    m_context->SetState(n->childId);
}

// The buttons must hear the new state before Layout asks their widths, because only the current
// button answers with its plate's width. A state out of range changes nothing.
void CCrState::Update() {
    const unsigned state = m_context->GetState();
    if (state >= CREATE_STATES)
        return;
    for (unsigned i = 0; i < CREATE_STATES; ++i)
        if (unsigned button = FrameGetChild(m_frameId, i))
            FrameSendMessage(button, CR_STATE_BUTTON_MSG_CURRENT, state, 0);
    Layout();
    // Three states have a fixed camera. The others show the overview until one of the later states
    // has been visited, and from then on the whole figure: returning to the first state does not
    // bring the overview back.
    unsigned camera;
    if (state == CREATE_STATE_NAME)
        camera = CR_STATE_CAMERA_WHOLE;
    else if (state == CREATE_STATE_APPEARANCE)
        camera = CR_STATE_CAMERA_FACE;
    else if (state == CREATE_STATE_BODY)
        camera = CR_STATE_CAMERA_BODY;
    else
        camera = m_shownLater ? CR_STATE_CAMERA_WHOLE : CR_STATE_CAMERA_OVERVIEW;
    if (state >= CREATE_STATE_APPEARANCE)
        m_shownLater = true;
    // The scene frame may be absent; the bar then works without moving a camera.
    if (unsigned scene = m_context->GetSceneFrame())
        FrameSendMessage(scene, PREGAME_MSG_CAMERA_STATE, camera, 0);
}

// The buttons side by side, centred in the bar.
void CCrState::Layout() {
    // A resize can reach a bar that was created without a context and has no buttons.
    if (!m_context)
        return;
    const FrameSizeF bar = m_size;
    // Each width is preset to the mark's, so a button that is missing still takes up its place in
    // the row.
    float widths[CREATE_STATES];
    float total = 0;
    for (unsigned i = 0; i < CREATE_STATES; ++i) {
        widths[i] = CR_STATE_MARK_SIZE;
        if (unsigned button = FrameGetChild(m_frameId, i))
            FrameSendMessage(button, CR_STATE_BUTTON_MSG_WIDTH, 0, (uintptr_t)&widths[i]);
        // The gap goes between buttons only. Five marks and a plate of 82 make 5 * 32 + 82 + 5 * 4
        // = 262.
        total += widths[i] + (i ? CR_STATE_GAP : 0);
    }
    // In a bar 400 wide a row of 262 starts at x = 69. A row wider than the bar gets a negative
    // start and overhangs equally on both sides.
    float x = (bar.w - total) / 2;
    for (unsigned i = 0; i < CREATE_STATES; ++i) {
        if (unsigned button = FrameGetChild(m_frameId, i)) {
            FramePointF at = {x, (bar.h - CR_STATE_MARK_SIZE) / 2};
            FrameSizeF size = {widths[i], CR_STATE_MARK_SIZE};
            FrameSetPlacement(button, &at, &size);
        }
        x += widths[i] + CR_STATE_GAP;
    }
}

// Claims only the two messages registered in OnCreate. A profession change goes through the same
// full update as a state change.
bool CCrState::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t, uintptr_t) {
    if (!m_context)
        return false;
    if (hdr->msgId == CR_MSG_STATE || hdr->msgId == CR_MSG_PROFESSION) {
        Update();
        return true;
    }
    return false;
}

}  // namespace

int CrStateProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CCrState>(hdr, param1, param2);
}
