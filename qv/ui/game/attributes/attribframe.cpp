// The Attributes window and its character page.
//
// The window shows the controlled character: the agent doll (child 1),
// its name (3) and professions (4) beside it, the stats bar (0: the
// experience bar with stats 9 and 13) and the page control (2) with the
// character page, the factions page and the titles page.  Everything is
// built at creation and follows the character client's broadcasts; the
// window changes nothing itself.  The page selected when the window closes
// is selected again when it next opens during the same run.
//
// The experience bar reads the level's range from the experience curve.
// The top level's end (0xFFFFFFFF) is tested first (a full bar), and an
// experience the server reports outside the range is clamped with a log
// line rather than asserted on.
#include "qv/ui/game/attributes/attribframe.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctlprogress.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avchardata.h"
#include "qv/char/chardata.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliagentmsg.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charclipool.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/char/cli/charclivalue.h"
#include "qv/const/constchar.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/gmagentdoll.h"
#include "qv/ui/game/gmcharstat.h"
#include "qv/ui/game/gmdoll.h"
#include "qv/ui/game/gmlevelprogress.h"
#include "qv/ui/uictllook.h"
#include "qv/ui/uictlprogress.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"
#include "qv/ui/uitip.h"

namespace {

// The ATTRIB_STAT_ values are the ids passed to CharCliGetStat, and the id in a
// CHAR_UI_STAT_CHANGED broadcast is compared with them, so one constant must serve both uses.
enum : unsigned {
    ATTRIB_STATS_STYLE = 0x100,
    ATTRIB_DOLL_STYLE = 0x2100,
    ATTRIB_PAGES_STYLE = 0x100,
    ATTRIB_TEXT_STYLE = 0x80100,
    ATTRIB_NAME_TEXT_STYLE = 8,
    ATTRIB_PROF_TEXT_STYLE = 7,
    ATTRIB_PAGE_STYLE = 0x20000,
    ATTRIB_BAR_STYLE = 0x300,
    ATTRIB_BAR_MOUSE = 17,
    ATTRIB_BAR_SKIN = 4,
    ATTRIB_STAT_STYLE = 0x300,
    ATTRIB_SECTION_STYLE = 0x4300,
    ATTRIB_SECTION_TITLE_TEXT_STYLE = 8,
    ATTRIB_STAT_EXPERIENCE = 0,
    ATTRIB_STAT_LEVEL = 9,
    ATTRIB_STAT_SECOND = 13,
    // The test against this is strictly greater: level 19 still gets the ordinary tip text, and
    // level 20 is the first to get the high one.
    ATTRIB_LEVEL_HIGH = 19,
    ATTRIB_TEXT_PAGE_CHARACTER = 61659,
    ATTRIB_TEXT_PAGE_FACTIONS = 27539,
    ATTRIB_TEXT_PAGE_TITLES = 27540,
    ATTRIB_DOLL_VIEW_FOCUS = 14,
    ATTRIB_PROGRESS_BIT_HINT = 549,
    ATTRIB_FACT_TIP_FLAGS = 0x1000,
};

// Side of the square doll. It also fixes where the name and professions start (52 + 10 = 62) and
// the least height of the block below the stats bar.
const float ATTRIB_DOLL_SIZE = 52.0f;
// Floor for the section panel's width: one that measures 80 is laid out at 120, and the page then
// reports at least 120 as its own width.
const float ATTRIB_MIN_SECTION_WIDTH = 120.0f;

// The page shown last; kept for the run.
int s_lastPage = GM_ATTRIB_PAGE_CHARACTER;



// ---- experience bar ----

class CExperienceTip final : public IUiTipContent {
public:
    // The object frees itself, so it must come from plain new, as in ExperienceTipFactory, and
    // must not be touched after this call.
    void Delete(unsigned) override { delete this; }
    // The text is worked out from the current stats on each call. Nothing is cached in the object,
    // so there is no copy to keep in step with the server.
    const wchar_t* Text() override {
        const GmAttribExperience e =
            GmAttribGetExperience(CharCliGetStat(ATTRIB_STAT_EXPERIENCE), CharCliGetStat(ATTRIB_STAT_LEVEL));
        return TextEncodeIdArgs(e.tipText, (unsigned)TEXT_PARAM_NUM1, (unsigned)e.toNext, 0u);
    }
    // For this broadcast param is the id of the stat that changed. Both ids count because Text
    // reads both: experience gives the amount left, level picks the wording.
    bool Message(const FrameMsgHdr* hdr, uintptr_t param, int*) override {
        return hdr->msgId == CHAR_UI_STAT_CHANGED && (param == ATTRIB_STAT_EXPERIENCE || param == ATTRIB_STAT_LEVEL);
    }
    // Keep this list in step with Message, which tests for this one broadcast.
    void WatchedMessages(TArray<unsigned>* messages) override { messages->Add(CHAR_UI_STAT_CHANGED); }
};

// The nothrow form yields null when memory runs out, instead of an exception passing through the
// tip code.
IUiTipContent* ExperienceTipFactory(const UiTipCreateParam*) {
    return new (std::nothrow) CExperienceTip();
}

// Pushes the current experience into the bar. It finds the bar by child id, so it does nothing
// until StatsCreate has made that child.
void StatsRefreshBar(unsigned frameId) {
    const unsigned bar = FrameGetChild(frameId, GM_ATTRIB_STATS_CHILD_BAR);
    if (!bar)
        return;
    const uint32_t experience = CharCliGetStat(ATTRIB_STAT_EXPERIENCE);
    const GmAttribExperience e = GmAttribGetExperience(experience, CharCliGetStat(ATTRIB_STAT_LEVEL));
    FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_MAX, e.max, 0);
    FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CURR, e.value, 0);
    // The label shows the character's whole experience, while the maximum and value just sent are
    // those GmAttribGetExperience derived from the level's range. The two numbers therefore
    // normally differ.
    FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_LABEL,
                     (uintptr_t)TextEncodeIdArgs(GM_ATTRIB_TEXT_EXPERIENCE, (unsigned)TEXT_PARAM_NUM1,
                                                 (unsigned)experience, 0u),
                     0);
}

