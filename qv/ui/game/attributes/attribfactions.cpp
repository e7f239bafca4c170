// The factions page: one row per faction with its icon, name and a bar of
// the available points against the faction's maximum.
//
// Rows are made once for factions 0-3 and only shown or hidden: faction
// 2's row always shows and comes first; rows 0, 1 and 3 show in missions
// whose record carries 2 in its second word or once the character has
// earned points with any of them.  Each shown row learns whether it is the
// first (no gap above) or the last (no divider below).
#include "qv/ui/game/attributes/attribfactions.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctlprogress.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/gr/grmat.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charclipool.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/char/cli/charclivalue.h"
#include "qv/composite/composite.h"
#include "qv/const/constchar.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/attributes/attribframe.h"
#include "qv/ui/uictlprogress.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"
#include "qv/ui/uitip.h"

namespace {

enum : unsigned {
    FACTION_VIEW_STYLE = 0x20080,
    FACTION_NAME_STYLE = 0x80300,
    FACTION_BAR_STYLE = 0x300,
    FACTION_BAR_SKIN = 6,
    FACTION_ALWAYS = 2,
    // Compared with the mission's world value. It is not a faction index, although FACTION_ALWAYS
    // has the same number.
    FACTION_MISSION_WORD = 2,
    FACTION_ICON_OP = 7,
    FACTION_ICON_TEX_FLAGS = 18,
    FACTION_ICON_MAT_FLAGS = 992,
};

const uint32_t FACTION_NAME_COLOR = 0xFFFFEAB8u;
const float FACTION_ICON = 32.0f;
const float FACTION_GAP = 6.0f;
const float FACTION_ICON_GAP = 4.0f;

// The position in the table is the faction number, which also serves as the row's code in the list
// and picks its name, so entries cannot be reordered on their own. The stat numbers follow no
// formula: faction 2 uses 11 and 12, faction 3 uses 5 and 6.
const GmAttribFaction s_factions[CHAR_FACTIONS] = {
    {1, 2, CharCliGetFactionValueA, 695, 191406},
    {3, 4, CharCliGetFactionValueC, 696, 191408},
    {11, 12, CharCliGetFactionValueD, 27708, 191412},
    {5, 6, CharCliGetFactionValueB, 95124, 369945},
};

// The character client's broadcast of faction value i refreshes faction
// i's row: faction f's maximum is value f (A, C, D, B for 0-3).
const unsigned s_factionMessages[CHAR_FACTIONS] = {CHAR_UI_FACTION_A, CHAR_UI_FACTION_B, CHAR_UI_FACTION_C,
                                                   CHAR_UI_FACTION_D};

// One per row frame, held in the frame's slot from create to destroy. The flags start at 0,
// neither first nor last, until GmAttribArrangeRows sends the real ones.
struct FactionRow {
    unsigned frameId;
    unsigned faction;
    unsigned flags;
};

// The tip keeps only the faction number and reads the stat each time Text is called, so it holds
// no value that could go stale. It watches stat changes and answers true only for this faction's
// total.
class CFactionTip final : public IUiTipContent {
public:
    explicit CFactionTip(unsigned faction) : m_faction(faction) {}
    void Delete(unsigned) override { delete this; }
    const wchar_t* Text() override {
        const GmAttribFaction& f = s_factions[m_faction];
        return TextEncodeIdArgs(f.tipText, (unsigned)TEXT_PARAM_NUM1, (unsigned)CharCliGetStat(f.totalStat), 0u);
    }
    bool Message(const FrameMsgHdr* hdr, uintptr_t param, int*) override {
        return hdr->msgId == CHAR_UI_STAT_CHANGED && param == s_factions[m_faction].totalStat;
    }
    void WatchedMessages(TArray<unsigned>* messages) override { messages->Add(CHAR_UI_STAT_CHANGED); }

private:
    unsigned m_faction;
};

// The base must stay the first member: the factory gets a pointer to it and casts that back to the
// whole struct to reach the faction.
struct FactionTipParam {
    UiTipCreateParam base;
    unsigned faction;
};

IUiTipContent* FactionTipFactory(const UiTipCreateParam* param) {
    return new (std::nothrow) CFactionTip(reinterpret_cast<const FactionTipParam*>(param)->faction);
}



// Reads maximum and available points afresh and sends both along with the label, so any change can
// be handled by calling this again. With 500 points of 5000, the bar gets maximum 5000 and value
// 500, and the label the same two numbers. Without a bar it does nothing.
void FactionRefresh(const FactionRow* r) {
    const unsigned bar = FrameGetChild(r->frameId, GM_ATTRIB_FACTION_CHILD_BAR);
    if (!bar)
        return;
    const GmAttribFaction& f = s_factions[r->faction];
    const uint32_t max = f.maximum(), available = CharCliGetStat(f.availableStat);
    FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_MAX, max, 0);
    FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CURR, available, 0);
    FrameSendMessage(bar,
                     CTL_PROGRESS_MSG_SET_LABEL,
                     (uintptr_t)TextEncodeIdArgs(GM_ATTRIB_FACTION_TEXT_BAR, (unsigned)TEXT_PARAM_NUM1,
                                                 (unsigned)available, (unsigned)TEXT_PARAM_NUM1 + 1, (unsigned)max,
                                                 0u),
                     0);
}

