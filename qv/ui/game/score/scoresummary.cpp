// Score summary.
//
// Two team texts side by side, each in the light colour of its team, or,
// while neither side has a colour, one neutral white line across.  The
// summary keeps the coded texts it shows; an update that changes a side's
// text (both old and new non-empty) flashes that side with the compass's
// quest-effect mark at the side's outer end.  The creation shows the first
// record without flashing.
#include "qv/ui/game/score/scoresummary.h"

#include <new>
#include <string>

#include "base/rtl/log.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charclitextmsg.h"
#include "qv/const/constcolor.h"
#include "qv/ui/game/compass/compass.h"

namespace {

// A frame procedure drives everything: it keeps one state object behind the frame's parameter
// slot, made on the create message and deleted on destroy. Records, whether given at creation or
// sent later, go through one update that swaps the child controls between team pair and neutral
// line, sets the texts, relays out and then compares them with the kept texts to decide on
// flashes. That order matters, because a flash is placed from the text's current rectangle and the
// kept texts are overwritten last. Size queries and client changes share one layout routine, which
// either only measures or also places.
enum : unsigned {
    SUMMARY_STYLE_A = 0xA2300,
    SUMMARY_STYLE_B = 0xA8300,
    SUMMARY_STYLE_NEUTRAL = 0xA4300,
    SUMMARY_TEAM_TEXT_STYLE = 10,
    SUMMARY_NEUTRAL_TEXT_STYLE = 8,
    SUMMARY_TEXT_FLAGS = 8,
    SUMMARY_FLASH_STYLE = 0x20,
};

// Lower bound for the text height that sizes the mark, so its diameter is at least 48.
const float SUMMARY_FLASH_MIN = 24.0f;
// Distance of the mark's centre from the outer edge of its text, measured inwards.
const float SUMMARY_FLASH_INSET = 12.0f;
const float SUMMARY_UNLIMITED = 100000.0f;     // the frame system's "no limit"

// State of one summary frame, owned through the frame's parameter slot. It holds no child ids; the
// children are looked up by code each time they are needed.
struct ScoreSummary {
    unsigned frameId = 0;
    // Copies, since the record is only read during an update. While the neutral line is shown,
    // textA holds that line.
    std::wstring textA, textB;
};

// A text of the server: none, or one that is not a well-formed coded text
// (logged), counts as empty.
const wchar_t* SummaryStr(const wchar_t* t) {
    // Only a non-empty text is validated. The result is never null, so callers can test its first
    // character directly.
    if (t && t[0] && !TextValidateCoded(t)) {
        LogMsg(LOG_SEVERITY_WARNING, "ScoreSummary: malformed text, left out");
        return L"";
    }
    return t ? t : L"";
}

// Finds the child or creates it. The style arguments count only at creation, and the result is 0
// when the creation fails, which callers must check.
unsigned SummaryText(unsigned parent, unsigned code, unsigned style, int textStyle, const wchar_t* name) {
    if (unsigned text = FrameGetChild(parent, code))
        return text;
    const unsigned text = FrameCreate(parent, style, code, CtlTextProc, nullptr, name);
    if (text) {
        FrameSetTextStyle(text, textStyle);
        CtlSetValue75(text, SUMMARY_TEXT_FLAGS);
    }
    return text;
}

// An empty text clears the control (an empty coded text is not a text).
void SummarySetText(unsigned text, const wchar_t* coded) {
    // SummaryStr has already reduced missing and malformed texts to an empty string, so this one
    // test covers them too.
    if (coded[0])
        CtlTextSetCodedText(text, coded);
    else
        CtlTextSetText(text, L"");
}

void SummaryDestroyChild(unsigned parent, unsigned code) {
    if (unsigned child = FrameGetChild(parent, code))
        FrameDestroy(child);
}

// The side, 0 or 1, is added to the child codes: side 1 reads text 1 and uses mark 3.
void SummaryFlash(ScoreSummary* s, unsigned side) {
    const unsigned text = FrameGetChild(s->frameId, SCORE_SUMMARY_CHILD_A + side);
    if (!text)
        return;
    const FrameSizeF size = FrameGetSize(text);
    const FrameRectF mine = FrameGetClientRect(s->frameId);
    const FrameRectF r = FrameGetRect(text);
    // Placements are relative to the summary, so its client origin is subtracted from the text's
    // rectangle.
    const float x = r.x0 - mine.x0, y = r.y0 - mine.y0;
    // A mark still there from an earlier change would occupy the same child code, so it goes first
    // and the effect starts anew.
    SummaryDestroyChild(s->frameId, SCORE_SUMMARY_CHILD_FLASH_A + side);
    // A text 18 high counts as 24 and gives a diameter of 48; one 30 high gives 60.
    float diameter = 2.0f * (size.h > SUMMARY_FLASH_MIN ? size.h : SUMMARY_FLASH_MIN);
    const unsigned flash = FrameCreate(s->frameId, SUMMARY_FLASH_STYLE, SCORE_SUMMARY_CHILD_FLASH_A + side,
                                       GmCompassQuestEffectProc, &diameter, L"Flash");
    if (!flash)
        return;
    // With two texts 200 wide side by side, the marks are centred at x = 12 and x = 388, halfway
    // up each text.
    const FramePointF at = {side == 0 ? x + SUMMARY_FLASH_INSET : x + size.w - SUMMARY_FLASH_INSET,
                            y + size.h / 2};
    const FrameSizeF one = {1, 1};
    FrameSetPlacement(flash, &at, &one);
}

// Brings the children in line with a record. A missing record changes nothing, and creating
// suppresses the flashes.
void SummaryUpdate(ScoreSummary* s, const CharUiViewTexts* r, bool creating) {
    if (!r) {
        LogMsg(LOG_SEVERITY_WARNING, "ScoreSummary: update without a record");
        return;
    }
    const unsigned id = s->frameId;
    // These may point into the record, so they are used only within this call and copied at the
    // end.
    const wchar_t* a = SummaryStr(r->text);
    const wchar_t* b = SummaryStr(r->text2);
    // One coloured side is enough for the two-text form; the neutral line needs both ids to be 0.
    const bool teams = r->a != 0 || r->b != 0;
    if (teams) {
        // The other form's child must go, because the layout adds up the heights of whatever
        // children exist.
        SummaryDestroyChild(id, SCORE_SUMMARY_CHILD_NEUTRAL);
        const struct {
            unsigned code, style, colorId;
            const wchar_t* text;
            const wchar_t* name;
        } sides[] = {{SCORE_SUMMARY_CHILD_A, SUMMARY_STYLE_A, r->a, a, L"TextA"},
                     {SCORE_SUMMARY_CHILD_B, SUMMARY_STYLE_B, r->b, b, L"TextB"}};
        for (const auto& side : sides)
            if (unsigned text = SummaryText(id, side.code, side.style, SUMMARY_TEAM_TEXT_STYLE, side.name)) {
                SummarySetText(text, side.text);
                if (side.colorId) {
                    uint32_t light = 0;
                    CtlTextSetColor(text, ConstColorGetTeamArgbLight(&light, side.colorId));
                }
                FrameSetTextStyle(text, SUMMARY_TEAM_TEXT_STYLE);
            }
    } else {
        // The neutral form shows only the first text; the second is still kept below.
        SummaryDestroyChild(id, SCORE_SUMMARY_CHILD_A);
        SummaryDestroyChild(id, SCORE_SUMMARY_CHILD_B);
        if (unsigned text =
                SummaryText(id, SCORE_SUMMARY_CHILD_NEUTRAL, SUMMARY_STYLE_NEUTRAL, SUMMARY_NEUTRAL_TEXT_STYLE,
                            L"TextNeutral")) {
            SummarySetText(text, a);
            CtlTextSetColor(text, SCORE_SUMMARY_NEUTRAL_COLOR);
        }
    }
    // Must come before the flashes, since SummaryFlash reads the size and rectangle of the texts.
    FrameRelayout(id);
    // A text that appears from empty, vanishes or stays equal does not flash; only a change from
    // one non-empty text to another does.
    if (!creating && teams) {
        if (a[0] && !s->textA.empty() && s->textA != a)
            SummaryFlash(s, 0);
        if (b[0] && !s->textB.empty() && s->textB != b)
            SummaryFlash(s, 1);
    }
    // Stored only after the comparison above, which would otherwise find no difference.
    s->textA = a;
    s->textB = b;
}

// A missing child has height 0, so the layout needs no case for which form is shown.
float SummaryHeight(unsigned frame, float w) {
    if (!frame)
        return 0;
    const FrameSizeF limits = {w, 0};
    return FrameCalcDims(frame, &limits).h;
}

// Returns the total height. Without place it only measures and ignores h.
float SummaryLayout(ScoreSummary* s, float w, float h, bool place) {
    const unsigned id = s->frameId;
    const unsigned neutral = FrameGetChild(id, SCORE_SUMMARY_CHILD_NEUTRAL);
    const unsigned a = FrameGetChild(id, SCORE_SUMMARY_CHILD_A);
    const unsigned b = FrameGetChild(id, SCORE_SUMMARY_CHILD_B);
    const float h4 = SummaryHeight(neutral, w);
    // Each team text wraps within half the width, and the taller one sets the row height for both.
    const float ha = SummaryHeight(a, w / 2), hb = SummaryHeight(b, w / 2);
    const float row = ha > hb ? ha : hb;
    // With h = 50 and a row 20 high and no neutral line, both team texts are placed at y = 30,
    // against the top edge.
    if (place) {
        // Frame y grows upward: the neutral line at the top, the team row
        // below it.
        if (neutral) {
            const FramePointF at = {0, h - h4};
            const FrameSizeF size = {w, h4};
            FrameSetPlacement(neutral, &at, &size);
        }
        const FrameSizeF half = {w / 2, row};
        if (a) {
            const FramePointF at = {0, h - h4 - row};
            FrameSetPlacement(a, &at, &half);
        }
        if (b) {
            const FramePointF at = {w / 2, h - h4 - row};
            FrameSetPlacement(b, &at, &half);
        }
    }
    return h4 + row;
}

}  // namespace

int ScoreSummaryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    // Null before creation, after destruction or when the allocation failed, so each use below
    // checks it.
    ScoreSummary* s = static_cast<ScoreSummary*>(*hdr->param);
    switch (hdr->msgId) {
        // A repeated create message keeps the existing state. Creation and destruction both go on
        // to the default procedure.
        case FRAME_MSG_CREATE:
            if (s)
                break;
            s = new (std::nothrow) ScoreSummary();
            if (!s)
                break;
            *hdr->param = s;
            s->frameId = hdr->frameId;
            FrameSetMouseFlags(hdr->frameId, 0, ~0u);
            // param1 points at the create parameter.
            if (const CharUiViewTexts* r = param1 ? *reinterpret_cast<const CharUiViewTexts* const*>(param1) : nullptr)
                SummaryUpdate(s, r, true);
            break;
        case FRAME_MSG_DESTROY:
            delete s;
            *hdr->param = nullptr;
            break;
        case SCORE_SUMMARY_MSG_TEXTS:
            if (s)
                SummaryUpdate(s, reinterpret_cast<const CharUiViewTexts*>(param1), false);
            return 1;
        case FRAME_MSG_CLIENT_CHANGED:
            if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
                if (s)
                    SummaryLayout(s, r->clientWidth, r->clientHeight, true);
            return 1;
        // A limited width is reported back as offered. With no limit the reported width is 0, but
        // the height is still measured, at the unlimited width. The height argument is 0 because
        // nothing is placed.
        case FRAME_MSG_SIZE_QUERY: {
            const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
            if (!q || !q->result || !s)
                break;
            // The offered width (none offered: the frame's default size).
            const float w = q->availWidth < SUMMARY_UNLIMITED ? q->availWidth : 0.0f;
            *q->result = {w, SummaryLayout(s, w > 0 ? w : SUMMARY_UNLIMITED, 0, false)};
            return 1;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
