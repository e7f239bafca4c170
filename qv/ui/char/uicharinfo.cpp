// Character info panel.
#include "qv/ui/char/uicharinfo.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "net/gamelib/gcapi.h"
#include "qv/char/chardata.h"
#include "qv/const/constchar.h"
#include "qv/const/constmission.h"
#include "qv/ui/char/uicharname.h"
#include "qv/ui/char/uicharsummary.h"
#include "qv/ui/uictl.h"

namespace {

// Shows one character's summary as a stack of text children and answers queries about it. Describe
// does the main work: it fetches the record, decodes it, picks which children are visible, fills
// their texts and stores the values that OnClassMessage later hands out. It runs once on create,
// after the children exist, and again on each describe message. Stack walks the shown children for
// both placing and measuring, so the size query and the real layout follow the same rules.
enum : unsigned {
    INFO_STR_NAME = 8,
    INFO_STR_NO_PROFESSION = 3,
    INFO_STR_NOT_AVAILABLE = 460,
    INFO_STR_LOCATION = 455,
    INFO_STR_GUILD_HALL = 511,
    INFO_STR_PVP = 457,
    INFO_STR_ROLEPLAY = 456,
    INFO_STR_LEVEL = 458,
    INFO_STR_TWO_PROFESSIONS = 767,
    INFO_MARKER_MALE = 11,          // sex 0
    INFO_MARKER_FEMALE = 10,        // sex 1
    INFO_CHILD_STYLES = 0x300,
    INFO_NAME_TEXT_STYLE = 8,
    INFO_FLAG_PVP = 0x1,
    INFO_FLAG_VALID = 0x2,
    INFO_FLAG_STAT_VIS3 = 0x4,
    INFO_CHAPTERS_NAMED = 5,
};

// Creation order and the order of the stack.
const unsigned INFO_ORDER[] = {UI_CHAR_INFO_CHILD_NAME,     UI_CHAR_INFO_CHILD_PROFESSIONS,
                               UI_CHAR_INFO_CHILD_KIND,     UI_CHAR_INFO_CHILD_CAMPAIGN,
                               UI_CHAR_INFO_CHILD_LEVEL,    UI_CHAR_INFO_CHILD_LOCATION,
                               UI_CHAR_INFO_CHILD_NOT_AVAILABLE};

// The members mirror the last Describe. Their starting values equal those of an unavailable
// character, so a query gets a defined answer even before the first one.
class CUiCharInfo : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnResized(uintptr_t record) override;
    void OnSizeQuery(uintptr_t query) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    void Describe(const wchar_t* name);
    void SetText(unsigned child, const wchar_t* coded);
    float Stack(float w, float top, bool place);

    wchar_t m_characterName[UI_CHAR_NAME_CHARS] = {};
    int32_t chapter = -1;
    uint32_t m_infoFlags = 0;
    uint32_t profPrimary = UI_CHAR_INFO_PROFESSION_NONE;
    uint32_t profSecondary = UI_CHAR_INFO_PROFESSION_NONE;
    unsigned m_marker = INFO_MARKER_MALE;
};

void CUiCharInfo::OnCreate(uintptr_t param) {
    const unsigned id = m_frameId;
    for (unsigned child : INFO_ORDER) {
        const unsigned styles = child == UI_CHAR_INFO_CHILD_NOT_AVAILABLE ? 0u : (unsigned)INFO_CHILD_STYLES;
        const unsigned frame = FrameCreate(id, styles, child, CtlTextProc, nullptr, nullptr);
        if (frame && child == UI_CHAR_INFO_CHILD_NAME)
            FrameSetTextStyle(frame, INFO_NAME_TEXT_STYLE);
    }
    // This must follow the loop, because Describe finds the children by id and fills them. The
    // create parameter is a pointer to the name pointer, while the describe message passes the
    // name pointer itself.
    Describe(param ? *reinterpret_cast<const wchar_t* const*>(param) : nullptr);
}