// Builds the bar and the two stats, then fills the bar and follows stat changes. Each child may
// fail to be created; the later lookups cope with a zero frame.
void StatsCreate(unsigned id) {
    if (const unsigned bar =
            FrameCreate(id, ATTRIB_BAR_STYLE, GM_ATTRIB_STATS_CHILD_BAR, UiCtlProgressStatProc, nullptr, L"Bar")) {
        FrameSetMouseFlags(bar, ATTRIB_BAR_MOUSE, 0);
        FrameSendMessage(bar, UI_CTL_PROGRESS_STAT_MSG_SET_SKIN, ATTRIB_BAR_SKIN, 0);
        const UiTipCreateParam tip = {ExperienceTipFactory};
        FrameSetTip(bar, 0, UiTipFactoryProc, &tip, sizeof(tip));
        FrameSetTipPlacement(bar, 8, 1, 0, 0);
    }
    // The stat id travels as the pointer value of the create parameter. It points at nothing and
    // must not be dereferenced; the second stat below does the same.
    FrameCreate(id, ATTRIB_STAT_STYLE, GM_ATTRIB_STATS_CHILD_LEVEL, GmCharStatProc,
                (void*)(uintptr_t)ATTRIB_STAT_LEVEL, L"Level");
    FrameCreate(id, ATTRIB_STAT_STYLE, GM_ATTRIB_STATS_CHILD_STAT13, GmCharStatProc,
                (void*)(uintptr_t)ATTRIB_STAT_SECOND, L"Stat");
    // The first fill has to be made here, after the bar exists, because the broadcast registered
    // next reports changes and not the starting value.
    StatsRefreshBar(id);
    FrameRegisterMessage(id, CHAR_UI_STAT_CHANGED);
}

