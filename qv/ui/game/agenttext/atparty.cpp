// Party tags.  A party of more than one shows the member count (child 4)
// and the party icon to its right (child 6); a lone player shows the name
// label (child 5).  The tag draws no background of its own.
#include "qv/ui/game/agenttext/atparty.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/ui/game/agenttext/atavoid.h"
#include "qv/ui/game/gmagentdoll.h"

namespace {

// One icon list shared by the party tags. AtPartyStartup must have made it before a tag for a
// party is created, since Create copies the handle as it is.
HFrameImageList s_partyIconList;

const unsigned AT_PARTY_ICON_STYLE = 0x300;
const unsigned AT_PARTY_COUNT_STYLE = 0xA4000;
const unsigned AT_PARTY_LABEL_STYLE = 0xA300;
const unsigned AT_PARTY_COUNT_TEXT_STYLE = 16;
const unsigned AT_PARTY_LABEL_FORMAT = 0x10;
const float AT_PARTY_PAD = 2.0f;
const float AT_PARTY_ICON_GAP = 3.0f;       // from the text's width
// The icon's 16 and 1 between it and the text: the text starts at 2 and the icon at the text's
// width + 3.
const float AT_PARTY_ICON_GROW = 17.0f;     // the icon and its gap
const float AT_PARTY_MARGIN = 4.0f;
// FrameImageListCreate: format, texture operation and flags.
const unsigned AT_PARTY_LIST_FORMAT = 17;
const unsigned AT_PARTY_LIST_TEX_OP = 7;

class AtParty : public AtAvoid {
public:
    explicit AtParty(unsigned frameId) : AtAvoid(frameId) {}
    void Create(const AtPartyRecord* record);
    // Create makes either the count or the label, so at most one is found. The result is 0 when
    // neither exists, and the layout and size code allow for that.
    unsigned TextChild() const {
        const unsigned count = FrameGetChild(m_frameId, AT_PARTY_CHILD_COUNT);
        return count ? count : FrameGetChild(m_frameId, AT_PARTY_CHILD_LABEL);
    }
    uint32_t m_color = 0;
};

// A missing child measures as zero, which lets the size query run without a text.
FrameSizeF AtPartyNatural(unsigned child, float w, float h) {
    const FrameSizeF limits = {w, h};
    return child ? FrameCalcDims(child, &limits) : FrameSizeF{0, 0};
}

void AtParty::Create(const AtPartyRecord* record) {
    m_agent = CharCliGetPlayerAgentId(record->playerId);
    // A count of 0 is treated like 1 and gets the name label. Icon and count text are made
    // independently, so one can exist without the other.
    if (record->count > 1) {
        const CtlImageListImage icon = {s_partyIconList, 0};
        FrameCreate(m_frameId, AT_PARTY_ICON_STYLE, AT_PARTY_CHILD_ICON, CtlImageListProc,
                    const_cast<CtlImageListImage*>(&icon), nullptr);
        if (const unsigned text = FrameCreate(m_frameId, AT_PARTY_COUNT_STYLE, AT_PARTY_CHILD_COUNT, CtlTextProc,
                                              nullptr, nullptr)) {
            // The arguments are pairs of parameter id and value, ended by 0u; without the end mark
            // the call would read past its arguments.
            CtlTextSetCodedText(text,
                                TextEncodeIdArgs(AT_PARTY_TEXT_COUNT, (unsigned)TEXT_PARAM_NUM1, record->count, 0u));
            CtlTextSetColor(text, record->color);
            CtlSetValue75(text, AT_PARTY_COUNT_TEXT_STYLE);
        }
    } else if (const unsigned label = FrameCreate(m_frameId, AT_PARTY_LABEL_STYLE, AT_PARTY_CHILD_LABEL,
                                                  GmAgentNameProc, nullptr, nullptr)) {
        // The label is created without a parameter, so the player, colour and format have to
        // follow as messages.
        FrameSendMessage(label, GM_AGENT_NAME_MSG_PLAYER, record->playerId, 0);
        FrameSendMessage(label, GM_AGENT_NAME_MSG_COLOR, record->color, 0);
        FrameSendMessage(label, GM_AGENT_NAME_MSG_FORMAT, AT_PARTY_LABEL_FORMAT, 0);
    }
    m_color = record->color;
    FrameSetTextStyle(m_frameId, 0);
    Hide();
    // The background flag draws nothing here: the tag answers the draw
    // message itself.
    m_flags |= AT_FLAG_BACKGROUND | AT_FLAG_INTERACTIVE | AT_FLAG_ANCHOR_TOP;
}

}  // namespace