void FactionCreate(const FrameMsgHdr* hdr, unsigned faction) {
    if (*hdr->param) {
        AssertFail("!obj", __FILE__, __LINE__);
        return;
    }
    // Also catches a create message without a parameter, for which the row procedure passes
    // CHAR_FACTIONS. Returning here leaves the slot null, and the handlers that use the row test
    // for that.
    if (!(faction < CHAR_FACTIONS)) {
        AssertFail("m_charFaction < CHAR_FACTIONS", __FILE__, __LINE__);
        return;
    }
    FactionRow* r = new (std::nothrow) FactionRow{hdr->frameId, faction, 0};
    if (!r)
        return;
    *hdr->param = r;
    const unsigned id = hdr->frameId;
    const GmAttribFaction& f = s_factions[faction];
    if (const unsigned name =
            FrameCreate(id, FACTION_NAME_STYLE, GM_ATTRIB_FACTION_CHILD_NAME, CtlTextProc,
                        const_cast<wchar_t*>(TextEncodeId(ConstCharGetFactionName(faction))), L"Name"))
        CtlTextSetColor(name, FACTION_NAME_COLOR);
    if (const unsigned bar =
            FrameCreate(id, FACTION_BAR_STYLE, GM_ATTRIB_FACTION_CHILD_BAR, UiCtlProgressStatProc, nullptr, L"Bar")) {
        FrameSetMouseFlags(bar, 0, ~0u);
        FrameSendMessage(bar, UI_CTL_PROGRESS_STAT_MSG_SET_SKIN, FACTION_BAR_SKIN, 0);
    }
    HGrTexture texture = CompositeLoadTexture(f.iconArt);
    HGrMaterial material = nullptr;
    if (texture) {
        const unsigned op = FACTION_ICON_OP;
        const uint32_t flags = FACTION_ICON_TEX_FLAGS;
        material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, FACTION_ICON_MAT_FLAGS, 0);
    } else {
        // A missing icon is only logged. The image child is still made, with null handles, so the
        // row keeps its other parts.
        LogMsg(LOG_SEVERITY_WARNING, "GmAttribFactionRow: icon file %u did not load", f.iconArt);
    }
    CtlImgImage image = {texture, {1, 1}, {0, 0}, {FACTION_ICON, FACTION_ICON}, material};
    FrameCreate(id, 0, GM_ATTRIB_FACTION_CHILD_ICON, CtlImgProc, &image, L"Icon");
    // The handles belong to this function and are closed once the image child has been created.
    // FactionRow keeps neither, so the destroy message has only the row object to free.
    if (material)
        HandleClose(material);
    if (texture)
        HandleClose(texture);
    FactionTipParam tip = {{FactionTipFactory}, faction};
    // The size passed is that of the whole struct; the size of the base alone would leave out the
    // faction.
    FrameSetTip(id, 0, UiTipFactoryProc, &tip, sizeof(tip));
    FrameSetTipPlacement(id, 10, 3, 0, 0);
    // Starts with a divider, in line with flags of 0; the flags message takes it away if the row
    // turns out to be the last.
    GmAttribRowSetDivider(id, GM_ATTRIB_FACTION_CHILD_DIVIDER, false);
    FactionRefresh(r);
    FrameRegisterMessage(id, CHAR_UI_STAT_CHANGED);
    for (unsigned msg : s_factionMessages)
        FrameRegisterMessage(id, msg);
}

