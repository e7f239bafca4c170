// The titles page: one row per title track the character has, with its
// progress bar, its current tier and a check box that chooses the title
// shown over the character.
//
// Rows are added when the character client first reports a track and
// re-sorted when a track changes (the row raises notification 6, the page
// has the list place that row again).  The order puts tracks at their top
// first, then counted tracks before tenths tracks and tracks without a
// tier last, then the higher rank first and, within a rank, the further
// progress first.  The check
// box is shown only from the track's display tier on; a press anywhere
// on the row clicks it, and the click asks the server to show the title
// (game message 95 {track}) or no title (96).
//
// A tier index the server names outside the client's tier table gives no
// tier (rank 0, no name) rather than reaching an assertion.
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlprogress.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/chardata.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/char/cli/charclivalue.h"
#include "qv/const/constchar.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/attributes/attribfactions.h"
#include "qv/ui/game/attributes/attribframe.h"
#include "qv/ui/uictlprogress.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"
#include "qv/ui/uitip.h"

namespace {

enum : unsigned {
    TITLE_VIEW_STYLE = 0x20080,
    TITLE_CHECK_STYLE = 0x18300,
    TITLE_TEXT_STYLE = 0x80300,
    TITLE_BAR_STYLE = 0x300,
    TITLE_BAR_SKIN = 6,
    // The full value of a tenths track. The bar and GmAttribTitleProgress both cut larger values
    // to it, so display and sort order agree.
    TITLE_TENTHS_MAX = 1000,
    TITLE_KIND_GOAL = 2,            // flags & 3: points against a goal
    TITLE_TEXT_GOAL = 32924,
    TITLE_TEXT_NO_TIER = 30909,
    TITLE_TEXT_TOP_TIP = 27531,
    TITLE_TEXT_LINE = 7,
    TITLE_TEXT_DISPLAY_FROM = 32619,
    TITLE_APPEARANCE_SLOT = 6,
};

// Stands in W_NEXT when no higher tier remains. It is a marker and not a number of points, so it
// must be tested before W_NEXT is used in arithmetic or shown.
const uint32_t TITLE_TOP = 0xFFFFFFFFu;
const float TITLE_GAP = 6.0f;

// The words of a title entry after its flags and points.
enum : unsigned { W_TIER = 0, W_START = 1, W_NEXT_TIER = 2, W_NEXT = 3, W_DISPLAY = 4 };

// The state of one row, owned by the row frame. It keeps the track number and not the entry, which
// is fetched again at each use, so a change in the client's title array cannot leave it with a
// stale pointer.
struct TitleRow {
    unsigned frameId;
    unsigned track;
    // The GM_ATTRIB_ROW_* bits for a first or last row. They start at 0, meaning neither, and
    // change when GM_ATTRIB_ROW_MSG_FLAGS arrives.
    unsigned flags;
};

// A track beyond the array gives null. The result points into the client's array, so use it within
// the current call and do not store it. A client context must exist.
const TitleEntry* EntryOf(unsigned track) {
    const CharClientContext* context = CharCliGetContext();
    return track < context->titles.size() ? &context->titles[track] : nullptr;
}

const TitleTier* TierOf(uint32_t index) {
    const CharClientContext* context = CharCliGetContext();
    return index < context->titleTiers.size() ? &context->titleTiers[index] : nullptr;
}

// The entry must not be null. Rank 0 doubles as the sign for no tier: RowRefresh then shows the
// no-tier text and GmAttribTitleOrder sorts the track last in its group.
unsigned RankOf(const TitleEntry* e) {
    const TitleTier* tier = TierOf(e->words[W_TIER]);
    return tier ? tier->rank : 0;
}

unsigned AppearanceVariant() {
    const uint32_t* player = CharCliGetPlayerData(MissionCliGetPlayerId());
    return player ? CharDataGetSlotValue(TITLE_APPEARANCE_SLOT, player[3]) : 0;
}

// A tier's coded name (null when the tier is unknown or has none).
const wchar_t* TierName(uint32_t index) {
    const TitleTier* tier = TierOf(index);
    return tier ? tier->text.Get() : nullptr;
}

// The track's name from the title table.  The server keeps tracks past the
// table (up to CHAR_TITLE_LIMIT); such a track reads as unknown.
const wchar_t* ConstText(unsigned track) {
    // The test must precede ConstTitleGet, which would otherwise be asked for an entry past its
    // table.
    if (track >= TITLES) {
        LogMsg(LOG_SEVERITY_WARNING, "Titles: track %u is past the title table; named unknown", track);
        return TextEncodeId(CHAR_TEXT_UNKNOWN);
    }
    return TextEncodeId(ConstTitleGet(track)->nameTextId);
}

const wchar_t* PointsText(const TitleEntry* e, uint32_t points) {
    return CharCliFormatTitleRank(e->titleId, points);
}

// Builds the tip from current data. A track at its top names its tier and track; otherwise the
// server's description is filled with the next tier's name and the points it needs. A missing
// entry or an unusable description gives the unknown text.
const wchar_t* TipText(unsigned track) {
    const TitleEntry* e = EntryOf(track);
    if (!e)
        return TextEncodeId(CHAR_TEXT_UNKNOWN);
    // Tested first because a track at its top has no next tier to name and its W_NEXT holds the
    // marker, not points.
    if (GmAttribTitleAtTop(e)) {
        const wchar_t* tier = TierName(e->words[W_TIER]);
        return TextEncodeIdArgs(TITLE_TEXT_TOP_TIP, (unsigned)TEXT_PARAM_CODED1, tier ? tier : L"",
                                (unsigned)TEXT_PARAM_CODED1 + 1, ConstText(track), 0u);
    }
    const wchar_t* next = TierName(e->words[W_NEXT_TIER]);
    if (!next) {
        LogMsg(LOG_SEVERITY_WARNING, "GmAttribTitleRow: track %u names tier %u, which has no name", track,
               e->words[W_NEXT_TIER]);
        // The name goes in as a text argument, so a missing one becomes an empty string and not a
        // null pointer.
        next = L"";
    }
    // The title's texts are the server's: one that is not a coded string
    // has no words to show.
    const wchar_t* description = e->description.Get();
    if (!description || !description[0] || !TextValidateCoded(description))
        return TextEncodeId(CHAR_TEXT_UNKNOWN);
    const wchar_t* text = TextEncodeCodedIdArgs(description, (unsigned)TEXT_PARAM_CODED1, next,
                                                (unsigned)TEXT_PARAM_CODED1 + 1, PointsText(e, e->words[W_NEXT]), 0u);
    // The display line is added once the track has a nonzero start and is still below its display
    // tier. The words compared are tier indices, not ranks: tier 10 with display tier 12 adds the
    // line, tier 12 does not.
    if (e->words[W_START] && e->words[W_TIER] < e->words[W_DISPLAY]) {
        const wchar_t* display = TierName(e->words[W_DISPLAY]);
        text = TextAppendId(text, TITLE_TEXT_LINE);
        text = TextAppendIdArgs(text, TITLE_TEXT_DISPLAY_FROM, (unsigned)TEXT_PARAM_CODED1, display ? display : L"",
                                0u);
    }
    return text;
}

// The content of a row's tip. It holds just the track number, so Text reads the client's current
// values when called. Delete frees the object itself, so instances must come from new, as
// TitleTipFactory makes them.
class CTitleTip final : public IUiTipContent {
public:
    explicit CTitleTip(unsigned track) : m_track(track) {}
    void Delete(unsigned) override { delete this; }
    const wchar_t* Text() override { return TipText(m_track); }
    bool Message(const FrameMsgHdr* hdr, uintptr_t param, int*) override {
        // This message carries the track number directly in param, not a pointer to a record, so
        // reports about other tracks are turned down by a plain comparison.
        return hdr->msgId == CHAR_UI_TITLE && param == m_track;
    }
    void WatchedMessages(TArray<unsigned>* messages) override { messages->Add(CHAR_UI_TITLE); }

private:
    unsigned m_track;
};

// The base must stay the first member: TitleTipFactory receives a pointer to it and casts that
// back to the whole struct to reach the track.
struct TitleTipParam {
    UiTipCreateParam base;
    unsigned track;
};

IUiTipContent* TitleTipFactory(const UiTipCreateParam* param) {
    return new (std::nothrow) CTitleTip(reinterpret_cast<const TitleTipParam*>(param)->track);
}



// Redraws the check box, bar and tier text from the client's entry. A child that is absent is
// skipped, and an unknown track leaves the row as it was.
void RowRefresh(const TitleRow* r) {
    const unsigned id = r->frameId;
    const TitleEntry* e = EntryOf(r->track);
    if (!e)
        return;
    const uint32_t points = e->value;
    if (const unsigned check = FrameGetChild(id, GM_ATTRIB_TITLE_CHILD_CHECK)) {
        // The player's shown title is compared with the track's tier index, not with the track
        // number. The box therefore follows the client's data and overrides whatever state a click
        // left on it.
        const bool displayed = CharCliGetPlayerTitleId(MissionCliGetPlayerId()) == e->words[W_TIER];
        FrameSendMessage(check, CTL_BTN_MSG_SET_CHECKED, displayed ? 1 : 0, 0);
        const bool may = e->words[W_TIER] >= e->words[W_DISPLAY];
        FrameEnable(check, may ? 1 : 0);
        FrameShow(check, may ? 1 : 0);
    }
    if (const unsigned bar = FrameGetChild(id, GM_ATTRIB_TITLE_CHILD_BAR)) {
        // Starting at 1 of 1 gives a full bar for the cases that fall through below: a track at
        // its top, or one whose next threshold is not above its start.
        uint32_t max = 1, value = 1;
        // Despite its name, titleId is read here as a set of flags: bit 0 marks a tenths track,
        // and the low two bits equal to 2 mark a goal track. It is not the track number.
        if (e->titleId & 1) {
            max = TITLE_TENTHS_MAX;
            value = points < TITLE_TENTHS_MAX ? points : TITLE_TENTHS_MAX;
        } else if (!GmAttribTitleAtTop(e) && e->words[W_NEXT] > e->words[W_START]) {
            max = e->words[W_NEXT] - e->words[W_START];
            // The bar shows progress within the current tier. With start 100 and next 300, 150
            // points give 50 of 200. Points below the start are caught first, because the unsigned
            // subtraction would wrap to a huge value.
            value = points < e->words[W_START] ? 0 : points - e->words[W_START];
            if (value > max)
                value = max;
        }
        FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_MAX, max, 0);
        FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CURR, value, 0);
        const wchar_t* amount;
        // A goal track shows its points beside the threshold, such as 150 and 300. At the top
        // W_NEXT is the marker, so the start of the current tier serves as the goal instead.
        if ((e->titleId & 3) == TITLE_KIND_GOAL)
            amount = TextEncodeIdArgs(TITLE_TEXT_GOAL, (unsigned)TEXT_PARAM_NUM1, (unsigned)points,
                                      (unsigned)TEXT_PARAM_NUM1 + 1,
                                      (unsigned)(GmAttribTitleAtTop(e) ? e->words[W_START] : e->words[W_NEXT]), 0u);
        else
            amount = PointsText(e, points);
        const wchar_t* name = e->name.Get();
        if (name && name[0] && !TextValidateCoded(name)) {
            LogMsg(LOG_SEVERITY_WARNING, "GmAttribTitleRow: track %u's name is not a coded string", r->track);
            name = nullptr;
        }
        // The name is a pattern that takes the amount as its argument. An absent, empty or
        // rejected name leaves the amount alone on the bar.
        const wchar_t* label = name && name[0] ? TextEncodeCodedIdArgs(name, (unsigned)TEXT_PARAM_CODED1, amount, 0u)
                                               : amount;
        FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_LABEL, (uintptr_t)label, 0);
    }
    if (const unsigned text = FrameGetChild(id, GM_ATTRIB_TITLE_CHILD_TEXT)) {
        const wchar_t* coded;
        // A nonzero rank shows the tier's title for the player's appearance; rank 0 shows the
        // no-tier text with the track's name.
        if (RankOf(e))
            coded = CharCliGetTitleText(e->words[W_TIER], AppearanceVariant(), true);
        else
            coded = TextEncodeIdArgs(TITLE_TEXT_NO_TIER, (unsigned)TEXT_PARAM_CODED1, ConstText(r->track), 0u);
        FrameSendMessage(text, CTLTEXT_MSG_SET_CODED_TEXT, (uintptr_t)coded, 0);
    }
}