// Appends the current sex marker to the text, so m_marker must be up to date before any call. A
// child that does not exist is skipped.
void CUiCharInfo::SetText(unsigned child, const wchar_t* coded) {
    if (unsigned frame = FrameGetChild(m_frameId, child))
        CtlTextSetCodedText(frame, TextAppendId(coded, m_marker));
}

void CUiCharInfo::Describe(const wchar_t* name) {
    const unsigned id = m_frameId;
    UiCharNameCopy(m_characterName, UI_CHAR_NAME_CHARS, name, UI_CHAR_NAME_CHARS);
    // Zeroed first, so fields the lookup leaves alone have defined values; the name comparison
    // below decides whether the record is used.
    GcCharSummary record = {};
    GcGetCharSummary(m_characterName, &record);
    // The record must be this character's: another's (the login client
    // answers the current or the first character for an unknown name) is
    // shown as not available.
    const bool same = UiCharNameCompare(record.name, m_characterName) == 0;
    if (!same)
        LogMsg(LOG_SEVERITY_WARNING, "UiCharInfo: no record of the character");
    UiCharSummary summary;
    UiCharSummaryInit(&summary);
    bool incomplete = false;
    // The record's own byte count is capped at the buffer size, so the decoder is never told to
    // read past record.summary.
    const unsigned bytes = record.summaryBytes < GC_CHAR_SUMMARY_BYTES ? record.summaryBytes : GC_CHAR_SUMMARY_BYTES;
    // The decoder runs only for a matching name; otherwise summary keeps its initial values. A
    // decode that succeeds but reports itself incomplete also counts as not valid.
    const bool valid = same && UiCharSummaryDecode(&summary, bytes, record.summary, &incomplete) && !incomplete;

    // Set directly rather than through SetText, so the name gets no marker; m_marker still belongs
    // to the previous character at this point.
    if (unsigned frame = FrameGetChild(id, UI_CHAR_INFO_CHILD_NAME))
        CtlTextSetCodedText(frame, TextEncodeIdArgs(INFO_STR_NAME, TEXT_PARAM_STR1, m_characterName, 0));
    const unsigned validChildren[] = {UI_CHAR_INFO_CHILD_CAMPAIGN, UI_CHAR_INFO_CHILD_LEVEL,
                                      UI_CHAR_INFO_CHILD_LOCATION, UI_CHAR_INFO_CHILD_PROFESSIONS,
                                      UI_CHAR_INFO_CHILD_KIND};
    // Shows the campaign line again too, which an earlier PvP character may have hidden.
    for (unsigned child : validChildren)
        FrameShow(FrameGetChild(id, child), valid);
    FrameShow(FrameGetChild(id, UI_CHAR_INFO_CHILD_NOT_AVAILABLE), !valid);
    // Has to come before the SetText calls below, which append it. Any value other than 1 gives
    // the male marker.
    m_marker = CharDataGetSlotValue(CHAR_SLOT_SEX, summary.appearance) == 1 ? INFO_MARKER_FEMALE : INFO_MARKER_MALE;

    if (!valid) {
        // Clears what the previous character left, so the getters do not report old values beside
        // a "not available" text.
        chapter = -1;
        profPrimary = profSecondary = UI_CHAR_INFO_PROFESSION_NONE;
        m_infoFlags = 0;
        SetText(UI_CHAR_INFO_CHILD_NOT_AVAILABLE, TextEncodeId(INFO_STR_NOT_AVAILABLE));
    } else {
        chapter = (int32_t)summary.chapter;
        profPrimary = UiCharSummaryGetProfession(&summary);
        profSecondary = summary.profSecondary;
        // A valid PvP character with the third visibility bit set gives 1 | 2 | 4 = 7; a plain
        // roleplaying one gives 2.
        m_infoFlags = (summary.isPvp ? (uint32_t)INFO_FLAG_PVP : 0u) | INFO_FLAG_VALID |
                      (summary.statVisibility3 ? (uint32_t)INFO_FLAG_STAT_VIS3 : 0u);
        unsigned place = 0;
        // The guild hall wins over the map id. The bound check keeps ids of MISSIONS and above out
        // of ConstMissionGet, and map 0 counts as no place.
        if (UiCharSummaryHasGuildHall(&summary))
            place = INFO_STR_GUILD_HALL;
        else if (summary.mapId && summary.mapId < MISSIONS)
            place = ConstMissionGet(summary.mapId)->nameTextId;
        if (place)
            SetText(UI_CHAR_INFO_CHILD_LOCATION,
                    TextEncodeIdArgs(INFO_STR_LOCATION, TEXT_PARAM_CODED1, TextEncodeId(place), 0));
        if (summary.isPvp) {
            SetText(UI_CHAR_INFO_CHILD_KIND, TextEncodeId(INFO_STR_PVP));
            // A PvP character has no campaign line, so this undoes the general show above; Stack
            // then leaves no gap for it.
            FrameShow(FrameGetChild(id, UI_CHAR_INFO_CHILD_CAMPAIGN), false);
        } else {
            SetText(UI_CHAR_INFO_CHILD_KIND, TextEncodeId(INFO_STR_ROLEPLAY));
            if (summary.chapter >= 1 && summary.chapter <= INFO_CHAPTERS_NAMED)
                SetText(UI_CHAR_INFO_CHILD_CAMPAIGN, TextEncodeId(ConstChapterGetTextId2(summary.chapter)));
        }
        SetText(UI_CHAR_INFO_CHILD_LEVEL, TextEncodeIdArgs(INFO_STR_LEVEL, TEXT_PARAM_NUM1, summary.level, 0));
        // Values from UI_CHAR_INFO_PROFESSION_NONE upwards become 0, so an absent secondary
        // selects the single-name text. Only these locals change: the members keep the raw values
        // for the getters.
        const unsigned primary = profPrimary >= UI_CHAR_INFO_PROFESSION_NONE ? 0 : profPrimary;
        const unsigned secondary = profSecondary >= UI_CHAR_INFO_PROFESSION_NONE ? 0 : profSecondary;
        if (secondary)
            SetText(UI_CHAR_INFO_CHILD_PROFESSIONS,
                    TextEncodeIdArgs(INFO_STR_TWO_PROFESSIONS, TEXT_PARAM_CODED1,
                                     TextEncodeId(ConstCharGetProfessionName(primary)), TEXT_PARAM_CODED1 + 1,
                                     TextEncodeId(ConstCharGetProfessionName(secondary)), 0));
        else
            SetText(UI_CHAR_INFO_CHILD_PROFESSIONS,
                    TextEncodeId(primary ? ConstCharGetProfessionName(primary) : INFO_STR_NO_PROFESSION));
    }
    FrameInvalidateRect(id);
}

