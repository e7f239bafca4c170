// The promotion window.
//
// The game view creates the window for an account client's promotion
// message with {type, data}.  The window chooses the account feature the
// offer concerns (the first of the codes 78 to 97 the account has), and
// composes one mark-up text from the constant promotion table: the offer,
// its expiry date and the time left, refreshed every second while time
// remains (types 1 and 2).  A link of the text opens the offer: for the
// features 79 and 81 the retailer pages (fixed https addresses of this
// client, never built from message data), for any other feature the root
// frame's confirmation box through the broadcast 0x1000017E {1}, after
// which the window closes.
//
// The promotion index comes from the server: one beyond the table, or an
// account with none of the features, makes no window (logged) instead of
// reaching the tables' assertions; GmPromotionCanShow tells the game view
// so before it creates anything.
#include "qv/ui/game/gmpromotion.h"

#include <new>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/gamelib/gcaccount.h"
#include "qv/account/cli/acctcli.h"
#include "qv/const/constaccount.h"
#include "qv/const/consttime.h"
#include "qv/ui/uiapi.h"

namespace {

enum : unsigned {
    PROMO_TEXT_STYLE = 0x280,
    PROMO_WIDTH = 400,
    // For this feature the texts of types 1 and 2 stand alone, without PromoAppendTail.
    PROMO_FEATURE_NO_APPEND = 78,
    PROMO_FEATURE_TWO_PAGES = 79,
    PROMO_FEATURE_ONE_PAGE = 81,
    PROMO_TEXT_SHORT = 83571,
    PROMO_TEXT_SECOND = 82406,
    PROMO_TEXT_NUMBER_79 = 82767,
    PROMO_TEXT_NUMBER_81 = 91505,
    PROMO_TEXT_PLAIN_LINK = 82765,
};

// The retailer pages of the offers that lead out of the game.
const char* const PROMO_PAGES_79[2] = {
    "https://store.qv-client.net/offers/expansion",
    "https://store.qv-client.net/offers/expansion-retailers",
};
const char* const PROMO_PAGE_81 = "https://store.qv-client.net/offers/renewal";

// Made by PromoCreate after GmPromotionCanShow has accepted the message, so promotion, feature and
// type are in range whenever the other functions see them. The frame's parameter slot owns it
// until FRAME_MSG_DESTROY.
struct Promotion {
    unsigned frameId;
    uint32_t expiry;            // seconds since 2001 (type 1)
    unsigned feature;
    unsigned promotion;
    // Seconds left, counted down in PromoRefresh by the elapsed time of the timer. It stays 0 for
    // type 0.
    float remaining;
    unsigned type;
    bool shortForm;
};

Promotion* PromotionGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<Promotion*>(*hdr->param) : nullptr;
}

// Turns null into an empty string, so c_str() gives a valid argument, and keeps a copy that does
// not depend on later encoding calls while the full text is composed.
std::wstring PromoCoded(const wchar_t* text) {
    return text ? std::wstring(text) : std::wstring();
}

// The appended texts of types 1 and 2 (features other than 78).
void PromoAppendTail(TextWordArray* text, const Promotion* p, const std::wstring& second) {
    // The second text goes here because the main texts of type 1 and of the long form of type 2
    // use their argument places for the time instead.
    TextAppendIdArgsToBuffer(text, PROMO_TEXT_SECOND, (unsigned)TEXT_PARAM_CODED1, second.c_str(), 0u);
    if (p->feature == PROMO_FEATURE_TWO_PAGES)
        TextAppendIdArgsToBuffer(text, PROMO_TEXT_NUMBER_79, (unsigned)TEXT_PARAM_NUM1,
                                 ConstAccountGetPromotionPicture(p->feature), 0u);
    else if (p->feature == PROMO_FEATURE_ONE_PAGE)
        TextAppendIdArgsToBuffer(text, PROMO_TEXT_NUMBER_81, (unsigned)TEXT_PARAM_NUM1,
                                 ConstAccountGetPromotionPicture(p->feature), 0u);
    else
        TextAppendIdToBuffer(text, PROMO_TEXT_PLAIN_LINK);
}

