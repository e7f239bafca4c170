// Agent names.  The name frame holds two mark-up text children, the name
// line (child 0) and the description (child 1, shown only when the record
// has one); the frame itself takes the mouse.  Placement is the avoidance
// pass's (the rectangle covers the name line; the description hangs below
// it); this file sizes and lays out the children, draws the highlight
// square and the framed background, and fades the name with distance.
#include "qv/ui/game/agenttext/atname.h"

#include <stddef.h>

#include <initializer_list>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avchardata.h"
#include "qv/agentview/avview.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/agenttext/atavoid.h"
#include "qv/ui/game/gmcam.h"

// The agent views build this record as their label message.
static_assert(sizeof(AtNameRecord) == sizeof(AvLabelMessage), "name record layout");
// Create and ApplyRecord read the agent views' label message through an AtNameRecord pointer, so a
// field moved in one struct alone would make them take other bytes for a string pointer.
static_assert(offsetof(AtNameRecord, name) == offsetof(AvLabelMessage, text), "name record layout");
static_assert(offsetof(AtNameRecord, description) == offsetof(AvLabelMessage, secondaryText),
              "name record layout");
static_assert(offsetof(AtNameRecord, descStyle) == offsetof(AvLabelMessage, secondaryWord), "name record layout");

namespace {

const unsigned AT_NAME_CHILD_STYLE = 0x300;
const unsigned AT_NAME_FORMAT_ADD = 0x10;
const float AT_NAME_MAX_WIDTH = 400.0f;
const float AT_NAME_DESC_GAP = 5.0f;
const int AT_NAME_STRONG_LAYER = -2;
const uint32_t AT_NAME_HIGHLIGHT_BIT = 0x80000000u;
// Content layers: the background in 0, the highlight square in 5.
const unsigned AT_NAME_LAYER_BACKGROUND_BIT = 0x1;
const unsigned AT_NAME_LAYER_HIGHLIGHT_BIT = 0x20;
// Layer number and mask bit belong together: layer 5 is bit 1 << 5 = 0x20. Draw tests the bit but
// draws into the layer, so the two constants must change as a pair.
const unsigned AT_NAME_LAYER_HIGHLIGHT = 5;
const unsigned AT_NAME_ART_OP = 7;
const Coord2u AT_NAME_ART_DIMS = {32, 32};
// Distance fade: opaque to 1000 units, 0.55 from 3000 (in squared units).
const float AT_NAME_FADE_NEAR2 = 1000000.0f;
// The squared far limit less the squared near limit: 9,000,000 - 1,000,000.
const float AT_NAME_FADE_SPAN2 = 8000000.0f;
const float AT_NAME_FADE_MIN = 0.55f;

// Lives from the create message to the destroy message. It stores no child ids: Name and Desc look
// the children up at each call and give 0 when one is missing. Between messages it relies on the
// inherited agent id and flag bits, and on the shown state of the description child.
class AtName : public AtAvoid {
public:
    explicit AtName(unsigned frameId) : AtAvoid(frameId) {}

    void Create(const AtNameRecord* record);
    void ApplyRecord(const AtNameRecord* record);
    void ApplyFadePreference();
    void UpdateDistanceOpacity();
    void Draw(const FrameContentRecord* record);
    void SizeQuery(const FrameSizeQuery* query);
    void Layout(const FrameClientChangedRecord* record);

