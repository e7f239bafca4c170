// Upkeep tool tip (gmupkeepinfo.h): three text lines, one below the other,
// measured and placed with the same margin flags so that the size the tip
// asks for is the size its lines take.  The second line names the target
// only when its view is a character's; gadgets and items read a fixed text.
#include "qv/ui/game/gmupkeepinfo.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framefont.h"
#include "engine/text/text.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avview.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constskill.h"
#include "qv/ui/game/controls/gmskill.h"
#include "qv/ui/uictl.h"

namespace {

enum : unsigned {
    UPKEEP_INFO_CHILD_STYLES = 0x300,
    UPKEEP_INFO_TEXT_STYLE = 0,
    UPKEEP_INFO_MARGIN_FLAGS = 0x114,
    UPKEEP_INFO_CHILDREN = 3,
};

unsigned UpkeepInfoText(unsigned frameId, unsigned child, uint32_t colour) {
    const unsigned id = FrameCreate(frameId, UPKEEP_INFO_CHILD_STYLES, child, CtlTextProc, nullptr, nullptr);
    if (!id)
        return 0;
    FrameSetMouseFlags(id, 0, 0xFFFFFFFFu);
    FrameSetTextStyle(id, UPKEEP_INFO_TEXT_STYLE);
    FrameSendMessage(id, CTLTEXT_MSG_SET_COLOR, colour, 0);
    return id;
}

void UpkeepInfoCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    const GmUpkeepInfoCreate* create =
        param1 ? *reinterpret_cast<const GmUpkeepInfoCreate* const*>(param1) : nullptr;
    FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
    if (!create) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    // The skill id comes from the server's buff record.
    const ConstSkill* skill = GmSkillGetRecord(create->skillId, "GmUpkeepInfoProc");
    if (const unsigned name = UpkeepInfoText(hdr->frameId, GM_UPKEEP_INFO_CHILD_SKILL, GM_UPKEEP_INFO_SKILL_COLOR))
        CtlTextSetCodedText(name, TextEncodeId(skill ? skill->nameTextId : 1));
    if (const unsigned target =
            UpkeepInfoText(hdr->frameId, GM_UPKEEP_INFO_CHILD_TARGET, GM_UPKEEP_INFO_TEXT_COLOR)) {
        const wchar_t* agentName = AgentViewGetType(create->targetAgent) == AGENT_VIEW_TYPE_CHAR
                                       ? CharCliGetAgentName(create->targetAgent)
                                       : nullptr;
        CtlTextSetCodedText(target, agentName ? agentName : TextEncodeId(GM_UPKEEP_INFO_TEXT_NOT_CHARACTER));
    }
    if (const unsigned hint = UpkeepInfoText(hdr->frameId, GM_UPKEEP_INFO_CHILD_HINT, GM_UPKEEP_INFO_TEXT_COLOR))
        CtlTextSetCodedText(hint, TextEncodeId(GM_UPKEEP_INFO_TEXT_HINT));
}

// Places (or only measures) the lines from the top down: flags 0x114 take
// each line's height off the top of what is left.
FrameSizeF UpkeepInfoLines(unsigned frameId, float w, float h, bool place) {
    FrameRectF rect = {0, 0, w, h};
    FrameSizeF occupied = {0, 0};
    for (unsigned child = 0; child < UPKEEP_INFO_CHILDREN; ++child) {
        const unsigned id = FrameGetChild(frameId, child);
        if (!id)
            continue;
        FrameMarginsParams params = {};
        if (place)
            FrameSetMargins(id, UPKEEP_INFO_MARGIN_FLAGS, &rect, &params);
        else
            FrameSetMarginsOccupied(id, UPKEEP_INFO_MARGIN_FLAGS, &rect, &occupied, &params);
    }
    return occupied;
}

}  // namespace

int GmUpkeepInfoProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, UiCtlTipProc, 0x20);
        return FrameDefProc(hdr, param1, param2);
    }
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        UpkeepInfoCreate(hdr, param1);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            UpkeepInfoLines(hdr->frameId, r->clientWidth, r->clientHeight, true);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (q->result) {
                *q->result = UpkeepInfoLines(hdr->frameId, q->availWidth, q->availHeight, false);
                return 1;
            }
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