// Recomposes the whole text on every call, so the countdown needs no separate field. PromoCreate
// passes 0 for the first text and the timer passes the time since its last run.
void PromoRefresh(Promotion* p, float elapsed) {
    // Clamped at 0: with 0.4 s left and 1 s elapsed the result is 0, not -0.6, which could not be
    // converted to the unsigned seconds below.
    p->remaining = p->remaining > elapsed ? p->remaining - elapsed : 0.0f;
    // This is the type from the promotion table, inserted into the text as a number. The message
    // type that chooses the layout is p->type.
    const unsigned type = ConstAccountGetPromotionType(p->promotion);
    const std::wstring first = PromoCoded(TextEncodeId(ConstAccountGetPromotionField(p->promotion, p->feature)));
    const std::wstring second = PromoCoded(TextEncodeId(ConstAccountGetPromotionValue(p->promotion, p->feature)));
    // Rounded to the nearest second, so 41.6 shows as 42 and a slightly early or late timer does
    // not make the display skip.
    const unsigned seconds = (unsigned)(p->remaining + 0.5f);
    TextWordArray text;
    switch (p->type) {
    // An offer without a time limit. The numbered line is appended for features 79 and 81; any
    // other feature ends with the main text and does not get PROMO_TEXT_PLAIN_LINK.
    case 0:
        TextEncodeIdArgsToBuffer(&text, ConstAccountGetFieldText(p->feature), (unsigned)TEXT_PARAM_NUM1, type,
                                 (unsigned)TEXT_PARAM_CODED1, first.c_str(), (unsigned)TEXT_PARAM_CODED1 + 1,
                                 second.c_str(), 0u);
        if (p->feature == PROMO_FEATURE_TWO_PAGES)
            TextAppendIdArgsToBuffer(&text, PROMO_TEXT_NUMBER_79, (unsigned)TEXT_PARAM_NUM1,
                                     ConstAccountGetPromotionPicture(p->feature), 0u);
        else if (p->feature == PROMO_FEATURE_ONE_PAGE)
            TextAppendIdArgsToBuffer(&text, PROMO_TEXT_NUMBER_81, (unsigned)TEXT_PARAM_NUM1,
                                     ConstAccountGetPromotionPicture(p->feature), 0u);
        break;
    case 1: {
        // The expiry date comes from the message's own value and stays fixed, while the time left
        // is computed from p->remaining on each refresh.
        const std::wstring date = PromoCoded(ConstTimeFormatDate(TimeSecondsToFileTime(p->expiry)));
        const std::wstring left = PromoCoded(ConstTimeFormatHoursMinutes(seconds));
        TextEncodeIdArgsToBuffer(&text, ConstAccountGetFieldTextA(p->feature), (unsigned)TEXT_PARAM_NUM1, type,
                                 (unsigned)TEXT_PARAM_CODED1, first.c_str(), (unsigned)TEXT_PARAM_CODED1 + 1,
                                 date.c_str(), (unsigned)TEXT_PARAM_CODED1 + 2, left.c_str(), 0u);
        if (p->feature != PROMO_FEATURE_NO_APPEND)
            PromoAppendTail(&text, p, second);
        break;
    }
    // This is type 2, since GmPromotionCanShow refuses types of GM_PROMOTION_TYPES and above.
    default: {
        // The last minute is counted in seconds, before that in hours and minutes. The choice uses
        // the unrounded time, so 59.7 is in the seconds form and reads 60.
        const std::wstring left =
            p->remaining < 60.0f ? PromoCoded(ConstTimeFormatElapsedUnit(ConstElapsedDesc{TIME_UNIT_SECONDS, seconds}))
                                 : PromoCoded(ConstTimeFormatHoursMinutes(seconds));
        // The short form names the second text in place of the time left and takes no tail,
        // whatever the feature.
        if (p->shortForm) {
            TextEncodeIdArgsToBuffer(&text, PROMO_TEXT_SHORT, (unsigned)TEXT_PARAM_NUM1, type,
                                     (unsigned)TEXT_PARAM_CODED1, first.c_str(), (unsigned)TEXT_PARAM_CODED1 + 1,
                                     second.c_str(), 0u);
        } else {
            TextEncodeIdArgsToBuffer(&text, ConstAccountGetFieldTextB(p->feature), (unsigned)TEXT_PARAM_NUM1, type,
                                     (unsigned)TEXT_PARAM_CODED1, first.c_str(), (unsigned)TEXT_PARAM_CODED1 + 1,
                                     left.c_str(), 0u);
            if (p->feature != PROMO_FEATURE_NO_APPEND)
                PromoAppendTail(&text, p, second);
        }
        break;
    }
    }
    // Leaves the text on display and the timer as they are.
    if (!text.Count()) {
        AssertFail("msgText", __FILE__, __LINE__);
        return;
    }
    if (unsigned child = FrameGetChild(p->frameId, GM_PROMOTION_CHILD_TEXT))
        CtlTextMlSetCodedText(child, text.Ptr());
    // Set again after each refresh while time remains. The refresh that reaches 0 still updates
    // the text and then stops the timer; type 0 does not start it.
    if (p->type != 0 && p->remaining > 0.0f)
        FrameSetTimer(p->frameId, GM_PROMOTION_TIMER, 1.0f);
    else
        FrameKillTimer(p->frameId, GM_PROMOTION_TIMER);
}