// Builds one row: its state, the children, the tip and the divider, then the first refresh. The
// param slot must be empty, since filling it twice would lose the earlier TitleRow.
void RowCreate(const FrameMsgHdr* hdr, unsigned track) {
    if (*hdr->param) {
        AssertFail("!obj", __FILE__, __LINE__);
        return;
    }
    TitleRow* r = new (std::nothrow) TitleRow{hdr->frameId, track, 0};
    if (!r)
        return;
    *hdr->param = r;
    const unsigned id = hdr->frameId;
    FrameCreate(id, TITLE_CHECK_STYLE, GM_ATTRIB_TITLE_CHILD_CHECK, UiCtlBtnProc, nullptr, L"Check");
    if (const unsigned bar =
            FrameCreate(id, TITLE_BAR_STYLE, GM_ATTRIB_TITLE_CHILD_BAR, UiCtlProgressStatProc, nullptr, L"Bar"))
        FrameSendMessage(bar, UI_CTL_PROGRESS_STAT_MSG_SET_SKIN, TITLE_BAR_SKIN, 0);
    FrameCreate(id, TITLE_TEXT_STYLE, GM_ATTRIB_TITLE_CHILD_TEXT, CtlTextProc, nullptr, L"Text");
    TitleTipParam tip = {{TitleTipFactory}, track};
    FrameSetTip(id, 0, UiTipFactoryProc, &tip, sizeof(tip));
    FrameSetTipPlacement(id, 10, 3, 32, 0);
    GmAttribRowSetDivider(id, GM_ATTRIB_TITLE_CHILD_DIVIDER, false);
    // Runs after the children are made, since RowRefresh finds them by id and skips those that are
    // missing.
    RowRefresh(r);
    FrameRegisterMessage(id, CHAR_UI_PLAYER_TITLE);
    FrameRegisterMessage(id, CHAR_UI_TITLE);
}