// Serves both the size query and the placement, so that the reported height and the real layout
// cannot drift apart. With place false nothing is moved. The heights add up from bottom to top:
// divider and gap unless the row is last, the body, then the gap above unless it is first.
FrameSizeF FactionArrange(const FactionRow* r, float width, bool place) {
    const unsigned id = r->frameId;
    float y = (r->flags & GM_ATTRIB_ROW_FIRST) ? 0 : FACTION_GAP;
    // Built from the bottom: the divider lowest, then the row's body.
    const unsigned divider = FrameGetChild(id, GM_ATTRIB_FACTION_CHILD_DIVIDER);
    float dividerH = 0;
    if (divider && !(r->flags & GM_ATTRIB_ROW_LAST))
        dividerH = GmAttribMeasure(divider, width).h;
    const float x = FACTION_ICON + FACTION_ICON_GAP;
    const unsigned name = FrameGetChild(id, GM_ATTRIB_FACTION_CHILD_NAME);
    const unsigned bar = FrameGetChild(id, GM_ATTRIB_FACTION_CHILD_BAR);
    const FrameSizeF n = GmAttribMeasure(name, width - x);
    const FrameSizeF b = GmAttribMeasure(bar, width - x);
    float body = n.h + b.h;
    // The icon sets the least height: a name of 12 and a bar of 16 make 28, raised to 32, while 14
    // and 20 make 34.
    if (body < FACTION_ICON)
        body = FACTION_ICON;
    float bottom = 0;
    if (!(r->flags & GM_ATTRIB_ROW_LAST)) {
        if (place)
            GmAttribPlace(divider, 0, 0, width, dividerH);
        // For a divider 4 high the body starts at 10. A middle row with a body of 34 is then 6 +
        // 10 + 34 = 50 high, and a row that is both first and last is just 34.
        bottom = dividerH + FACTION_GAP;
    }
    if (place) {
        GmAttribPlace(FrameGetChild(id, GM_ATTRIB_FACTION_CHILD_ICON), 0, bottom, FACTION_ICON, FACTION_ICON);
        GmAttribPlace(name, x, bottom, width - x, n.h);
        GmAttribPlace(bar, x, bottom + n.h, width - x, b.h);
    }
    y += bottom + body;
    // The width is never reported below 36, the room for the icon and its gap.
    return FrameSizeF{width > x ? width : x, y};
}

}  // namespace

const GmAttribFaction* GmAttribGetFaction(unsigned faction) {
    return faction < CHAR_FACTIONS ? &s_factions[faction] : nullptr;
}

bool GmAttribFactionsShowAll() {
    const uint32_t mission = MissionCliGetMissionId();
    // The id is checked first because it indexes the mission table; without a valid mission only
    // the stats decide.
    if (mission < MISSIONS && ConstMissionGet(mission)->world == FACTION_MISSION_WORD)
        return true;
    // These are the second numbers in the table rows of factions 0, 1 and 3. Faction 2 is not
    // asked about, since its row shows anyway.
    return CharCliGetStat(2) || CharCliGetStat(4) || CharCliGetStat(6);
}

// The list is not a direct child of the page: it is the content of the view, which writes its
// frame id through the pointer in param2. The result stays 0 when the page, the view or the
// content is missing, so callers test it.
unsigned GmAttribPageList(unsigned page) {
    const unsigned view = page ? FrameGetChild(page, GM_ATTRIB_PAGE_CHILD_VIEW) : 0;
    unsigned content = 0;
    if (view)
        FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, 0, (uintptr_t)&content);
    return content;
}

// Message 70 {row flags} to every shown row: bit 0 for the first shown,
// bit 1 for the last.
void GmAttribArrangeRows(unsigned list) {
    unsigned frame = 0, code = 0;
    CtlFrameListGetRelativeShownItem(list, CTL_FRAMELIST_REL_FIRST, 0, &frame, &code);
    bool first = true;
    while (frame) {
        unsigned next = 0, nextCode = 0;
        // The next shown row is looked up before the message goes out, because only its absence
        // tells that the current row is the last.
        CtlFrameListGetRelativeShownItem(list, CTL_FRAMELIST_REL_AFTER, code, &next, &nextCode);
        // Rows 2, 0, 1, 3 all shown get 1, 0, 0, 2. When faction 2 is alone it gets both bits, 3,
        // and so has neither gap nor divider.
        FrameSendMessage(frame, GM_ATTRIB_ROW_MSG_FLAGS,
                         (first ? GM_ATTRIB_ROW_FIRST : 0u) | (next ? 0u : GM_ATTRIB_ROW_LAST), 0);
        first = false;
        frame = next;
        code = nextCode;
    }
}