// The bar across the top, the two stats below it at the left and right.
FrameSizeF StatsArrange(unsigned id, float width, float height, bool place) {
    // One routine answers the size query and does the placing, so both use the same measurements.
    // With place false no frame is moved and height is not used.
    const unsigned bar = FrameGetChild(id, GM_ATTRIB_STATS_CHILD_BAR);
    const unsigned left = FrameGetChild(id, GM_ATTRIB_STATS_CHILD_LEVEL);
    const unsigned right = FrameGetChild(id, GM_ATTRIB_STATS_CHILD_STAT13);
    const FrameSizeF b = GmAttribMeasure(bar, width);
    const FrameSizeF l = GmAttribMeasure(left, width / 2);
    const FrameSizeF r = GmAttribMeasure(right, width / 2);
    // The two stats share one row, which is as high as the taller of them.
    const float row = l.h > r.h ? l.h : r.h;
    const float total = b.h + row;
    if (place) {
        // Y grows upwards, so the top edge is height and things hang down from it. With height 60,
        // a bar 20 high and stats 16 high, the bar goes at y 40 and the stats at y 24.
        const float top = height;
        GmAttribPlace(bar, 0, top - b.h, width, b.h);
        GmAttribPlace(left, 0, top - b.h - l.h, l.w, l.h);
        GmAttribPlace(right, width - r.w, top - b.h - r.h, r.w, r.h);
    }
    // The width asked for is the larger of the bar and the two stats side by side, so the stats do
    // not overlap when the request is met.
    const float w = l.w + r.w > b.w ? l.w + r.w : b.w;
    return FrameSizeF{w, total};
}

// ---- the window ----

void WindowRefreshProfessions(unsigned id) {
    // Called at creation and again from GmAttributesProc when the controlled character's
    // professions change.
    const unsigned text = FrameGetChild(id, GM_ATTRIB_CHILD_PROFESSIONS);
    if (!text)
        return;
    // Both start at zero so that having no controlled agent falls through to the empty text below.
    unsigned primary = 0, secondary = 0;
    const uint32_t agent = CharCliGetControlledAgent();
    if (agent)
        AgentViewGetProfessions(agent, &primary, &secondary);
    const wchar_t* coded = nullptr;
    // The names are encoded first and then nested as parameters of the combined text. With a
    // primary alone just that name is shown; a secondary without a primary counts as having none.
    if (primary && secondary)
        coded = TextEncodeIdArgs(GM_ATTRIB_TEXT_PROFESSIONS, (unsigned)TEXT_PARAM_CODED1,
                                 TextEncodeId(ConstCharGetProfessionName(primary)), (unsigned)TEXT_PARAM_CODED1 + 1,
                                 TextEncodeId(ConstCharGetProfessionName(secondary)), 0u);
    else if (primary)
        coded = TextEncodeId(ConstCharGetProfessionName(primary));
    // The empty case is sent explicitly. Skipping it would leave the previous professions on
    // screen.
    if (coded)
        FrameSendMessage(text, CTLTEXT_MSG_SET_CODED_TEXT, (uintptr_t)coded, 0);
    else
        FrameSendMessage(text, CTLTEXT_MSG_SET_TEXT, (uintptr_t)L"", 0);
}

void WindowRememberPage(unsigned pages) {
    // -1 marks "no answer": if the control has no current page to write here, s_lastPage keeps its
    // earlier value.
    int code = -1;
    FrameSendMessage(pages, CTL_PAGE_MSG_CURRENT, 0, (uintptr_t)&code);
    if (code >= 0)
        s_lastPage = code;
}

