// The attribute tool tip.
//
// The tip frame's styles choose its sections, in this order and separated
// by a blank line: the rank (0x1000: base and effective rank), lowering
// (0x2000: the refund, and why it is refused in this map), raising
// (0x4000: the cost, and the points missing).  Without any of them the tip
// is the attribute's name and description.  The text is rebuilt whenever
// the character client reports the agent's points or the attribute.
#include "qv/ui/game/gmtipcharattrib.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charcliattrib.h"
#include "qv/char/cli/charcliint.h"
#include "qv/const/constattrib.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/uictl.h"

namespace {

// The first value is the frame style of the text child; the others are text ids for the encoders.
// TIP_LINE is appended twice between sections but once between the name and the description.
enum : unsigned {
    TIP_TEXT_STYLE = 0x280,
    TIP_LINE = 2,
    TIP_RANK_EQUAL = 707,
    TIP_RANK_CHANGED = 708,
    TIP_DECREASE = 709,
    TIP_DECREASE_REFUSED = 710,
    TIP_INCREASE = 711,
    TIP_INCREASE_SHORT = 712,
};

const float TIP_MAX_WIDTH = 400.0f;

// One record per tip frame, held in the frame's *hdr->param slot from create to destroy. The
// create parameter is copied in, so later rebuilds don't read the caller's record.
struct AttribTip {
    unsigned frameId;
    GmAttribParam param;
};

// Reads the section styles from the frame at every rebuild, so the text follows the styles set at
// that moment. Without the text child it does nothing.
void TipRebuild(const AttribTip* t) {
    if (const unsigned text = FrameGetChild(t->frameId, GM_TIP_ATTRIB_CHILD_TEXT)) {
        const unsigned sections = FrameTestStyles(t->frameId, GM_TIP_ATTRIB_RANK | GM_TIP_ATTRIB_DECREASE |
                                                                  GM_TIP_ATTRIB_INCREASE);
        const std::wstring coded = GmTipCharAttribText(t->param.agent, t->param.attrib, sections);
        CtlTextMlSetCodedText(text, coded.c_str());
        FrameRelayout(t->frameId);
    }
}

}  // namespace

bool GmAttribMayLower() {
    return MissionCliGetMap() == 0 || MissionCliIsContextFlag();
}

// The entry stays null when the agent has no attribute state or the attribute is out of range; the
// three sections are then skipped. The name and description need no entry, and an out-of-range
// attribute takes those of attribute 0.
std::wstring GmTipCharAttribText(uint32_t agent, uint32_t attrib, unsigned styles) {
    const AttribEntry* e = AttribHasState(agent) && attrib < CHAR_ATTRIBS ? CharCliGetAttribute(agent, attrib) : nullptr;
    const wchar_t* name = TextEncodeId(ConstAttribGetNameTextId(attrib < CHAR_ATTRIBS ? attrib : 0));
    const std::wstring nameText = name;
    std::wstring text;
    // The first section becomes the text as it is; later ones go after two line texts. With rank
    // and raising both chosen, the result is rank, TIP_LINE, TIP_LINE, raising.
    auto section = [&](const wchar_t* coded) {
        if (!text.empty()) {
            text = TextAppendId(text.c_str(), TIP_LINE);
            text = TextAppendId(text.c_str(), TIP_LINE);
            text = TextConcatCoded(text.c_str(), coded);
        } else {
            text = coded;
        }
    };
    // Arguments go to the encoders as tag and value pairs, and a 0 tag ends the list.
    const unsigned p1 = TEXT_PARAM_NUM1, p2 = TEXT_PARAM_NUM1 + 1, p3 = TEXT_PARAM_NUM1 + 2;
    const unsigned c1 = TEXT_PARAM_CODED1;
    if (e && (styles & GM_TIP_ATTRIB_RANK)) {
        // A negative effective rank is shown as 0, and the comparison uses that shown value. Base
        // 9 with value 12 gives TIP_RANK_CHANGED with 9 and 12; base 0 with value -2 gives
        // TIP_RANK_EQUAL.
        const unsigned shown = e->value > 0 ? (unsigned)e->value : 0;
        section(TextEncodeIdArgs((int32_t)shown == e->baseValue ? TIP_RANK_EQUAL : TIP_RANK_CHANGED, p1,
                                 (unsigned)e->baseValue, p2, shown, c1, nameText.c_str(), 0u));
    }
    if (e && (styles & GM_TIP_ATTRIB_DECREASE)) {
        // The numbers are the refund, the present base rank and the rank after lowering: base 5
        // passes 5 and 4.
        std::wstring part = TextEncodeIdArgs(TIP_DECREASE, p1, (unsigned)e->refund, p2, (unsigned)e->baseValue, p3,
                                             (unsigned)(e->baseValue - 1), c1, nameText.c_str(), 0u);
        if (!GmAttribMayLower())
            part = TextAppendId(part.c_str(), TIP_DECREASE_REFUSED);
        section(part.c_str());
    }
    if (e && (styles & GM_TIP_ATTRIB_INCREASE)) {
        std::wstring part = TextEncodeIdArgs(TIP_INCREASE, p1, (unsigned)e->raiseCost, p2, (unsigned)e->baseValue, p3,
                                             (unsigned)(e->baseValue + 1), c1, nameText.c_str(), 0u);
        // Points equal to the cost add no shortage text. A cost of 7 with 4 points reports 3
        // missing.
        const int32_t points = CharCliGetAttributePoints(agent);
        if (points < e->raiseCost)
            part = TextAppendIdArgs(part.c_str(), TIP_INCREASE_SHORT, c1, nameText.c_str(), p1,
                                    (unsigned)(e->raiseCost - points), 0u);
        section(part.c_str());
    }
    // This tests the styles, not whether the text is empty, so a tip with section styles but no
    // entry stays empty instead of falling back to the description.
    if (!(styles & (GM_TIP_ATTRIB_RANK | GM_TIP_ATTRIB_DECREASE | GM_TIP_ATTRIB_INCREASE))) {
        text = nameText;
        text = TextAppendId(text.c_str(), TIP_LINE);
        text = TextAppendId(text.c_str(), ConstAttribGet(attrib < CHAR_ATTRIBS ? attrib : 0));
    }
    return text;
}

