// Character stat display.
//
// The control shows one character stat through the game's stat line
// (child 0): the label of the stat's row in the table below and the stat's
// value, sent again whenever the character client broadcasts that stat.
// Its tool tip is a content object that rebuilds its text from the stats
// when shown.  Only stats 9 and 13 have names; any other stat shows string
// 3 and logs that it has none.
#include "qv/ui/game/gmcharstat.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frametip.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclipool.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/ui/uictlsmall.h"
#include "qv/ui/uitip.h"

namespace {

// The control's state holds a stat number and no value: creation builds the stat line, attaches
// the tip and registers for the stat broadcast, and each matching broadcast reads the number again
// from the character client. The tip is a separate object with its own copy of the stat number and
// its own watch on the same broadcast, so it does not depend on the control's state. Both take
// their text ids from one table through GmCharStatGetLabel.
enum : unsigned {
    CHAR_STAT_STYLE = 0x280,
    CHAR_STAT_LEVEL = 13,
    CHAR_STAT_LEVEL_TERM = 14,
};

// Label and tip are text ids, not strings. A stat gains a name by getting a row here.
const struct {
    unsigned stat, label, tip;
} s_charStatLabels[] = {
    {9, 768, 769},
    {13, 772, 773},
};

struct CharStatDisplay {
    unsigned frameId;
    unsigned stat;
};

// Made with new by the factory and freed through Delete, so it must live on the heap. Text reads
// the stats on each call rather than keeping an earlier result.
class CCharStatTip final : public IUiTipContent {
public:
    explicit CCharStatTip(unsigned stat) : m_stat(stat) {}
    void Delete(unsigned) override { delete this; }
    const wchar_t* Text() override { return GmCharStatGetTipText(m_stat); }
    bool Message(const FrameMsgHdr* hdr, uintptr_t param, int*) override {
        // Stat 14 counts for any tip because the level tip is worked out from stats 13 and 14.
        return hdr->msgId == CHAR_UI_STAT_CHANGED && (param == m_stat || param == CHAR_STAT_LEVEL_TERM);
    }
    void WatchedMessages(TArray<unsigned>* messages) override { messages->Add(CHAR_UI_STAT_CHANGED); }

private:
    unsigned m_stat;
};

// The base must stay the first member: the factory receives a pointer to it and casts back to
// reach the stat behind it.
struct CharStatTipParam {
    UiTipCreateParam base;
    unsigned stat;
};

IUiTipContent* CharStatTipFactory(const UiTipCreateParam* param) {
    return new (std::nothrow) CCharStatTip(reinterpret_cast<const CharStatTipParam*>(param)->stat);
}

void CharStatSendValue(const CharStatDisplay* s) {
    // The value goes through a signed 32-bit type, so 0xFFFFFFFF is sent as -1 at full pointer
    // width.
    if (unsigned stat = FrameGetChild(s->frameId, GM_CHAR_STAT_CHILD_STAT))
        FrameSendMessage(stat, UI_CTL_STAT_MSG_SET_NUMBER, (uintptr_t)(intptr_t)(int32_t)CharCliGetStat(s->stat), 0);
}

void CharStatCreate(const FrameMsgHdr* hdr, unsigned statNumber) {
    if (*hdr->param) {
        AssertFail("!obj", __FILE__, __LINE__);
        return;
    }
    // Tested before the state exists, so a stored stat is within range for later reads.
    if (!(statNumber < (unsigned)CHAR_STATS)) {
        AssertFail("m_charStat < CHAR_STATS", __FILE__, __LINE__);
        return;
    }
    CharStatDisplay* s = new (std::nothrow) CharStatDisplay{hdr->frameId, statNumber};
    if (!s)
        return;
    *hdr->param = s;
    unsigned label = 0, tip = 0;
    // Fills both ids even for a stat without a row, so the result need not be tested.
    GmCharStatGetLabel(statNumber, &label, &tip);
    if (const unsigned stat = FrameCreate(hdr->frameId, CHAR_STAT_STYLE, GM_CHAR_STAT_CHILD_STAT, UiCtlStatProc,
                                          nullptr, L"Stat")) {
        FrameSendMessage(stat, UI_CTL_STAT_MSG_SET_NAME, (uintptr_t)TextEncodeId(label), 0);
        CharStatSendValue(s);
    }
    CharStatTipParam param = {{CharStatTipFactory}, statNumber};
    // The size is that of the derived structure, so that it covers the stat number as well as the
    // base.
    FrameSetTip(hdr->frameId, 0, UiTipFactoryProc, &param, sizeof(param));
    // Without this registration the number would stay as it was at creation.
    FrameRegisterMessage(hdr->frameId, CHAR_UI_STAT_CHANGED);
}

}  // namespace

// On failure both outputs are still set, to string 3, and the false result tells the caller that
// no row matched.
bool GmCharStatGetLabel(unsigned stat, unsigned* label, unsigned* tip) {
    for (const auto& row : s_charStatLabels)
        if (row.stat == stat) {
            *label = row.label;
            *tip = row.tip;
            return true;
        }
    LogMsg(LOG_SEVERITY_WARNING, "GmCharStat has no name for stat %u.", stat);
    *label = *tip = GM_CHAR_STAT_TEXT_UNNAMED;
    return false;
}

const wchar_t* GmCharStatGetTipText(unsigned stat) {
    unsigned label = 0, tip = 0;
    if (!GmCharStatGetLabel(stat, &label, &tip))
        return TextEncodeId(tip);
    if (stat == CHAR_STAT_LEVEL) {
        // The level tip takes two numbers, the difference first: with level 17 and term 20 it
        // receives 3 and 20.
        const uint32_t level = CharCliGetStat(CHAR_STAT_LEVEL), term = CharCliGetStat(CHAR_STAT_LEVEL_TERM);
        return TextEncodeIdArgs(tip, (unsigned)TEXT_PARAM_NUM1, (unsigned)(term - level),
                                (unsigned)TEXT_PARAM_NUM1 + 1, (unsigned)term, 0u);
    }
    return TextEncodeId(tip);
}

int GmCharStatProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    CharStatDisplay* s = static_cast<CharStatDisplay*>(*hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // param1 points to the stat number itself, unlike a pointer to a create structure. A null
        // param1 means stat 0, which has no row in the table.
        CharStatCreate(hdr, param1 ? (unsigned)*reinterpret_cast<const uintptr_t*>(param1) : 0);
        break;
    case FRAME_MSG_DESTROY:
        // s is null when creation failed, and deleting null does nothing.
        delete s;
        *hdr->param = nullptr;
        break;
    case CHAR_UI_STAT_CHANGED:
        // The broadcast names the changed stat in param1; other stats are ignored here, 14
        // included unless it is the one shown.
        if (s && param1 == s->stat)
            CharStatSendValue(s);
        return 1;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (unsigned stat = FrameGetChild(hdr->frameId, GM_CHAR_STAT_CHILD_STAT)) {
                // The stat line fills the whole client area.
                const FramePointF at = {0, 0};
                const FrameSizeF size = {r->clientWidth, r->clientHeight};
                FrameSetPlacement(stat, &at, &size);
            }
        return 1;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        const unsigned stat = FrameGetChild(hdr->frameId, GM_CHAR_STAT_CHILD_STAT);
        // Without a stat line there is nothing to measure, so the default procedure answers.
        if (!q || !q->result || !stat)
            break;
        const FrameSizeF limits = {q->availWidth, q->availHeight};
        *q->result = FrameCalcDims(stat, &limits);
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