    unsigned Name() const { return FrameGetChild(m_frameId, AT_NAME_CHILD_NAME); }
    unsigned Desc() const { return FrameGetChild(m_frameId, AT_NAME_CHILD_DESC); }
    // The child's shown state is what tells whether there is a description: ApplyRecord switches
    // it, and SizeQuery, Layout and Draw follow it. A hidden child may still hold the text of an
    // earlier record.
    bool DescShown() const {
        const unsigned desc = Desc();
        return desc && FrameIsShown(desc);
    }
};

bool AtNameHasText(const wchar_t* coded) {
    return coded && coded[0];
}

// A line's text, its colour (only with a non-zero alpha) and text style.
void AtNameSetLine(unsigned child, const wchar_t* coded, uint32_t color, uint32_t style) {
    CtlTextMlSetCodedText(child, coded);
    // Alpha 0 means that no colour was given: 0x00FF0000 is skipped, 0xFFFF0000 is set. Nothing
    // here puts an earlier colour back in that case.
    if (color >> 24)
        CtlTextMlSetFontColor(child, color);
    FrameSetTextStyle(child, (int)style);
}

void AtNameSetNameLine(unsigned child, const AtNameRecord* record) {
    CtlTextMlSetCodedText(child, record->name);
    if (record->nameColor >> 24)
        CtlTextMlSetFontColor(child, record->nameColor);
    CtlSetValue80(child, record->nameFormat | AT_NAME_FORMAT_ADD);
    FrameSetTextStyle(child, (int)record->nameStyle);
}

FrameSizeF AtNameNatural(unsigned child, float w, float h) {
    const FrameSizeF limits = {w, h};
    return FrameCalcDims(child, &limits);
}

void AtNameSetFlag(AtBase* text, uint32_t flag, bool on) {
    if (on)
        text->m_flags |= flag;
    else
        text->m_flags &= ~flag;
}

void AtName::Create(const AtNameRecord* record) {
    m_agent = record->agentId;
    const bool hasDesc = AtNameHasText(record->description);
    const unsigned name =
        FrameCreate(m_frameId, AT_NAME_CHILD_STYLE, AT_NAME_CHILD_NAME, CtlTextMlProc, nullptr, nullptr);
    // The description child is made even without a text, only hidden, because a later update may
    // bring one and ApplyRecord and SizeQuery both demand that the child exists.
    const unsigned desc = FrameCreate(m_frameId, AT_NAME_CHILD_STYLE | (hasDesc ? 0u : (unsigned)FRAME_STYLE_HIDDEN),
                                      AT_NAME_CHILD_DESC, CtlTextMlProc, nullptr, nullptr);
    for (unsigned child : {name, desc})
        if (child)
            FrameSetMouseFlags(child, 0, 0xFFFFFFFFu);
    ASSERT_MSG(record->name, "create.name");
    if (name && record->name)
        AtNameSetNameLine(name, record);
    if (desc && hasDesc)
        AtNameSetLine(desc, record->description, record->descColor, record->descStyle);
    FrameSetLayer(m_frameId, record->layer);
    // The comparison is signed: layers -2, 0 and 3 set the flag, -3 clears it. It depends on the
    // layer, so ApplyRecord works it out again for each update.
    AtNameSetFlag(this, AT_FLAG_BACKGROUND_STRONG, record->layer >= AT_NAME_STRONG_LAYER);
    AtNameSetFlag(this, AT_FLAG_BACKGROUND, record->background != 0);
    // The status message reports the highlight bit only later on, so the starting state has to be
    // asked for here.
    AtNameSetFlag(this, AT_FLAG_KIND, (AgentViewGetFlags(m_agent) & AT_NAME_HIGHLIGHT_BIT) != 0);
    Hide();
    AtNameSetFlag(this, AT_FLAG_INTERACTIVE, record->interactive != 0);
    // Needs m_agent, set at the top, because it may work out the distance opacity at once.
    ApplyFadePreference();
    FrameRegisterMessage(m_frameId, AGENT_TEXT_MSG_NAME_UPDATE);
    FrameRegisterMessage(m_frameId, PREF_MSG_FLAG_CHANGED);
}

// Takes over a whole new record except its agent id, which is not read: the frame stays with the
// agent it was created for. The highlight flag is left alone too, since it comes from the status
// word and not from the record.
void AtName::ApplyRecord(const AtNameRecord* record) {
    const unsigned name = Name(), desc = Desc();
    ASSERT(name);
    ASSERT_MSG(desc, "description");
    ASSERT_MSG(record->name, "msg.name");
    // An incomplete update is dropped before anything is changed, so the name keeps its previous
    // text, layer and flags.
    if (!name || !desc || !record->name)
        return;
    AtNameSetNameLine(name, record);
    if (AtNameHasText(record->description)) {
        AtNameSetLine(desc, record->description, record->descColor, record->descStyle);
        FrameShow(desc, 1);
    } else {
        FrameShow(desc, 0);
    }
    FrameSetLayer(m_frameId, record->layer);
    AtNameSetFlag(this, AT_FLAG_BACKGROUND_STRONG, record->layer >= AT_NAME_STRONG_LAYER);
    AtNameSetFlag(this, AT_FLAG_BACKGROUND, record->background != 0);
    AtNameSetFlag(this, AT_FLAG_INTERACTIVE, record->interactive != 0);
    // The background is redrawn because its flags may have changed. The highlight square hangs on
    // the right edge of the frame, which can move with the new text, so its layer is added when
    // the square is on.
    FrameInvalidateLayers(m_frameId, (m_flags & AT_FLAG_KIND) ? AT_NAME_LAYER_BACKGROUND_BIT |
                                                                    AT_NAME_LAYER_HIGHLIGHT_BIT
                                                              : AT_NAME_LAYER_BACKGROUND_BIT);
}

void AtName::ApplyFadePreference() {
    if (PrefGetFlag(AT_NAME_PREF_NO_FADE)) {
        // With the tick still registered, the next one would replace the full opacity by the
        // distance value.
        FrameUnregisterMessage(m_frameId, FRAME_MSG_TICK);
        FrameSetOpacity(m_frameId, 1.0f);
    } else {
        FrameRegisterMessage(m_frameId, FRAME_MSG_TICK);
        // Sets the opacity now, so that switching the fade on does not wait for the first tick.
        UpdateDistanceOpacity();
    }
}

void AtName::UpdateDistanceOpacity() {
    // An agent that went has no position: the name keeps its opacity while
    // it stays hidden.
    if (!AgentViewIsAgentValid(m_agent))
        return;
    MathVec3 eye, target, at;
    float fov;
    GmCamGetView(&eye, &target, &fov);
    AgentViewGetPosition(&at, m_agent);
    const float dx = eye.x - at.x, dy = eye.y - at.y, dz = eye.z - at.z;
    // The squared distance is passed as it is: the fade limits are squared as well, so no square
    // root is needed.
    FrameSetOpacity(m_frameId, AtNameDistanceOpacity(dx * dx + dy * dy + dz * dz));
}

void AtName::Draw(const FrameContentRecord* record) {
    const FrameRectF& r = record->frameRect;
    // The square shows only while the flag is set and its layer is among those being redrawn. For
    // a frame rectangle from (0, 0) to (100, 20) it runs from (98, -3) to (128, 27), 30 on each
    // side, and so overlaps the frame by 2 and stands out beyond it.
    if ((m_flags & AT_FLAG_KIND) && (record->layerMask & AT_NAME_LAYER_HIGHLIGHT_BIT)) {
        // A square of side (height + 10) at the right end of the text.
        const FrameRectF square = {r.x1 - 2, r.y0 - 3, r.x1 + (r.y1 - r.y0) + 8, r.y1 + 7};
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(AT_NAME_ART_HIGHLIGHT, path);
        FrameSetContentArt(m_frameId, &square, path, AT_NAME_ART_DIMS, FramePointF{0, 0}, FramePointF{32, 32},
                           AT_NAME_ART_OP, 0, AT_NAME_LAYER_HIGHLIGHT, nullptr);
    }
    // Only a name with a shown description gets the frame art, 7 wider on the left and right and 9
    // higher at top and bottom: a 100 x 20 rectangle gives 114 x 38.
    if ((m_flags & AT_FLAG_BACKGROUND) && DescShown() && (record->layerMask & AT_NAME_LAYER_BACKGROUND_BIT)) {
        const FrameRectF framed = {r.x0 - 7, r.y0 - 9, r.x1 + 7, r.y1 + 9};
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(AT_NAME_ART_FRAMED, path);
        FrameAddContentArt(m_frameId, &framed, path, AT_NAME_ART_DIMS, AT_NAME_ART_OP, 0, 0, nullptr);
    }
}

void AtName::SizeQuery(const FrameSizeQuery* query) {
    const unsigned name = Name(), desc = Desc();
    // Both children are required even when the description is hidden. Without them the answer is a
    // zero size, so the caller still gets a defined result.
    if (!name || !desc) {
        LogMsg(LOG_SEVERITY_WARNING, "AtName with no name or desc; child codes:");
        for (unsigned child : {name, desc})
            if (child)
                LogMsg(LOG_SEVERITY_WARNING, "%u", FrameGetChildId(child));
        ASSERT(name);
        ASSERT_MSG(desc, "desc");
        *query->result = FrameSizeF{0, 0};
        return;
    }
    // Both lines are measured against the same limit, at most 400 wide, so a long text cannot
    // claim the whole available width.
    const float w = query->availWidth < AT_NAME_MAX_WIDTH ? query->availWidth : AT_NAME_MAX_WIDTH;
    const FrameSizeF n = AtNameNatural(name, w, query->availHeight);
    const FrameSizeF d = DescShown() ? AtNameNatural(desc, w, query->availHeight) : FrameSizeF{0, 0};
    query->result->w = (n.w > d.w ? n.w : d.w) + 2;
    // The gap counts only when the description has a height. A name of 100 x 14 with a description
    // of 80 x 12 gives 102 x 32; the name alone gives 102 x 15.
    query->result->h = d.h + n.h + 1 + (d.h != 0 ? AT_NAME_DESC_GAP : 0);
}

// Mirrors the sums of SizeQuery, so a change to a margin or gap must be made in both. Here y grows
// upwards: the name goes to the top and the description gets what is left below it.
void AtName::Layout(const FrameClientChangedRecord* record) {
    const float w = record->clientWidth, h = record->clientHeight;
    const unsigned name = Name();
    if (!name)
        return;
    const float nameWidth = w - 2 < AT_NAME_MAX_WIDTH ? w - 2 : AT_NAME_MAX_WIDTH;
    const FrameSizeF n = AtNameNatural(name, nameWidth, h - 1);
    // With the 102 x 32 frame and a name 14 high, the name starts at y = 32 - 14 - 1 = 17.
    const FramePointF nameAt = {1, h - n.h - 1};
    FrameSetSize(name, &n);
    FrameSetPosition(name, &nameAt);
    if (DescShown()) {
        // The description takes the full inner width and the remaining height, not its natural
        // size: 32 - 14 - 1 - 5 = 12, placed from y = 1 to 13.
        const FrameSizeF d = {w - 2, h - n.h - 1 - AT_NAME_DESC_GAP};
        const FramePointF descAt = {1, 1};
        FrameSetSize(Desc(), &d);
        FrameSetPosition(Desc(), &descAt);
    }
}

}  // namespace