// Measures and places with the same arithmetic, so the height given to a size query matches the
// later layout. With place false nothing moves. Heights build up from the bottom: divider, gap,
// text, bar, then the top gap.
FrameSizeF RowArrange(const TitleRow* r, float width, bool place) {
    const unsigned id = r->frameId;
    const unsigned check = FrameGetChild(id, GM_ATTRIB_TITLE_CHILD_CHECK);
    const unsigned text = FrameGetChild(id, GM_ATTRIB_TITLE_CHILD_TEXT);
    const unsigned bar = FrameGetChild(id, GM_ATTRIB_TITLE_CHILD_BAR);
    const unsigned divider = FrameGetChild(id, GM_ATTRIB_TITLE_CHILD_DIVIDER);
    const FrameSizeF c = GmAttribMeasure(check, width);
    const float x = c.w;
    const FrameSizeF t = GmAttribMeasure(text, width - x);
    const FrameSizeF b = GmAttribMeasure(bar, width - x);
    float bottom = 0;
    // The last row has no divider and no gap beneath it, so its content starts at 0. Otherwise a
    // divider 2 high puts the content at 2 + 6 = 8.
    if (!(r->flags & GM_ATTRIB_ROW_LAST) && divider) {
        const float h = GmAttribMeasure(divider, width).h;
        if (place)
            GmAttribPlace(divider, 0, 0, width, h);
        bottom = h + TITLE_GAP;
    }
    float body = t.h + b.h;
    // The body is at least as tall as the check box, so a short text and bar cannot make the row
    // cut it off.
    if (body < c.h)
        body = c.h;
    if (place) {
        GmAttribPlace(check, 0, bottom, c.w, c.h);
        GmAttribPlace(text, x, bottom, width - x, t.h);
        GmAttribPlace(bar, x, bottom + t.h, width - x, b.h);
    }
    const float top = (r->flags & GM_ATTRIB_ROW_FIRST) ? 0 : TITLE_GAP;
    // With a divider of 2, text 16, bar 20 and check box 24, a middle row is 8 + 36 + 6 = 50 high;
    // as the first row it drops the top gap and is 44.
    return FrameSizeF{width, bottom + body + top};
}