bool CUiCharInfo::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Indexed by the distance from the first getter id, so the order must match the message ids.
    static const char* const kOutNames[] = {"chapter", "isPvp", "profPrimary", "profSecondary", "summaryIsValid"};
    const unsigned msg = hdr->msgId;
    if (msg == UI_CHAR_INFO_MSG_DESCRIBE) {
        Describe(reinterpret_cast<const wchar_t*>(param1));
        return true;
    }
    // Returning false leaves the message unhandled. This range check also keeps the index into
    // kOutNames within bounds.
    if (msg < UI_CHAR_INFO_MSG_GET_CHAPTER || msg > UI_CHAR_INFO_MSG_GET_VALID)
        return false;
    // A getter without an output pointer is reported under its value's name and still counts as
    // handled.
    if (!param2) {
        AssertFail(kOutNames[msg - UI_CHAR_INFO_MSG_GET_CHAPTER], __FILE__, __LINE__);
        return true;
    }
    uint32_t* out = reinterpret_cast<uint32_t*>(param2);
    switch (msg) {
    case UI_CHAR_INFO_MSG_GET_CHAPTER:
        *reinterpret_cast<int32_t*>(param2) = chapter;
        break;
    case UI_CHAR_INFO_MSG_GET_PVP:
        *out = m_infoFlags & INFO_FLAG_PVP;
        break;
    case UI_CHAR_INFO_MSG_GET_PROF_PRIMARY:
        *out = profPrimary;
        break;
    case UI_CHAR_INFO_MSG_GET_PROF_SECONDARY:
        *out = profSecondary;
        break;
    // The valid flag is 0x2, so it is turned into 1 here; the PvP flag is 0x1 and can be handed
    // out as masked.
    default:
        *out = (m_infoFlags & INFO_FLAG_VALID) ? 1 : 0;
        break;
    }
    return true;
}