// Creates the children in one pass. Positions are not set here; WindowLayout does that when the
// client size arrives.
void WindowCreate(const FrameMsgHdr* hdr) {
    const unsigned id = hdr->frameId;
    FrameCreate(id, ATTRIB_STATS_STYLE, GM_ATTRIB_CHILD_STATS, GmAttribStatsProc, nullptr, L"Stats");
    if (const unsigned doll = FrameCreate(id, ATTRIB_DOLL_STYLE, GM_ATTRIB_CHILD_DOLL, GmAgentDollProc, nullptr,
                                          L"Doll")) {
        FrameSendMessage(doll, AGENT_DOLL_MSG_SET_AGENT, CharCliGetControlledAgent(), 0);
        const AgentDollPose pose = {0, 1};
        FrameSendMessage(doll, AGENT_DOLL_MSG_SET_POSE, (uintptr_t)&pose, 0);
        const GmDollMode view = {0, 0, ATTRIB_DOLL_VIEW_FOCUS};
        FrameSendMessage(doll, AGENT_DOLL_MSG_SET_VIEW, (uintptr_t)&view, 0);
    }
    if (const unsigned pages =
            FrameCreate(id, ATTRIB_PAGES_STYLE, GM_ATTRIB_CHILD_PAGES, UiCtlPageProc, nullptr, L"Pages")) {
        // The character page is the one wrapped in a view here: UiCtlViewProc is the page's
        // procedure and gets the real one through this record. items[0] points at the local, so it
        // must stay in scope until the pages are added.
        CtlViewCreate content = {0, GmAttribCharPageProc, nullptr};
        const CtlPageItem items[] = {
            {TextEncodeId(ATTRIB_TEXT_PAGE_CHARACTER), ATTRIB_PAGE_STYLE, GM_ATTRIB_PAGE_CHARACTER, UiCtlViewProc,
             &content},
            {TextEncodeId(ATTRIB_TEXT_PAGE_FACTIONS), 0, GM_ATTRIB_PAGE_FACTIONS, GmAttribFactionsProc, nullptr},
            {TextEncodeId(ATTRIB_TEXT_PAGE_TITLES), 0, GM_ATTRIB_PAGE_TITLES, GmAttribTitlesProc, nullptr},
        };
        for (const CtlPageItem& item : items)
            CtlPageAdd(pages, &item);
        // The selection comes after the loop because the remembered code names one of the pages
        // added there.
        FrameSendMessage(pages, CTL_PAGE_MSG_SELECT, (uintptr_t)s_lastPage, 0);
    }
    // Without a player id, or without a name for it, the name frame is still created but left
    // blank.
    const uint32_t player = MissionCliGetPlayerId();
    const wchar_t* name = player ? CharCliGetPlayerName(player) : nullptr;
    if (const unsigned text = FrameCreate(id, ATTRIB_TEXT_STYLE, GM_ATTRIB_CHILD_NAME, CtlTextProc, nullptr,
                                          L"Name")) {
        FrameSetTextStyle(text, ATTRIB_NAME_TEXT_STYLE);
        // The player's name is sent as plain text, unlike the professions, which are coded text
        // built from string ids.
        if (name)
            FrameSendMessage(text, CTLTEXT_MSG_SET_TEXT, (uintptr_t)name, 0);
    }
    if (const unsigned text = FrameCreate(id, ATTRIB_TEXT_STYLE, GM_ATTRIB_CHILD_PROFESSIONS, CtlTextProc, nullptr,
                                          L"Professions"))
        FrameSetTextStyle(text, ATTRIB_PROF_TEXT_STYLE);
    // This must follow the creation of the professions frame, since it looks the child up by id
    // and returns quietly when there is none.
    WindowRefreshProfessions(id);
    FrameRegisterMessage(id, AV_UI_CHAR_PROFESSIONS);
}