void PromoCreate(const FrameMsgHdr* hdr, const GmPromotionParam* param) {
    // Checked here as well as by the game view, because the table lookups in PromoRefresh rely on
    // it. On a refusal the parameter slot stays null, and the message handlers test for that.
    if (!param || !param->data || !GmPromotionCanShow(param))
        return;
    Promotion* p = new (std::nothrow) Promotion{hdr->frameId, 0, GM_PROMOTION_NO_FEATURE, ACCOUNT_PROMOTIONS, 0.0f,
                                                GM_PROMOTION_TYPES, false};
    if (!p)
        return;
    *hdr->param = p;
    p->type = (unsigned)param->type;
    p->promotion = GmPromotionIndex(param);
    p->feature = GmPromotionFeature();
    if (p->type == 1) {
        // Type 1 must supply at least four data words and type 2 three; type 0 needs just the
        // first.
        p->remaining = (float)param->data[1];
        p->expiry = param->data[3];
    } else if (p->type == 2) {
        p->remaining = (float)param->data[1];
        p->shortForm = param->data[2] != 0;
    }
    // The text child has to exist before PromoRefresh, which sets the text on the child it finds,
    // and the relayout comes last so that the size query measures the finished text.
    FrameCreate(hdr->frameId, PROMO_TEXT_STYLE, GM_PROMOTION_CHILD_TEXT, CtlTextMlProc, nullptr, L"Text");
    PromoRefresh(p, 0.0f);
    FrameRelayout(hdr->frameId);
}

// The two features with retailer pages leave the window open after the click, 79 opening both of
// its pages in order. The path for other features closes it.
void PromoOnLink(Promotion* p) {
    if (p->feature == PROMO_FEATURE_TWO_PAGES) {
        for (const char* page : PROMO_PAGES_79)
            UiOpenUrlText(page);
        return;
    }
    if (p->feature == PROMO_FEATURE_ONE_PAGE) {
        UiOpenUrlText(PROMO_PAGE_81);
        return;
    }
    // The id is copied because a receiver of the broadcast may destroy this window, which frees p.
    // After the broadcast only the copy is used, and FrameIsValid prevents a second destruction.
    const unsigned id = p->frameId;
    FrameBroadcastMessage(GM_PROMOTION_NOTICE, 1, 0);
    if (FrameIsValid(id))
        FrameDestroy(id);
}

}  // namespace