// The shown children top to bottom inside the inset, half a font height
// apart; returns the stacked height (insets included).
float CUiCharInfo::Stack(float w, float top, bool place) {
    // y starts below the top inset and falls with each child. With top 0, an inset of 10, a gap of
    // 8 and heights of 20 and 30, it goes -10, -30, -38, -68, and the result is 0 + 68 + 10 = 78.
    const unsigned id = m_frameId;
    const float gap = FrameGetFontHeight(id) / 2;
    const float inner = w - 2 * UI_CHAR_INFO_INSET;
    float y = top - UI_CHAR_INFO_INSET;
    bool first = true;
    for (unsigned child : INFO_ORDER) {
        const unsigned frame = FrameGetChild(id, child);
        if (!frame || !FrameIsShown(frame))
            continue;
        // The gap goes before each shown child but the first, so hidden children add no space.
        if (!first)
            y -= gap;
        first = false;
        // A panel narrower than its two insets would give a negative width, so the limit stops at
        // 0.
        FrameSizeF limits = {inner > 0 ? inner : 0, 0};
        const float h = FrameCalcDims(frame, &limits).h;
        if (place) {
            // y is the child's top edge while placement takes the lower one, hence y - h.
            FramePointF at = {(float)UI_CHAR_INFO_INSET, y - h};
            FrameSizeF size = {limits.w, h};
            FrameSetPlacement(frame, &at, &size);
        }
        y -= h;
    }
    return top - y + UI_CHAR_INFO_INSET;
}

void CUiCharInfo::OnResized(uintptr_t param) {
    const FrameClientChangedRecord* record = reinterpret_cast<const FrameClientChangedRecord*>(param);
    // A client area without a positive size leaves the children where they were.
    if (record && record->clientWidth > 0 && record->clientHeight > 0)
        Stack(record->clientWidth, record->clientHeight, true);
}

void CUiCharInfo::OnSizeQuery(uintptr_t param) {
    const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param);
    if (!query || !query->result)
        return;
    const unsigned id = m_frameId;
    float widest = 0;
    for (unsigned child : INFO_ORDER) {
        const unsigned frame = FrameGetChild(id, child);
        if (!frame || !FrameIsShown(frame))
            continue;
        FrameSizeF limits = {0, 0};
        const float cw = FrameCalcDims(frame, &limits).w;
        if (cw > widest)
            widest = cw;
    }
    float w = widest + UI_CHAR_INFO_INSET;
    if (w < UI_CHAR_INFO_MIN_WIDTH)
        w = UI_CHAR_INFO_MIN_WIDTH;
    // The width is raised to its minimum first, because the children's heights depend on it.
    // Passing false moves nothing, and a top of 0 is enough since only the stacked height is
    // wanted.
    float h = Stack(w, 0, false);
    if (h < UI_CHAR_INFO_MIN_HEIGHT)
        h = UI_CHAR_INFO_MIN_HEIGHT;
    *query->result = {w, h};
}

}  // namespace

int UiCharInfoProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CUiCharInfo>(hdr, param1, param2);
}