// Stacks the window from the bottom up: doll with the two texts at its right, then the stats bar,
// then the pages in whatever height is left.
void WindowLayout(unsigned id, float width, float height) {
    const unsigned doll = FrameGetChild(id, GM_ATTRIB_CHILD_DOLL);
    const unsigned name = FrameGetChild(id, GM_ATTRIB_CHILD_NAME);
    const unsigned profs = FrameGetChild(id, GM_ATTRIB_CHILD_PROFESSIONS);
    GmAttribPlace(doll, 0, 0, ATTRIB_DOLL_SIZE, ATTRIB_DOLL_SIZE);
    const float x = ATTRIB_DOLL_SIZE + 10;
    const float rest = width - x;
    const float bottom = 8;
    const FrameSizeF n = GmAttribMeasure(name, rest);
    const FrameSizeF p = GmAttribMeasure(profs, rest);
    GmAttribPlace(name, x, bottom, rest, n.h);
    GmAttribPlace(profs, x, bottom + n.h + 6, rest, p.h);
    // The stats bar starts above the taller of the texts and the doll. With a name 16 high and
    // professions 14 high, block is 8 + 16 + 6 + 14 = 44, less than 52, so y becomes 54.
    const float block = bottom + n.h + 6 + p.h;
    float y = (block > ATTRIB_DOLL_SIZE ? block : ATTRIB_DOLL_SIZE) + 2;
    const unsigned stats = FrameGetChild(id, GM_ATTRIB_CHILD_STATS);
    const FrameSizeF s = GmAttribMeasure(stats, width);
    GmAttribPlace(stats, 0, y, width, s.h);
    y += s.h + 4;
    // In a window shorter than the rows below, height - y is negative; GmAttribPlace turns that
    // into a height of zero.
    GmAttribPlace(FrameGetChild(id, GM_ATTRIB_CHILD_PAGES), 0, y, width, height - y);
}

// ---- character page ----

void CharPageShowHint(unsigned id) {
    // Sets the same text on every call, so it can be repeated freely by the creation step and the
    // broadcasts that lead here.
    if (const unsigned hint = FrameGetChild(id, GM_ATTRIB_CHAR_CHILD_HINT)) {
        CtlTextMlSetCodedText(hint, TextEncodeId(GM_ATTRIB_TEXT_HINT));
        FrameShow(hint, 1);
    }
    // CharPageArrange leaves hidden frames out, so showing one moves what lies above it and needs
    // a new layout.
    FrameRelayout(id);
}

void CharPageSetNote(unsigned id, const AcctNameData* record) {
    const unsigned note = FrameGetChild(id, GM_ATTRIB_CHAR_CHILD_NOTE);
    if (!note)
        return;
    // No record and an empty name are treated alike: the note is hidden rather than shown with a
    // gap in its sentence.
    const wchar_t* text = record ? record->name : nullptr;
    if (!text || !*text) {
        FrameShow(note, 0);
    } else {
        CtlTextMlSetCodedText(note, TextEncodeIdArgs(GM_ATTRIB_TEXT_NOTE, (unsigned)TEXT_PARAM_STR1, text, 0u));
        FrameShow(note, 1);
    }
    FrameRelayout(id);
}

void FactRowRefresh(unsigned id, const AcctNameData* record) {
    // A missing record shows 0. The value goes through int32_t before it is widened, so a negative
    // counter stays negative where pointers are 64 bits wide.
    if (const unsigned stat = FrameGetChild(id, GM_ATTRIB_FACT_CHILD_STAT))
        FrameSendMessage(stat, UI_CTL_STAT_MSG_SET_NUMBER, (uintptr_t)(intptr_t)(int32_t)(record ? record->values[5] : 0),
                         0);
}