unsigned GmPromotionFeature() {
    // The lowest code wins when the account has several. Code 78 asks for account feature 67 and
    // code 97 for 86.
    for (unsigned code = GM_PROMOTION_FEATURE_FIRST; code <= GM_PROMOTION_FEATURE_LAST; ++code)
        if (GcGetAccountFeature(code - GM_PROMOTION_FEATURE_OFFSET))
            return code;
    return GM_PROMOTION_NO_FEATURE;
}

// The caller must pass a non-null param with non-null data. Word 2 is read for type 2 alone, as
// the other types need not have it.
unsigned GmPromotionIndex(const GmPromotionParam* param) {
    unsigned promotion = param->data[0];
    if (param->type == 2 && param->data[2]) {
        const unsigned running = AcctCliGetPromotionCount();
        if (running != ACCT_PROMOTION_NONE)
            promotion = running;
    }
    return promotion;
}

bool GmPromotionCanShow(const GmPromotionParam* param) {
    if (!param || !param->data)
        return false;
    if (param->type >= GM_PROMOTION_TYPES) {
        AssertFail("No valid case for switch variable 'type'", __FILE__, __LINE__);
        return false;
    }
    // Tests the index after a possible replacement by the running promotion, so a value from the
    // account client is held to the table's bounds like one from the message.
    const unsigned promotion = GmPromotionIndex(param);
    if (promotion >= ACCOUNT_PROMOTIONS) {
        LogMsg(LOG_SEVERITY_WARNING, "GmPromotion: promotion %u is not in the table; no window", promotion);
        return false;
    }
    if (GmPromotionFeature() == GM_PROMOTION_NO_FEATURE) {
        LogMsg(LOG_SEVERITY_WARNING, "GmPromotion: the account has none of the promotion's features; no window");
        return false;
    }
    return true;
}

int GmPromotionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Without a parameter slot there is nowhere to keep the state, so such calls get the default
    // handling.
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    Promotion* p = PromotionGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (p) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        // On creation param1 is the address of a pointer to the GmPromotionParam, hence the extra
        // dereference.
        PromoCreate(hdr, param1 ? *reinterpret_cast<const GmPromotionParam* const*>(param1) : nullptr);
        break;
    case FRAME_MSG_DESTROY:
        delete p;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // Other notices of the text child, and notices of other children, fall through to
        // FrameDefProc.
        if (p && n && n->childId == GM_PROMOTION_CHILD_TEXT && n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR_CLICK) {
            PromoOnLink(p);
            return 1;
        }
        break;
    }
    case FRAME_MSG_TIMER: {
        const FrameTimerRecord* t = reinterpret_cast<const FrameTimerRecord*>(param1);
        if (p && t && t->code == GM_PROMOTION_TIMER)
            PromoRefresh(p, t->elapsed);
        return 1;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        // The text fills the whole client area, whose size follows from the size query below.
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (unsigned text = FrameGetChild(hdr->frameId, GM_PROMOTION_CHILD_TEXT)) {
                const FramePointF at = {0, 0};
                const FrameSizeF size = {r->clientWidth, r->clientHeight};
                FrameSetPlacement(text, &at, &size);
            }
        return 1;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (!q || !q->result)
            break;
        // The default handler runs first and its answer is then overwritten by the measured text.
        // Returning 1 keeps it from running a second time at the end. Without a text child the
        // size is 0 by 0.
        FrameDefProc(hdr, param1, param2);
        FrameSizeF size = {0, 0};
        if (unsigned text = FrameGetChild(hdr->frameId, GM_PROMOTION_CHILD_TEXT)) {
            const FrameSizeF limits = {PROMO_WIDTH, 0};
            size = FrameCalcDims(text, &limits);
        }
        *q->result = size;
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