void AtPartyStartup() {
    ASSERT(!s_partyIconList);
    // A repeated start keeps the existing list; making another would lose the only handle to the
    // first.
    if (s_partyIconList)
        return;
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(AT_PARTY_ART_ICON, path);
    const Coord2u size = {AT_PARTY_ICON_SIZE, AT_PARTY_ICON_SIZE};
    s_partyIconList = FrameImageListCreate(AT_PARTY_LIST_FORMAT, AT_PARTY_LIST_TEX_OP, 0, size, size, path, 1);
}

void AtPartyShutdown() {
    if (s_partyIconList)
        HandleClose(s_partyIconList);
    // Cleared so that a later AtPartyStartup passes its check and no tag picks up a closed handle.
    s_partyIconList = nullptr;
}

int AtPartyProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->param)        // the class-wide messages
        return FrameDefProc(hdr, param1, param2);
    AtParty* tag = static_cast<AtParty*>(*hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const AtPartyRecord* record = param1 ? *reinterpret_cast<const AtPartyRecord* const*>(param1) : nullptr;
        ASSERT_MSG(record, "msg.createParam");
        ASSERT(!tag);
        // Both the slot and the local variable are set: later messages find the tag through the
        // slot, and the AtBaseProc call at the end of this message uses the local one.
        tag = new AtParty(hdr->frameId);
        *hdr->param = tag;
        if (record)
            tag->Create(record);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete tag;
        *hdr->param = nullptr;
        // Null is passed because tag still holds the address of the deleted object.
        return AtBaseProc(nullptr, hdr, param1, param2);
    case FRAME_MSG_CONTENT:
        // Goes past AtBaseProc on purpose: Create sets the background flag, and the base must not
        // act on it here.
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CLIENT_CHANGED: {
        const FrameClientChangedRecord* size = reinterpret_cast<const FrameClientChangedRecord*>(param1);
        if (!tag || !size)
            break;
        const float w = size->clientWidth, h = size->clientHeight;
        const unsigned text = tag->TextChild();
        // The icon's place when there is no text child; otherwise it follows the text.
        float iconX = AT_PARTY_PAD;
        if (text) {
            const FrameSizeF t = AtPartyNatural(text, w, h);
            // Centred in height, like the icon below. In a client area 20 high, a text 12 high
            // starts at y = 4 and the 16 high icon at y = 2.
            const FramePointF at = {AT_PARTY_PAD, (h - t.h) * 0.5f};
            FrameSetSize(text, &t);
            FrameSetPosition(text, &at);
            // For a text 10 wide, which covers x = 2 to 12, the icon starts at 13 and ends at 29.
            iconX = t.w + AT_PARTY_ICON_GAP;
        }
        if (const unsigned icon = FrameGetChild(hdr->frameId, AT_PARTY_CHILD_ICON)) {
            const FrameSizeF s = {(float)AT_PARTY_ICON_SIZE, (float)AT_PARTY_ICON_SIZE};
            const FramePointF at = {iconX, (h - AT_PARTY_ICON_SIZE) * 0.5f};
            FrameSetSize(icon, &s);
            FrameSetPosition(icon, &at);
        }
        break;
    }
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (!tag || !query || !query->result)
            break;
        // The sums must match the placement above. A count of 10 x 12 with the icon gives 10 + 17
        // + 4 = 31 by 16 + 4 = 20, leaving 2 free on the right; a lone label of 40 x 12 gives 44 x
        // 16.
        FrameSizeF size = AtPartyNatural(tag->TextChild(), query->availWidth, query->availHeight);
        if (FrameGetChild(hdr->frameId, AT_PARTY_CHILD_ICON)) {
            size.w += AT_PARTY_ICON_GROW;
            // The icon sets the least height, so a low text does not cut it off.
            if (size.h < AT_PARTY_ICON_SIZE)
                size.h = AT_PARTY_ICON_SIZE;
        }
        size.w += AT_PARTY_MARGIN;
        size.h += AT_PARTY_MARGIN;
        *query->result = size;
        return 1;
    }
    default:
        break;
    }
    return AtBaseProc(tag, hdr, param1, param2);
}
