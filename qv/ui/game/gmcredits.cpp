// Credits roll.  The roll keeps a scroll position that grows with the
// clock on every tick and becomes the offset of its children, so the list
// inside rises with it.  The layout (frame message 51) places the list at
// (0, -list height) and sets the end position to the roll's height plus
// the list's height: the offset at which the list's lower edge has passed
// the roll's upper edge.  The clock difference is taken as an unsigned
// count, so a pause of the program is caught up at once.
#include "qv/ui/game/gmcredits.h"

#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlinstance.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "qv/const/constmanifest.h"
#include "qv/ui/game/credits/creditscategory.h"

namespace {

enum : unsigned { GM_CREDITS_LIST_STYLE = 0x100 };

class CGmCreditsRoll : public CCtlInstanceBase {
public:
    // After construction: the frame's children talk to it as they are made.
    void Start() {
        m_list = FrameCreate(m_frameId, GM_CREDITS_LIST_STYLE, GM_CREDITS_CHILD_LIST, CtlFrameListProc, nullptr,
                             L"CreditsList");
        if (m_list)
            FrameSetMouseFlags(m_list, 0, 0xFFFFFFFFu);
        FrameSetMouseFlags(m_frameId, 0, 0xFFFFFFFFu);
        FrameRegisterMessage(m_frameId, FRAME_MSG_TICK);
        m_lastTick = TimeGetMs();
    }

    void OnMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) override {
        (void)param2;
        if (hdr->msgId == GM_CREDITS_MSG_FILL)
            Fill((unsigned)param1);
    }

    void Fill(unsigned chapter) {
        if (!m_list)
            return;
        // The chapter comes from the mission client, that is from the server.
        if (chapter < GM_CREDITS_CHAPTER_FIRST || chapter > GM_CREDITS_CHAPTER_LAST) {
            LogMsg(LOG_SEVERITY_WARNING, "GmCreditsRoll: chapter %u out of range, nothing shown", chapter);
            return;
        }
        FrameSendMessage(m_list, CTL_FRAMELIST_MSG_CLEAR, 0, 0);
        unsigned cursor = 0;
        while (const ConstManifestRecord* record = ConstManifestFind(chapter, &cursor))
            CtlFrameListAddItem(m_list, 0, cursor, CreditsCategoryProc, (void*)record);
    }

    void Layout(const FrameClientChangedRecord* rec) {
        if (!m_list || !rec)
            return;
        const FrameSizeF limits = {rec->clientWidth, 0.0f};    // no height limit
        const FrameSizeF size = FrameCalcDims(m_list, &limits);
        const FramePointF position = {0.0f, -size.h};
        FrameSetPlacement(m_list, &position, &size);
        m_end = rec->clientHeight + size.h;
        m_laidOut = true;
    }

    void Tick() {
        const unsigned now = TimeGetMs();
        const unsigned elapsed = now - m_lastTick;
        m_lastTick = now;
        m_position += (float)elapsed * (float)GM_CREDITS_UNITS_PER_SECOND / 1000.0f;
        // Before its first layout the roll has no end yet: it cannot have
        // passed it.
        if (m_laidOut && m_position > m_end) {
            FrameDestroy(m_frameId);
            return;
        }
        const FramePointF offset = {0.0f, m_position};
        FrameSetChildOffset(m_frameId, &offset);
    }

    unsigned m_list = 0;
    float m_position = 0.0f;
    float m_end = 0.0f;
    unsigned m_lastTick = 0;
    bool m_laidOut = false;
};

}  // namespace

int GmCreditsRollProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        const int result = CtlInstance<CGmCreditsRoll>(hdr, param1, param2);
        if (hdr->param && *hdr->param)
            static_cast<CGmCreditsRoll*>(CtlInstanceGetBase(hdr))->Start();
        return result;
    }
    // Placement may reach the frame while its object is being made.
    if ((hdr->msgId == FRAME_MSG_CLIENT_CHANGED || hdr->msgId == FRAME_MSG_TICK) && hdr->param && *hdr->param) {
        if (CCtlInstanceBase* base = CtlInstanceGetBase(hdr)) {
            CGmCreditsRoll* roll = static_cast<CGmCreditsRoll*>(base);
            if (hdr->msgId == FRAME_MSG_TICK) {
                roll->Tick();
                return 1;
            }
            roll->Layout((const FrameClientChangedRecord*)param1);
        }
    }
    return CtlInstanceDispatch(hdr, param1, param2);
}