int TitleSort(unsigned itemA, unsigned itemB) {
    // The item id is the track number, as TitlesAdd sets it, so the frames' child ids are enough
    // to compare two rows.
    return GmAttribTitleOrder(FrameGetChildId(itemA), FrameGetChildId(itemB));
}

// Adds a row at most once and skips a track with no entry or no points. Such a track is tried
// again when CHAR_UI_TITLE next reports it.
void TitlesAdd(unsigned page, unsigned track) {
    const unsigned list = GmAttribPageList(page);
    if (!list || CtlFrameListGetItemFrameId(list, track))
        return;
    if (!EntryOf(track) || !EntryOf(track)->value)
        return;
    // The track number itself travels in the pointer argument, not an address.
    // GmAttribTitleRowProc reads it back as an integer, so it must not be dereferenced.
    CtlFrameListAddItem(list, 0, track, GmAttribTitleRowProc, (void*)(uintptr_t)track);
}

}  // namespace

bool GmAttribTitleAtTop(const TitleEntry* e) {
    return e->words[W_NEXT] == TITLE_TOP;
}

// Gives the share of the current tier that is done, from 0 to 1, for sorting within a rank. With
// start 100 and next 300, 150 points give 0.25. A track at its top counts as 1, except that a
// tenths track is measured by its value alone.
float GmAttribTitleProgress(const TitleEntry* e) {
    if (e->titleId & 1)
        return (float)(e->value < TITLE_TENTHS_MAX ? e->value : TITLE_TENTHS_MAX) / TITLE_TENTHS_MAX;
    if (GmAttribTitleAtTop(e))
        return 1.0f;
    const uint32_t start = e->words[W_START], next = e->words[W_NEXT];
    // Rules out a division by zero and a wrapped difference when the thresholds are equal or
    // reversed.
    if (next <= start)
        return 1.0f;
    if (e->value <= start)
        return 0.0f;
    const float p = (float)(e->value - start) / (float)(next - start);
    return p > 1.0f ? 1.0f : p;
}