// The fact row: counter c6 of the account name record.
int AttribFactRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (const unsigned stat = FrameCreate(id, ATTRIB_STAT_STYLE, GM_ATTRIB_FACT_CHILD_STAT, UiCtlStatProc, nullptr,
                                              L"Stat")) {
            FrameSendMessage(stat, UI_CTL_STAT_MSG_SET_NAME, (uintptr_t)TextEncodeId(GM_ATTRIB_TEXT_FACT), 0);
            const wchar_t* tip = TextEncodeId(GM_ATTRIB_TEXT_FACT_TIP);
            // The size is in bytes and includes the terminator: with two-byte characters a coded
            // text of 10 needs 22. Passing a character count would cut the text short.
            FrameSetTip(stat, ATTRIB_FACT_TIP_FLAGS, UiTipTextProc, tip,
                        (unsigned)((wcslen(tip) + 1) * sizeof(wchar_t)));
            FrameSetTipPlacement(stat, 12, 3, 0, 0);
        }
        // Fills the row from the record as it stands now; the two broadcasts below keep it current
        // afterwards.
        FactRowRefresh(id, CharCliGetAcctNameData());
        FrameRegisterMessage(id, CHAR_UI_ACCT_NAME_CREATED);
        FrameRegisterMessage(id, CHAR_UI_ACCT_NAME_VALUES);
        break;
    case CHAR_UI_ACCT_NAME_CREATED:
    case CHAR_UI_ACCT_NAME_VALUES:
        // Both broadcasts carry the record itself in param1, so it is not fetched again.
        FactRowRefresh(id, reinterpret_cast<const AcctNameData*>(param1));
        return 1;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            GmAttribPlace(FrameGetChild(id, GM_ATTRIB_FACT_CHILD_STAT), 0, 0, r->clientWidth, r->clientHeight);
        return 1;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        // Without a place for the answer the query goes on to the default procedure; the other
        // size queries here follow the same rule.
        if (!q || !q->result)
            break;
        *q->result = GmAttribMeasure(FrameGetChild(id, GM_ATTRIB_FACT_CHILD_STAT), q->availWidth, q->availHeight);
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The section panel: its title (lowest) and the list holding the fact row.
int AttribSectionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // The title text is handed over as the create parameter. The cast only satisfies the
        // parameter's type.
        if (const unsigned title = FrameCreate(id, ATTRIB_SECTION_STYLE, GM_ATTRIB_SECTION_CHILD_TITLE, CtlTextProc,
                                               const_cast<wchar_t*>(TextEncodeId(GM_ATTRIB_TEXT_SECTION)), L"Title"))
            FrameSetTextStyle(title, ATTRIB_SECTION_TITLE_TEXT_STYLE);
        if (const unsigned list =
                FrameCreate(id, ATTRIB_SECTION_STYLE, GM_ATTRIB_SECTION_CHILD_LIST, CtlFrameListProc, nullptr, L"List"))
            CtlFrameListAddItem(list, 0, 0, AttribFactRowProc, nullptr);
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            const unsigned title = FrameGetChild(id, GM_ATTRIB_SECTION_CHILD_TITLE);
            const unsigned list = FrameGetChild(id, GM_ATTRIB_SECTION_CHILD_LIST);
            // The heights are measured at the full client width, as in the size query below, so
            // the placed panel agrees with the size it asked for.
            const FrameSizeF t = GmAttribMeasure(title, r->clientWidth);
            const FrameSizeF l = GmAttribMeasure(list, r->clientWidth);
            GmAttribPlace(title, 0, 0, r->clientWidth, t.h);
            GmAttribPlace(list, 0, t.h, r->clientWidth, l.h);
        }
        return 1;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (!q || !q->result)
            break;
        const FrameSizeF t = GmAttribMeasure(FrameGetChild(id, GM_ATTRIB_SECTION_CHILD_TITLE), q->availWidth);
        const FrameSizeF l = GmAttribMeasure(FrameGetChild(id, GM_ATTRIB_SECTION_CHILD_LIST), q->availWidth);
        q->result->w = t.w > l.w ? t.w : l.w;
        q->result->h = t.h + l.h;
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Measures and, when place is set, positions the page's parts from the bottom up: note, hint,
// section. The size query and the real layout share it so their heights cannot drift apart.
FrameSizeF CharPageArrange(unsigned id, float width, bool place) {
    const float font = FrameGetFontHeight(id);
    float y = 0;
    for (unsigned child : {(unsigned)GM_ATTRIB_CHAR_CHILD_NOTE, (unsigned)GM_ATTRIB_CHAR_CHILD_HINT}) {
        const unsigned frame = FrameGetChild(id, child);
        // A hidden part takes neither height nor gap. With font height 12, the note hidden, a hint
        // of 30 and a section of 50, the hint sits at 0, the section at 42, and the page is 104
        // high.
        if (!frame || !FrameIsShown(frame))
            continue;
        const FrameSizeF s = GmAttribMeasure(frame, width);
        if (place)
            GmAttribPlace(frame, 0, y, width, s.h);
        y += s.h + font;
    }
    const unsigned section = FrameGetChild(id, GM_ATTRIB_CHAR_CHILD_SECTION);
    FrameSizeF s = GmAttribMeasure(section, width);
    if (s.w < ATTRIB_MIN_SECTION_WIDTH)
        s.w = ATTRIB_MIN_SECTION_WIDTH;
    if (place)
        GmAttribPlace(section, 0, y, s.w, s.h);
    // The gap of one font height is added after the section as well, leaving a margin at the top
    // of the page.
    y += s.h + font;
    // The page claims at least the width it was offered, and more when the section needs it.
    return FrameSizeF{s.w > width ? s.w : width, y};
}

}  // namespace