// Acts only when the divider's presence differs from what is wanted, so it can be called again
// with the same state without making a second one.
void GmAttribRowSetDivider(unsigned row, unsigned child, bool last) {
    const unsigned divider = FrameGetChild(row, child);
    if (last && divider) {
        FrameDestroy(divider);
    } else if (!last && !divider) {
        if (const unsigned d = FrameCreate(row, 0, child, UiCtlSeparatorProc, nullptr, L"Divider"))
            FrameSetOpacity(d, 0.5f);
    }
}

namespace {

void FactionsArrange(unsigned page) {
    const unsigned list = GmAttribPageList(page);
    if (!list)
        return;
    const bool all = GmAttribFactionsShowAll();
    for (unsigned faction = 0; faction < CHAR_FACTIONS; ++faction) {
        if (faction == FACTION_ALWAYS)
            continue;
        // The list finds the row by its code, which is the faction number given when the item was
        // added.
        const CtlPairArg show = {faction, all ? 1u : 0u};
        FrameSendMessage(list, CTL_FRAMELIST_MSG_SHOW, (uintptr_t)&show, 0);
    }
    // Has to come before GmAttribArrangeRows, as does the showing and hiding: the first and last
    // flags are taken from the list's order and shown rows at that moment.
    CtlFrameListMoveItem(list, FACTION_ALWAYS, CTL_FRAMELIST_REL_FIRST, 0);
    GmAttribArrangeRows(list);
}

}  // namespace

int GmAttribFactionsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        CtlViewCreate content = {0, CtlFrameListProc, nullptr};
        if (const unsigned view =
                FrameCreate(id, FACTION_VIEW_STYLE, GM_ATTRIB_PAGE_CHILD_VIEW, UiCtlViewProc, &content, L"View"))
            FramePushClass(view, UiCtlPanelProc, 0);
        // The rows can be added only once the view has its content; without a list the page stays
        // empty.
        if (const unsigned list = GmAttribPageList(id))
            for (unsigned faction = 0; faction < CHAR_FACTIONS; ++faction)
                CtlFrameListAddItem(list, 0, faction, GmAttribFactionRowProc, (void*)(uintptr_t)faction);
        FactionsArrange(id);
        FrameRegisterMessage(id, CHAR_UI_STAT_CHANGED);
        break;
    }
    case CHAR_UI_STAT_CHANGED:
        if (param1 == 2 || param1 == 4)
            FactionsArrange(id);
        return 1;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            GmAttribPlace(FrameGetChild(id, GM_ATTRIB_PAGE_CHILD_VIEW), 0, 0, r->clientWidth, r->clientHeight);
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmAttribFactionRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    FactionRow* r = static_cast<FactionRow*>(*hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // The list item carries the faction number itself in place of a pointer, so param1 is the
        // address of that number and a single read gives it.
        FactionCreate(hdr, param1 ? (unsigned)*reinterpret_cast<const uintptr_t*>(param1) : CHAR_FACTIONS);
        break;
    case FRAME_MSG_DESTROY:
        // Deleting is harmless when the create message failed, as r is null then.
        delete r;
        *hdr->param = nullptr;
        break;
    case GM_ATTRIB_ROW_MSG_FLAGS:
        if (r) {
            // The new flags replace the old ones entirely, so a row that is no longer last gets
            // its divider back.
            r->flags = (unsigned)param1;
            GmAttribRowSetDivider(r->frameId, GM_ATTRIB_FACTION_CHILD_DIVIDER, (r->flags & GM_ATTRIB_ROW_LAST) != 0);
            // The flags change the gap and the divider, and with them the row's height, so it must
            // be measured and placed again.
            FrameRelayout(r->frameId);
        }
        return 1;
    case CHAR_UI_STAT_CHANGED:
        // Only the available points matter to the bar; a change of the total is left to the tip,
        // which watches for it itself.
        if (r && param1 == s_factions[r->faction].availableStat)
            FactionRefresh(r);
        return 1;
    case CHAR_UI_FACTION_A:
    case CHAR_UI_FACTION_B:
    case CHAR_UI_FACTION_C:
    case CHAR_UI_FACTION_D:
        // The subtraction turns the message id into 0-3, which works only while the four ids are
        // consecutive and in this order.
        if (r && hdr->msgId - CHAR_UI_FACTION_A == r->faction)
            FactionRefresh(r);
        return 1;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (r)
                FactionArrange(r, c->clientWidth, true);
        return 1;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        // A row whose creation failed has nothing to measure and leaves the query to the default
        // procedure.
        if (!q || !q->result || !r)
            break;
        *q->result = FactionArrange(r, q->availWidth, false);
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