float AtNameDistanceOpacity(float d2) {
    float k = (d2 - AT_NAME_FADE_NEAR2) / AT_NAME_FADE_SPAN2;
    // Clamping holds the result between 0.55 and 1. At 2000 units d2 is 4,000,000, k is 3/8 and
    // the opacity is 0.625 * 0.45 + 0.55 = 0.83.
    k = k < 0 ? 0 : (k > 1 ? 1 : k);
    return (1 - k) * (1 - AT_NAME_FADE_MIN) + AT_NAME_FADE_MIN;
}

int AtNameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->param)        // the class-wide messages
        return FrameDefProc(hdr, param1, param2);
    AtName* text = static_cast<AtName*>(*hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // On create, param1 points to a pointer to the record; in the name update further down it
        // is the record itself.
        const AtNameRecord* record = param1 ? *reinterpret_cast<const AtNameRecord* const*>(param1) : nullptr;
        ASSERT_MSG(record, "msg.createParam");
        ASSERT(!text);
        // The local variable is set along with the frame's slot because AtBaseProc, called at the
        // end, must get the new object. The slot is filled before Create runs, so a message
        // arriving while the children are made finds the object.
        text = new AtName(hdr->frameId);
        *hdr->param = text;
        if (record)
            text->Create(record);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete text;
        *hdr->param = nullptr;
        // The object is gone by now, so the base gets null instead of the stale pointer still held
        // in text.
        return AtBaseProc(nullptr, hdr, param1, param2);
    case FRAME_MSG_CONTENT:
        if (text && param1)
            text->Draw(reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* notify = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // The children go only with the frame.
        if (notify && notify->notifyId == FRAME_NOTIFY_DESTROYED && !FrameIsDestroying(hdr->frameId))
            AssertFail("FrameIsDestroying(hdr.frameId)", __FILE__, __LINE__);
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (text && param1)
            text->Layout(reinterpret_cast<const FrameClientChangedRecord*>(param1));
        break;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        // Claims the message only when a result was written; otherwise the base handles it.
        if (text && query && query->result) {
            text->SizeQuery(query);
            return 1;
        }
        break;
    }
    case FRAME_MSG_TICK:
        if (text)
            text->UpdateDistanceOpacity();
        break;
    case AT_NAME_MSG_AGENT_STATUS: {
        const AvCharStatusMessage* status = reinterpret_cast<const AvCharStatusMessage*>(param1);
        if (!text || !status)
            return 1;
        ASSERT_MSG(status->agentId == text->m_agent, "msg.agentId == m_agent");
        AtNameSetFlag(text, AT_FLAG_KIND, (status->status & AT_NAME_HIGHLIGHT_BIT) != 0);
        // Redrawn whether the flag was set or cleared: clearing it must also take away a square
        // already drawn.
        FrameInvalidateLayers(hdr->frameId, AT_NAME_LAYER_HIGHLIGHT_BIT);
        return 1;
    }
    case AGENT_TEXT_MSG_NAME_UPDATE:
        if (text && param1)
            text->ApplyRecord(reinterpret_cast<const AtNameRecord*>(param1));
        return 1;
    case PREF_MSG_FLAG_CHANGED:
        // Other preference flags are ignored, though the message is answered in either case.
        if (text && param1 == AT_NAME_PREF_NO_FADE)
            text->ApplyFadePreference();
        return 1;
    default:
        break;
    }
    return AtBaseProc(text, hdr, param1, param2);
}