FrameSizeF GmAttribMeasure(unsigned frame, float width, float height) {
    // A child that is absent measures as nothing, which lets the layout code pass FrameGetChild
    // results straight in.
    if (!frame)
        return FrameSizeF{0, 0};
    const FrameSizeF limits = {width, height};
    return FrameCalcDims(frame, &limits);
}

void GmAttribPlace(unsigned frame, float x, float y, float w, float h) {
    if (!frame)
        return;
    const FramePointF at = {x, y};
    // Callers subtract to get sizes, so negative ones are raised to zero here. The position is
    // passed on unchanged.
    const FrameSizeF size = {w > 0 ? w : 0, h > 0 ? h : 0};
    FrameSetPlacement(frame, &at, &size);
}

GmAttribExperience GmAttribGetExperience(uint32_t experience, uint32_t level) {
    uint32_t start = 0, end = 0;
    CharDataExperienceGetSkillRange(experience, &start, &end);
    // Starts as a full bar, 1 of 1, with nothing left to earn. The level affects just the choice
    // of tip text; the range comes from the experience alone.
    GmAttribExperience e = {1, 1, 0, level > ATTRIB_LEVEL_HIGH ? (unsigned)GM_ATTRIB_TEXT_TIP_NEXT_HIGH
                                                                 : (unsigned)GM_ATTRIB_TEXT_TIP_NEXT};
    GmLevelProgressRange(experience, start, end, &e.max, &e.value);
    // At the top there is no next level, so toNext stays 0. Otherwise a start of 2000, an end of
    // 4600 and a value of 1000 leave 1600. The subtraction relies on value not exceeding end -
    // start.
    if (end != GM_LEVEL_PROGRESS_TOP && end > start)
        e.toNext = end - (start + e.value);
    return e;
}

// Gives the character page until another page has been recorded by WindowRememberPage.
int GmAttribGetRememberedPage() {
    return s_lastPage;
}

int GmAttributesProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        WindowCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        // The page control may already be gone by now. The lookup then gives 0 and the page
        // recorded from its notifications stands.
        if (const unsigned pages = FrameGetChild(id, GM_ATTRIB_CHILD_PAGES))
            WindowRememberPage(pages);
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // The page is recorded at each selection and also when the control reports its own end, so
        // the memory does not depend on the order in which frames are destroyed.
        if (n && n->childId == GM_ATTRIB_CHILD_PAGES &&
            (n->notifyId == FRAME_NOTIFY_DESTROYED || n->notifyId == CTL_PAGE_NOTIFY_SELECTED)) {
            if (const unsigned pages = FrameGetChild(id, GM_ATTRIB_CHILD_PAGES))
                WindowRememberPage(pages);
            return 1;
        }
        break;
    }
    case AV_UI_CHAR_PROFESSIONS: {
        const AvCharProfessionsMessage* m = reinterpret_cast<const AvCharProfessionsMessage*>(param1);
        // The message can concern other agents. The zero test matters too: without a controlled
        // agent, an id of 0 would otherwise match.
        if (m && m->agentId && m->agentId == CharCliGetControlledAgent())
            WindowRefreshProfessions(id);
        return 1;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            WindowLayout(id, r->clientWidth, r->clientHeight);
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmAttribStatsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        StatsCreate(id);
        break;
    case CHAR_UI_STAT_CHANGED:
        // A change of level alone need not redraw the bar, because level affects only the tip
        // text, and CExperienceTip watches for that itself.
        if (param1 == ATTRIB_STAT_EXPERIENCE)
            StatsRefreshBar(id);
        return 1;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            StatsArrange(id, r->clientWidth, r->clientHeight, true);
        return 1;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (!q || !q->result)
            break;
        *q->result = StatsArrange(id, q->availWidth, q->availHeight, false);
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmAttribCharPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        FrameCreate(id, 0, GM_ATTRIB_CHAR_CHILD_HINT, CtlTextMlProc, nullptr, L"Hint");
        // The note starts hidden, and CharPageSetNote below shows it if the record has a name.
        if (const unsigned note = FrameCreate(id, 0, GM_ATTRIB_CHAR_CHILD_NOTE, CtlTextMlProc, nullptr, L"Note"))
            FrameShow(note, 0);
        FrameCreate(id, 0, GM_ATTRIB_CHAR_CHILD_SECTION, AttribSectionProc, nullptr, L"Section");
        // These two calls look up the hint and the note by child id, so they must come after both
        // have been created.
        CharPageShowHint(id);
        CharPageSetNote(id, CharCliGetAcctNameData());
        for (unsigned msg : {(unsigned)CHAR_UI_ACCT_NAME_CREATED, (unsigned)CHAR_UI_ACCT_NAME_RENAMED,
                             (unsigned)CHAR_UI_HERO_ADD, (unsigned)CHAR_UI_PROGRESS_BIT,
                             (unsigned)CHAR_UI_PROGRESS_BITS})
            FrameRegisterMessage(id, msg);
        break;
    }
    case CHAR_UI_ACCT_NAME_CREATED:
    case CHAR_UI_ACCT_NAME_RENAMED:
        // Creation and renaming both carry the record in param1, so one handler serves them; an
        // emptied name hides the note again.
        CharPageSetNote(id, reinterpret_cast<const AcctNameData*>(param1));
        return 1;
    case CHAR_UI_PROGRESS_BIT: {
        const CharUiProgressBit* bit = reinterpret_cast<const CharUiProgressBit*>(param1);
        // Single-bit changes are filtered to the one bit tied to the hint. The bulk message below
        // is not inspected and simply sets the hint again.
        if (bit && bit->bit == ATTRIB_PROGRESS_BIT_HINT)
            CharPageShowHint(id);
        return 1;
    }
    case CHAR_UI_HERO_ADD:
    case CHAR_UI_PROGRESS_BITS:
        CharPageShowHint(id);
        return 1;
    case FRAME_MSG_CLIENT_CHANGED:
        // The client height is not needed, because the parts are stacked from y 0 at their own
        // heights.
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            CharPageArrange(id, r->clientWidth, true);
        return 1;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (!q || !q->result)
            break;
        *q->result = CharPageArrange(id, q->availWidth, false);
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