// Cases that return 1 end the message here; those that break go on to FrameDefProc. The class
// query is answered first because it needs neither a frame nor a state record.
int GmTipCharAttribProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, UiCtlTipProc);
        return 0;
    }
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    // Null until create has stored the record, and still null if create gave up, so the update
    // cases test it before use.
    AttribTip* t = static_cast<AttribTip*>(*hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // param1 points to the create parameter, which is itself a pointer to the record, hence
        // the two steps.
        const GmAttribParam* p = param1 ? *reinterpret_cast<const GmAttribParam* const*>(param1) : nullptr;
        if (!p) {
            AssertFail("data.createParam", __FILE__, __LINE__);
            break;
        }
        t = new (std::nothrow) AttribTip{hdr->frameId, *p};
        if (!t)
            break;
        *hdr->param = t;
        if (const unsigned text =
                FrameCreate(hdr->frameId, TIP_TEXT_STYLE, GM_TIP_ATTRIB_CHILD_TEXT, CtlTextMlProc, nullptr, L"Text"))
            FrameSetMouseFlags(text, 0, ~0u);
        TipRebuild(t);
        // Both messages matter: a change in points can alter the missing-points text, while a
        // change in the entry can alter ranks, refund and cost.
        FrameRegisterMessage(hdr->frameId, CHAR_UI_ATTRIB_POINTS);
        FrameRegisterMessage(hdr->frameId, CHAR_UI_ATTRIB_ENTRY);
        break;
    }
    case FRAME_MSG_DESTROY:
        // Deleting null is harmless, so a tip whose create failed also passes through here.
        delete t;
        *hdr->param = nullptr;
        break;
    case CHAR_UI_ATTRIB_POINTS: {
        const CharUiAttribValue* v = reinterpret_cast<const CharUiAttribValue*>(param1);
        // Points belong to the agent as a whole, so no attribute is compared here, unlike in the
        // entry message.
        if (t && v && v->agent == t->param.agent)
            TipRebuild(t);
        return 1;
    }
    case CHAR_UI_ATTRIB_ENTRY: {
        const CharUiAttribEntry* v = reinterpret_cast<const CharUiAttribEntry*>(param1);
        if (t && v && v->entry && v->agent == t->param.agent && v->entry->attribId == t->param.attrib)
            TipRebuild(t);
        return 1;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (const unsigned text = FrameGetChild(hdr->frameId, GM_TIP_ATTRIB_CHILD_TEXT)) {
                const FramePointF at = {0, 0};
                // The text child fills the whole client area from its origin.
                const FrameSizeF size = {r->clientWidth, r->clientHeight};
                FrameSetPlacement(text, &at, &size);
            }
        return 1;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        const unsigned text = FrameGetChild(hdr->frameId, GM_TIP_ATTRIB_CHILD_TEXT);
        if (!q || !q->result || !text)
            break;
        // The offered width is capped before measuring: 640 becomes 400, while 250 stays 250.
        const FrameSizeF limits = {q->availWidth < TIP_MAX_WIDTH ? q->availWidth : TIP_MAX_WIDTH, 0};
        *q->result = FrameCalcDims(text, &limits);
        // The measured width is capped again, so the answer stays within the maximum even if the
        // text measures wider than its limit.
        if (q->result->w > TIP_MAX_WIDTH)
            q->result->w = TIP_MAX_WIDTH;
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