// A result of 1 means that trackB goes ahead of trackA. The tests run from the strongest rule to
// the weakest, and the first difference decides. If either entry is missing the answer is 0.
int GmAttribTitleOrder(unsigned trackA, unsigned trackB) {
    const TitleEntry* a = EntryOf(trackA);
    const TitleEntry* b = EntryOf(trackB);
    if (!a || !b)
        return 0;
    const bool topA = GmAttribTitleAtTop(a), topB = GmAttribTitleAtTop(b);
    if (topA != topB)
        return topB ? 1 : 0;
    const unsigned rankA = RankOf(a), rankB = RankOf(b);
    // The group number sorts upwards: 0 for a counted track, 1 for a tenths track, 2 for rank 0
    // whatever its kind. A counted track of rank 1 thus goes ahead of a tenths track of rank 5,
    // because ranks are compared within a group.
    const unsigned kA = rankA ? (a->titleId & 1) : 2, kB = rankB ? (b->titleId & 1) : 2;
    if (kA != kB)
        return kA > kB ? 1 : 0;
    if (rankA != rankB)
        return rankB > rankA ? 1 : 0;
    return GmAttribTitleProgress(a) <= GmAttribTitleProgress(b) ? 1 : 0;
}

int GmAttribTitlesProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        CtlViewCreate content = {0, CtlFrameListProc, nullptr};
        if (const unsigned view =
                FrameCreate(id, TITLE_VIEW_STYLE, GM_ATTRIB_PAGE_CHILD_VIEW, UiCtlViewProc, &content, L"View"))
            FramePushClass(view, UiCtlPanelProc, 0);
        if (const unsigned list = GmAttribPageList(id)) {
            // Set before the rows go in, so that the list has the title order from its first item.
            FrameSendMessage(list, CTL_FRAMELIST_MSG_SORT_HANDLER, (uintptr_t)TitleSort, 0);
            unsigned cursor = 0;
            // A negative track ends the enumeration, which is why the result is kept signed until
            // after the test.
            for (int track; (track = CharCliEnumTitles(&cursor)) >= 0;)
                TitlesAdd(id, (unsigned)track);
            GmAttribArrangeRows(list);
        }
        FrameRegisterMessage(id, CHAR_UI_TITLE);
        break;
    }
    case CHAR_UI_TITLE:
        // Covers a track seen for the first time; for one already listed TitlesAdd returns early.
        // The existing row is registered for this message too, refreshes itself and asks for its
        // new place through its notification.
        TitlesAdd(id, (unsigned)param1);
        if (const unsigned list = GmAttribPageList(id))
            GmAttribArrangeRows(list);
        return 1;
    case FRAME_MSG_NOTIFY_CHILD: {
        // The list relays a row's notification 6: that row is placed again.
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // Two records are nested here: the outer one comes from the list, and its param1 points to
        // the one the row raised. The inner childId is the row's item id, that is, its track.
        if (n && n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->param1) {
            const FrameNotifyRecord* item = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
            if (item->notifyId == GM_ATTRIB_TITLE_NOTIFY_CHANGED)
                if (const unsigned list = GmAttribPageList(id)) {
                    FrameSendMessage(list, CTL_FRAMELIST_MSG_REPLACE, item->childId, 0);
                    GmAttribArrangeRows(list);
                }
            return 1;
        }
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            GmAttribPlace(FrameGetChild(id, GM_ATTRIB_PAGE_CHILD_VIEW), 0, 0, r->clientWidth, r->clientHeight);
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmAttribTitleRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    TitleRow* r = static_cast<TitleRow*>(*hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // On create, param1 is the address of the slot, and the slot holds the track number
        // itself. Without a param1 the track is 0.
        RowCreate(hdr, param1 ? (unsigned)*reinterpret_cast<const uintptr_t*>(param1) : 0);
        break;
    case FRAME_MSG_DESTROY:
        delete r;
        *hdr->param = nullptr;
        break;
    case GM_ATTRIB_ROW_MSG_FLAGS:
        if (r) {
            r->flags = (unsigned)param1;
            // The divider is switched before the relayout, because RowArrange measures it and the
            // row's height depends on whether it is there.
            GmAttribRowSetDivider(r->frameId, GM_ATTRIB_TITLE_CHILD_DIVIDER, (r->flags & GM_ATTRIB_ROW_LAST) != 0);
            FrameRelayout(r->frameId);
        }
        return 1;
    case FRAME_MSG_BUTTON_DOWN: {
        const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1);
        const unsigned check = r ? FrameGetChild(r->frameId, GM_ATTRIB_TITLE_CHILD_CHECK) : 0;
        // Just button 0 counts, and the box must be both shown and enabled, so a press on a row
        // below its display tier does nothing special. The click is passed to the check box, whose
        // notification then reaches the case below.
        if (m && m->button == 0 && check && FrameIsShown(check) && FrameIsEnabled(check)) {
            FrameSendMessage(check, CTL_BTN_MSG_CLICK, 0, 0);
            return 1;
        }
        break;
    }
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (r && n && n->childId == GM_ATTRIB_TITLE_CHILD_CHECK && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            int checked = 0;
            // The state is read from the control after the click. Checked asks for this track's
            // title and unchecked asks for none. The row changes nothing else here and is redrawn
            // when the client reports the title.
            FrameSendMessage(n->frameId, CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
            if (checked)
                CharCliSendMsg95(r->track);
            else
                CharCliSendMsg96();
            return 1;
        }
        break;
    }
    case CHAR_UI_PLAYER_TITLE: {
        const CharUiPlayerTitle* t = reinterpret_cast<const CharUiPlayerTitle*>(param1);
        // Rows redraw on this message whatever their track, so the row that was shown before loses
        // its check mark as the new one gains it. The order does not depend on the shown title, so
        // no notification follows.
        if (r && t && t->playerId == MissionCliGetPlayerId())
            RowRefresh(r);
        return 1;
    }
    case CHAR_UI_TITLE:
        if (r && param1 == r->track) {
            RowRefresh(r);
            // Tells the page that this track's tier or progress may have changed, so its row may
            // belong elsewhere. The row cannot move itself, because the list owns the order.
            FrameNotify(r->frameId, GM_ATTRIB_TITLE_NOTIFY_CHANGED, r->track, 0);
        }
        return 1;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (r)
                RowArrange(r, c->clientWidth, true);
        return 1;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (!q || !q->result || !r)
            break;
        *q->result = RowArrange(r, q->availWidth, false);
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
