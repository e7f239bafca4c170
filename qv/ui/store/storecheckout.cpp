// Store checkout page: the cart, the totals, the payment option with its
// card fields, and the billing address.
//
// The page keeps a flag word of four reports: address complete (1), payment
// complete (2), totals answered since the last cart change (4), no cart
// entry of count 0 (8).  Whenever the word changes the store frame hears
// notification 6 with (word == 15), which enables its CheckoutNext button.
// Totals are asked for one second after the last cart change (timer 0); a
// ten-minute timer (1) since the last panel report or order fill ends the
// checkout (notification 7).
//
// The payment panel keeps the options of the last totals answer by their
// index in the answer.  Kinds 3 and 5 are never listed, so list positions
// and option indexes can differ: every list entry carries its option index
// as its data, and a choice is read back through it.
//
// Secrets: the card number, security code, the kind-12 fields and the issue
// number are emptied after a successful purchase and when the panel's
// fields go with the store frame; none is ever logged.
#include "qv/ui/store/storecheckout.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include <initializer_list>

#include "base/os/win32/ostime.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctlinstance.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/gamelib/gcaccount.h"
#include "qv/const/constcountry.h"
#include "qv/const/consttime.h"
#include "qv/ui/store/storeapi.h"
#include "qv/ui/store/storebrowse.h"
#include "qv/ui/store/storeshopcart.h"
#include "qv/ui/store/storestart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictllabeledit.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uierror.h"

namespace {

enum : unsigned {
    CHECKOUT_CHILD_CART = 0,
    CHECKOUT_CHILD_PAYMENT = 1,
    CHECKOUT_CHILD_ADDRESS = 2,
    CHECKOUT_CHILD_TOTALS = 3,
    CHECKOUT_CHILD_TEXT = 4,
    CHECKOUT_CHILD_ERROR = 6,
    CHECKOUT_TEXT_NOTE = 37711,
    CHECKOUT_FLAG_ADDRESS = 1,
    CHECKOUT_FLAG_PAYMENT = 2,
    CHECKOUT_FLAG_TOTALS = 4,
    CHECKOUT_FLAG_COUNTS = 8,
    CHECKOUT_FLAGS_COMPLETE = 15,
    CHECKOUT_TIMER_TOTALS = 0,
    CHECKOUT_TIMER_IDLE = 1,
    CHECKOUT_ERROR_BUSY = 34,
    CHECKOUT_CODE_TOTALS = 60,
    CHECKOUT_STYLE_CHILD = 0x300,
    CHECKOUT_STYLE_HIDDEN = 0x1,
    CHECKOUT_STYLE_LABEL = 0x8300,
    CHECKOUT_STYLE_LIST = 0x1300,
    CHECKOUT_STYLE_CART = 0x300 | STORE_CART_LIST_STYLE_COMPACT,
    CHECKOUT_TEXT_STYLE_HEADING = 7,
    CHECKOUT_NOTIFY_REPORT = 6,
    CHECKOUT_NOTIFY_ENDED = 7,
    CHECKOUT_NOTIFY_DESTROYED = 3,
    CHECKOUT_MSG_RESET = 70,
    CHECKOUT_MSG_WRITE = 71,
    CHECKOUT_MSG_OPTIONS = 72,
};

const float CHECKOUT_TOTALS_DELAY = 1.0f;
const float CHECKOUT_IDLE_SECONDS = 600.0f;
const float CHECKOUT_LIST_HEIGHT = 160.0f;

// ---- payment panel ----

enum : unsigned {
    PAY_CHILD_HOLDER = 0,
    PAY_CHILD_CARD = 1,
    PAY_CHILD_CODE = 2,
    PAY_CHILD_K12_1 = 3,
    PAY_CHILD_K12_2 = 4,
    PAY_CHILD_K12_3 = 5,
    PAY_CHILD_ISSUE = 6,
    PAY_CHILD_HEADING = 7,
    PAY_CHILD_EXPIRY_LABEL = 8,
    PAY_CHILD_NOTE = 9,
    PAY_CHILD_START_LABEL = 10,
    PAY_CHILD_EXPIRY_MONTH = 11,
    PAY_CHILD_EXPIRY_YEAR = 12,
    PAY_CHILD_START_MONTH = 13,
    PAY_CHILD_START_YEAR = 14,
    PAY_CHILD_NO_START = 15,
    PAY_CHILD_PICTURE = 16,
    PAY_CHILD_BADGE = 17,
    PAY_CHILD_OPTIONS = 18,
    PAY_CHILDREN = 19,
    PAY_CARDS = 14,                 // options the panel keeps
    PAY_KIND_INVALID = 0,
    PAY_KIND_NONE_SHOWN_3 = 3,
    PAY_KIND_NONE_SHOWN_5 = 5,
    PAY_KIND_START_8 = 8,
    PAY_KIND_START_9 = 9,
    PAY_KIND_FIELDS_12 = 12,
    PAY_KIND_NO_FIELDS = 13,
    PAY_TEXT_KIND_FIRST = 34853,    // + kind, kinds 1 to 13
    PAY_TEXT_KIND_NONE = 100298,
    PAY_TEXT_WITH_VALUE = 34866,
    PAY_TEXT_KIND13_NOTE = 36099,
    PAY_TEXT_YEAR = 8,
    PAY_TEXT_NO_START = 44249,
    PAY_ART_PICTURE = 200550,
    PAY_ART_BADGE = 296977,
    PAY_STYLE_OPTIONS = 0x1302,
    PAY_STYLE_CHECK = 0x8301,
    PAY_EXPIRY_YEARS = 21,
    PAY_START_FIRST_YEAR = 2000,
    PAY_TEXT_CHARS = 80,
};

struct StoreCheckoutEditRow {
    unsigned child;
    unsigned editStyle;
    unsigned label;                 // 0: none (string 1)
    unsigned chars;
};

// The holder edit takes what its field of the order record holds (63 and
// the terminator).
const StoreCheckoutEditRow s_storePayEdits[] = {
    {PAY_CHILD_HOLDER, CTL_EDIT_STYLE_ENABLE_IME, 34879, 63},
    {PAY_CHILD_CARD, CTL_EDIT_STYLE_NUMERIC, 34882, 19},
    {PAY_CHILD_CODE, CTL_EDIT_STYLE_NUMERIC, 34884, 4},
    {PAY_CHILD_K12_1, 0, 43664, 64},
    {PAY_CHILD_K12_2, 0, 43663, 64},
    {PAY_CHILD_K12_3, CTL_EDIT_STYLE_NUMERIC, 43662, 8},
    {PAY_CHILD_ISSUE, CTL_EDIT_STYLE_NUMERIC, 43665, 32},
};

struct StoreCheckoutCard {
    uint32_t cardType;
    int32_t value;
};

class CStoreCheckoutPayment : public CCtlInstanceBase {
public:
    StoreCheckoutCard m_cardData[PAY_CARDS] = {};
};

// ---- shared helpers ----

unsigned StoreCheckoutCreateEdit(unsigned parent, const StoreCheckoutEditRow& row, unsigned styles) {
    UiCtlLabelEditCreate create = {row.editStyle, TextEncodeId(row.label ? row.label : 1)};
    const unsigned edit = FrameCreate(parent, styles, row.child, UiCtlLabelEditProc, &create, nullptr);
    if (!edit)
        return 0;
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, row.chars + 1, 0);
    // Characters reach the edit box itself: the filter sits on it.
    if (unsigned box = FrameGetChild(edit, UI_CTL_LABELEDIT_CHILD_EDIT))
        FramePushClass(box, StoreEditFilterProc, 0);
    return edit;
}

unsigned StoreCheckoutCreateText(unsigned parent, unsigned child, unsigned styles, unsigned stringId) {
    return FrameCreate(parent, styles, child, CtlTextProc, (void*)TextEncodeId(stringId), nullptr);
}

void StoreCheckoutGetText(unsigned parent, unsigned child, unsigned chars, wchar_t* out) {
    out[0] = 0;
    if (unsigned edit = FrameGetChild(parent, child))
        FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT, chars, reinterpret_cast<uintptr_t>(out));
    out[chars - 1] = 0;
}

bool StoreCheckoutHasText(unsigned parent, unsigned child) {
    wchar_t text[2];
    StoreCheckoutGetText(parent, child, 2, text);
    return text[0] != 0;
}

unsigned StoreCheckoutTextLength(unsigned parent, unsigned child) {
    wchar_t text[PAY_TEXT_CHARS];
    StoreCheckoutGetText(parent, child, PAY_TEXT_CHARS, text);
    const unsigned length = (unsigned)wcslen(text);
    SecureZeroMemory(text, sizeof(text));
    return length;
}

void StoreCheckoutEmpty(unsigned parent, unsigned child) {
    if (unsigned edit = FrameGetChild(parent, child))
        FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, reinterpret_cast<uintptr_t>(L""), 0);
}

void StoreCheckoutShow(unsigned parent, unsigned child, bool show) {
    if (unsigned frame = FrameGetChild(parent, child))
        FrameShow(frame, show ? 1 : 0);
}

bool StoreCheckoutShown(unsigned parent, unsigned child) {
    const unsigned frame = FrameGetChild(parent, child);
    return frame && FrameIsShown(frame);
}

unsigned StoreCheckoutSelection(unsigned parent, unsigned child) {
    const unsigned list = FrameGetChild(parent, child);
    if (!list || !CtlDropListGetCount(list))
        return CTL_DROPLIST_INDEX_NULL;
    return CtlDropListGetSelection(list);
}

uint32_t StoreCheckoutSelectedData(unsigned parent, unsigned child) {
    const unsigned index = StoreCheckoutSelection(parent, child);
    return index == CTL_DROPLIST_INDEX_NULL ? 0 : CtlDropListGetItemData(FrameGetChild(parent, child), index);
}

void StoreCheckoutCopy(wchar_t* out, unsigned chars, const wchar_t* text) {
    wcsncpy(out, text, chars - 1);
    out[chars - 1] = 0;
}

unsigned StoreCheckoutUtcYear() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    OsTimeDesc desc = {};
    OsFileTimeToDesc((uint64_t)ft.dwHighDateTime << 32 | ft.dwLowDateTime, &desc);
    return desc.year;
}

float StoreCheckoutUnit(unsigned frameId) {
    return FrameGetFontHeight(frameId) / 2;
}

FrameSizeF StoreCheckoutNatural(unsigned frame, float width) {
    FrameSizeF limits = {width, 0};
    return FrameCalcDims(frame, &limits);
}

void StoreCheckoutPlace(unsigned frame, float x, float top, float w, float h) {
    FramePointF at = {x, top - h};
    FrameSizeF size = {w, h};
    FrameSetPlacement(frame, &at, &size);
}

void StoreCheckoutImage(unsigned parent, unsigned child, unsigned fileId, float w, float h, float u1, float v1,
                        unsigned styles) {
    CtlImgImage image = {};
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    image.material = StoreArtMaterial(path, false);
    image.texSize = {u1, v1};
    image.texOrigin = {0, 0};
    image.imageSize = {w, h};
    FrameCreate(parent, styles, child, CtlImgProc, &image, nullptr);
    if (image.material)
        HandleClose(image.material);
}

void StoreCheckoutFillMonths(unsigned list) {
    for (unsigned month = 1; month <= 12; ++month)
        CtlDropListAddItem(list, ConstTimeGetMonthName(month, false), month);
}

void StoreCheckoutFillYears(unsigned list, unsigned first, unsigned last) {
    for (unsigned year = first; year <= last; ++year) {
        wchar_t printed[12];
        swprintf(printed, 12, L"%u", year);
        CtlDropListAddItem(list, TextEncodeIdArgs(PAY_TEXT_YEAR, TEXT_PARAM_STR1, printed, 0), year);
    }
}

unsigned StoreCheckoutCreateList(unsigned parent, unsigned child, unsigned styles) {
    return FrameCreate(parent, styles, child, UiCtlDropListProc, nullptr, nullptr);
}

void StoreCheckoutFinishList(unsigned list) {
    if (!list)
        return;
    CtlDropListSetMaxHeight(list, CHECKOUT_LIST_HEIGHT);
    CtlDropListSetSelection(list, 0);
}

// A row of the panels' layouts: up to four frames side by side; a labelled
// edit (first) aligns its edit box to the label column, a text label
// (first) takes the column's width.
struct StoreCheckoutRow {
    unsigned frames[4];
    unsigned count;
    bool labelled;
    bool labelFirst;
    bool rightLast;     // the last frame sits at the right
};

float StoreCheckoutLabelWidth(unsigned frame, bool labelled) {
    if (labelled)
        return UiCtlQueryPair(frame).a;
    return StoreCheckoutNatural(frame, 0).w;
}

// Places the rows from the top (place) and answers their height with the
// gaps; the label column is as wide as the widest shown label.
float StoreCheckoutArrange(unsigned frameId, const StoreCheckoutRow* rows, unsigned count, float width, float height,
                           bool place) {
    const float u = StoreCheckoutUnit(frameId);
    float column = 0;
    for (unsigned r = 0; r < count; ++r) {
        const StoreCheckoutRow& row = rows[r];
        if (!row.count || !FrameIsShown(row.frames[0]))
            continue;
        if (row.labelled || row.labelFirst) {
            const float w = StoreCheckoutLabelWidth(row.frames[0], row.labelled);
            column = w > column ? w : column;
        }
    }
    float top = height, used = 0;
    for (unsigned r = 0; r < count; ++r) {
        const StoreCheckoutRow& row = rows[r];
        if (!row.count || !row.frames[0] || !FrameIsShown(row.frames[0]))
            continue;
        float rowHeight = 0;
        for (unsigned i = 0; i < row.count; ++i)
            if (row.frames[i] && FrameIsShown(row.frames[i])) {
                const float h = StoreCheckoutNatural(row.frames[i], width).h;
                rowHeight = h > rowHeight ? h : rowHeight;
            }
        if (place) {
            if (row.labelled) {
                const float shift = column - StoreCheckoutLabelWidth(row.frames[0], true);
                float rest = width - shift;
                if (row.rightLast && row.count > 1 && row.frames[1] && FrameIsShown(row.frames[1])) {
                    const float w = StoreCheckoutNatural(row.frames[1], width).w;
                    StoreCheckoutPlace(row.frames[1], width - w, top, w, rowHeight);
                    rest -= w + u;
                }
                StoreCheckoutPlace(row.frames[0], shift, top, rest > 0 ? rest : 0, rowHeight);
            } else {
                float x = 0;
                unsigned shownAfter = 0;
                for (unsigned i = 0; i < row.count; ++i)
                    if (row.frames[i] && FrameIsShown(row.frames[i]))
                        ++shownAfter;
                float rest = width;
                if (row.labelFirst) {
                    StoreCheckoutPlace(row.frames[0], 0, top, column, rowHeight);
                    x = column + u / 2;
                    rest = width - x;
                    --shownAfter;
                } else if (!row.labelFirst && row.count > 1 && row.frames[0]) {
                    // The first frame starts at the label column too.
                    x = column + u / 2;
                    rest = width - x;
                }
                unsigned last = row.count;
                float rightWidth = 0;
                if (row.rightLast && row.count > 1 && FrameIsShown(row.frames[row.count - 1])) {
                    last = row.count - 1;
                    rightWidth = StoreCheckoutNatural(row.frames[last], width).w;
                    StoreCheckoutPlace(row.frames[last], width - rightWidth, top, rightWidth, rowHeight);
                    rest -= rightWidth + u;
                    --shownAfter;
                }
                const unsigned first = row.labelFirst ? 1 : 0;
                const float each = shownAfter ? (rest - u * (shownAfter - 1)) / shownAfter : 0;
                if (row.count == 1 && !row.labelFirst) {
                    StoreCheckoutPlace(row.frames[0], 0, top, width, rowHeight);
                } else {
                    for (unsigned i = first; i < last; ++i) {
                        if (!row.frames[i] || !FrameIsShown(row.frames[i]))
                            continue;
                        StoreCheckoutPlace(row.frames[i], x, top, each > 0 ? each : 0, rowHeight);
                        x += each + u;
                    }
                }
            }
        }
        top -= rowHeight + u;
        used += rowHeight + u;
    }
    return used;
}

// ---- payment panel ----


unsigned StorePayKindText(unsigned kind) {
    return kind >= 1 && kind <= 13 ? PAY_TEXT_KIND_FIRST + kind : PAY_TEXT_KIND_NONE;
}

void StorePaySetKind13Note(unsigned frameId, int32_t value) {
    const unsigned note = FrameGetChild(frameId, PAY_CHILD_NOTE);
    if (!note)
        return;
    wchar_t printed[12];
    swprintf(printed, 12, L"%d", value);
    CtlTextSetCodedText(note, TextEncodeIdArgs(PAY_TEXT_KIND13_NOTE, TEXT_PARAM_STR1, printed, 0));
}

// The option of the list's selection, or PAY_CARDS when none.
unsigned StorePaySelectedOption(unsigned frameId, const CStoreCheckoutPayment* pay) {
    const unsigned list = FrameGetChild(frameId, PAY_CHILD_OPTIONS);
    const unsigned selection = StoreCheckoutSelection(frameId, PAY_CHILD_OPTIONS);
    if (!list || selection == CTL_DROPLIST_INDEX_NULL)
        return PAY_CARDS;
    const unsigned option = CtlDropListGetItemData(list, selection);
    if (option >= PAY_CARDS || pay->m_cardData[option].cardType == PAY_KIND_INVALID)
        return PAY_CARDS;
    return option;
}

void StorePayShowFields(unsigned frameId, unsigned kind) {
    const bool fields = kind != PAY_KIND_NO_FIELDS;
    const bool expiry = fields && kind != PAY_KIND_FIELDS_12;
    const bool start = kind == PAY_KIND_START_8 || kind == PAY_KIND_START_9;
    StoreCheckoutShow(frameId, PAY_CHILD_HOLDER, fields);
    StoreCheckoutShow(frameId, PAY_CHILD_CARD, fields);
    StoreCheckoutShow(frameId, PAY_CHILD_CODE, fields);
    StoreCheckoutShow(frameId, PAY_CHILD_EXPIRY_LABEL, expiry);
    StoreCheckoutShow(frameId, PAY_CHILD_EXPIRY_MONTH, expiry);
    StoreCheckoutShow(frameId, PAY_CHILD_EXPIRY_YEAR, expiry);
    StoreCheckoutShow(frameId, PAY_CHILD_K12_1, kind == PAY_KIND_FIELDS_12);
    StoreCheckoutShow(frameId, PAY_CHILD_K12_2, kind == PAY_KIND_FIELDS_12);
    StoreCheckoutShow(frameId, PAY_CHILD_K12_3, kind == PAY_KIND_FIELDS_12);
    StoreCheckoutShow(frameId, PAY_CHILD_START_LABEL, start);
    StoreCheckoutShow(frameId, PAY_CHILD_START_MONTH, start);
    StoreCheckoutShow(frameId, PAY_CHILD_START_YEAR, start);
    StoreCheckoutShow(frameId, PAY_CHILD_ISSUE, start);
    StoreCheckoutShow(frameId, PAY_CHILD_NO_START, kind == PAY_KIND_START_8);
    StoreCheckoutShow(frameId, PAY_CHILD_BADGE, kind == PAY_KIND_START_8);
    StoreCheckoutShow(frameId, PAY_CHILD_NOTE, kind != PAY_KIND_NO_FIELDS);
}

bool StorePayNoStartChecked(unsigned frameId) {
    const unsigned button = FrameGetChild(frameId, PAY_CHILD_NO_START);
    int checked = 0;
    if (button)
        FrameSendMessage(button, CTL_BTN_MSG_GET_CHECKED, 0, reinterpret_cast<uintptr_t>(&checked));
    return checked != 0;
}

// The issue number: empty is 0; false for a value past 32 bits.
bool StorePayIssueNumber(unsigned frameId, uint32_t* out) {
    wchar_t text[40];
    StoreCheckoutGetText(frameId, PAY_CHILD_ISSUE, 40, text);
    uint64_t value = 0;
    bool ok = true;
    for (const wchar_t* p = text; *p; ++p) {
        if (*p < L'0' || *p > L'9') {
            ok = false;
            break;
        }
        value = value * 10 + (unsigned)(*p - L'0');
        if (value > 0xFFFFFFFFull) {
            ok = false;
            break;
        }
    }
    SecureZeroMemory(text, sizeof(text));
    *out = ok ? (uint32_t)value : 0;
    return ok;
}

bool StorePayComplete(unsigned frameId, const CStoreCheckoutPayment* pay) {
    const unsigned option = StorePaySelectedOption(frameId, pay);
    if (option >= PAY_CARDS)
        return false;
    const unsigned kind = pay->m_cardData[option].cardType;
    if (kind == PAY_KIND_NO_FIELDS)
        return true;
    if (!StoreCheckoutHasText(frameId, PAY_CHILD_HOLDER) || !StoreCheckoutHasText(frameId, PAY_CHILD_CARD))
        return false;
    const unsigned minimum = (kind == 4 || kind == 5) ? 4 : 3;
    if (StoreCheckoutTextLength(frameId, PAY_CHILD_CODE) < minimum)
        return false;
    if (kind == PAY_KIND_FIELDS_12)
        return StoreCheckoutHasText(frameId, PAY_CHILD_K12_1) && StoreCheckoutHasText(frameId, PAY_CHILD_K12_2) &&
               StoreCheckoutHasText(frameId, PAY_CHILD_K12_3);
    if (kind == PAY_KIND_START_8 || kind == PAY_KIND_START_9) {
        uint32_t issue = 0;
        if (!StorePayIssueNumber(frameId, &issue))
            return false;
        if (kind == PAY_KIND_START_8 && StorePayNoStartChecked(frameId))
            return true;
        const uint32_t expiryYear = StoreCheckoutSelectedData(frameId, PAY_CHILD_EXPIRY_YEAR);
        const uint32_t startYear = StoreCheckoutSelectedData(frameId, PAY_CHILD_START_YEAR);
        const uint32_t expiryMonth = StoreCheckoutSelectedData(frameId, PAY_CHILD_EXPIRY_MONTH);
        const uint32_t startMonth = StoreCheckoutSelectedData(frameId, PAY_CHILD_START_MONTH);
        return expiryYear > startYear || (expiryYear == startYear && startMonth < expiryMonth);
    }
    return true;
}

void StorePayValidate(unsigned frameId, const CStoreCheckoutPayment* pay) {
    FrameNotify(frameId, CHECKOUT_NOTIFY_REPORT, StorePayComplete(frameId, pay) ? 1 : 0, 0);
}

void StorePayChoose(unsigned frameId, CStoreCheckoutPayment* pay, unsigned option) {
    if (option >= PAY_CARDS) {
        LogMsg(LOG_SEVERITY_WARNING, "Store: payment option %u out of range", option);
        return;
    }
    const unsigned kind = pay->m_cardData[option].cardType;
    StorePayShowFields(frameId, kind);
    if (kind == PAY_KIND_NO_FIELDS)
        StorePaySetKind13Note(frameId, pay->m_cardData[option].value);
    const unsigned focus = FrameGetChild(frameId, kind == PAY_KIND_NO_FIELDS ? PAY_CHILD_HOLDER : PAY_CHILD_CARD);
    if (focus && FrameIsShown(focus))
        if (unsigned box = FrameGetChild(focus, UI_CTL_LABELEDIT_CHILD_EDIT))
            FrameSetFocus(box);
    StorePayValidate(frameId, pay);
    FrameRelayout(frameId);
    FrameInvalidate(frameId);
}

void StorePayReset(unsigned frameId, CStoreCheckoutPayment* pay) {
    if (unsigned list = FrameGetChild(frameId, PAY_CHILD_OPTIONS))
        FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, 0, 0);
    StoreCheckoutEmpty(frameId, PAY_CHILD_CARD);
    StoreCheckoutEmpty(frameId, PAY_CHILD_CODE);
    StoreCheckoutEmpty(frameId, PAY_CHILD_K12_1);
    StoreCheckoutEmpty(frameId, PAY_CHILD_K12_2);
    StoreCheckoutEmpty(frameId, PAY_CHILD_K12_3);
    StoreCheckoutEmpty(frameId, PAY_CHILD_ISSUE);
    for (unsigned child : {PAY_CHILD_EXPIRY_MONTH, PAY_CHILD_EXPIRY_YEAR, PAY_CHILD_START_MONTH, PAY_CHILD_START_YEAR})
        if (unsigned list = FrameGetChild(frameId, child))
            CtlDropListSetSelection(list, 0);
    StorePayShowFields(frameId, 1);
    if (pay->m_cardData[0].cardType == PAY_KIND_NO_FIELDS) {
        StorePaySetKind13Note(frameId, pay->m_cardData[0].value);
        StoreCheckoutShow(frameId, PAY_CHILD_NOTE, false);
    }
    FrameRelayout(frameId);
}

void StorePayFillOptions(unsigned frameId, CStoreCheckoutPayment* pay, const GcStorePurchaseResult* answer) {
    const unsigned list = FrameGetChild(frameId, PAY_CHILD_OPTIONS);
    if (!list || CtlDropListGetCount(list))
        return;
    FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, 0, 0);
    unsigned count = answer->count;
    if (count > PAY_CARDS) {
        LogMsg(LOG_SEVERITY_WARNING, "Store: totals answer with %u payment options, %u kept", count, PAY_CARDS + 0);
        count = PAY_CARDS;
    }
    memset(pay->m_cardData, 0, sizeof(pay->m_cardData));
    unsigned chosen = PAY_CARDS;
    for (unsigned i = 0; i < count; ++i) {
        const uint32_t kind = answer->second[i];
        const int32_t value = (int32_t)answer->first[i];
        if (kind == PAY_KIND_INVALID || kind > PAY_KIND_NO_FIELDS) {
            LogMsg(LOG_SEVERITY_WARNING, "Store: payment option %u of kind %u skipped", i, kind);
            continue;
        }
        pay->m_cardData[i] = {kind, value};
        if (kind == PAY_KIND_NONE_SHOWN_3 || kind == PAY_KIND_NONE_SHOWN_5)
            continue;
        if (value == -1) {
            CtlDropListAddItem(list, TextEncodeId(StorePayKindText(kind)), i);
        } else {
            wchar_t name[PAY_TEXT_CHARS];
            StoreCheckoutCopy(name, PAY_TEXT_CHARS, TextEncodeId(StorePayKindText(kind)));
            CtlDropListAddItem(list, TextEncodeIdArgs(PAY_TEXT_WITH_VALUE, TEXT_PARAM_CODED1, name, 0), i);
            CtlDropListSetSelection(list, CtlDropListGetCount(list) - 1);
            chosen = i;
        }
    }
    CtlDropListSetMaxHeight(list, CHECKOUT_LIST_HEIGHT);
    if (chosen < PAY_CARDS) {
        StorePayChoose(frameId, pay, chosen);
    } else if (CtlDropListGetCount(list)) {
        CtlDropListSetSelection(list, 0);
        StorePayValidate(frameId, pay);
    }
    FrameEnable(list, 1);
}

void StorePayWrite(unsigned frameId, const CStoreCheckoutPayment* pay, StoreOrderRecord* order) {
    const unsigned option = StorePaySelectedOption(frameId, pay);
    if (option >= PAY_CARDS) {
        LogMsg(LOG_SEVERITY_WARNING, "Store: order filled without a payment option");
        return;
    }
    const unsigned kind = pay->m_cardData[option].cardType;
    order->paymentKind = kind;
    wchar_t card[64];
    StoreCheckoutGetText(frameId, PAY_CHILD_CARD, 64, card);
    StoreCheckoutCopy(order->cardNumber, 64, card);
    SecureZeroMemory(card, sizeof(card));
    StoreCheckoutGetText(frameId, PAY_CHILD_CODE, 6, order->securityCode);
    if (kind != PAY_KIND_FIELDS_12) {
        const unsigned month = StoreCheckoutSelectedData(frameId, PAY_CHILD_EXPIRY_MONTH);
        const unsigned year = StoreCheckoutSelectedData(frameId, PAY_CHILD_EXPIRY_YEAR);
        swprintf(order->expiry, 64, L"%02u/%u", month, year);
    }
    StoreCheckoutGetText(frameId, PAY_CHILD_HOLDER, 64, order->holderName);
    if (kind == PAY_KIND_START_8 || kind == PAY_KIND_START_9) {
        uint32_t issue = 0;
        StorePayIssueNumber(frameId, &issue);
        order->issueNumber = issue;
        if (kind == PAY_KIND_START_8 && StorePayNoStartChecked(frameId)) {
            order->startMonth = 0;
            order->startYear = 0;
        } else {
            order->startMonth = StoreCheckoutSelectedData(frameId, PAY_CHILD_START_MONTH);
            order->startYear = StoreCheckoutSelectedData(frameId, PAY_CHILD_START_YEAR) % 100;
        }
    }
    if (kind == PAY_KIND_FIELDS_12) {
        StoreCheckoutGetText(frameId, PAY_CHILD_K12_1, 64, order->kind12Field1);
        StoreCheckoutGetText(frameId, PAY_CHILD_K12_2, 64, order->kind12Field2);
        StoreCheckoutGetText(frameId, PAY_CHILD_K12_3, 10, order->kind12Field3);
    }
}

void StorePayCreate(unsigned frameId, CStoreCheckoutPayment* pay) {
    for (const StoreCheckoutEditRow& row : s_storePayEdits)
        StoreCheckoutCreateEdit(frameId, row, CHECKOUT_STYLE_CHILD);
    if (unsigned heading = StoreCheckoutCreateText(frameId, PAY_CHILD_HEADING, CHECKOUT_STYLE_CHILD, 40462))
        FrameSetTextStyle(heading, CHECKOUT_TEXT_STYLE_HEADING);
    StoreCheckoutCreateText(frameId, PAY_CHILD_EXPIRY_LABEL, CHECKOUT_STYLE_LABEL, 34886);
    StoreCheckoutCreateText(frameId, PAY_CHILD_NOTE, CHECKOUT_STYLE_CHILD, 1);
    StoreCheckoutCreateText(frameId, PAY_CHILD_START_LABEL, CHECKOUT_STYLE_LABEL, 43666);
    const unsigned year = StoreCheckoutUtcYear();
    unsigned list = StoreCheckoutCreateList(frameId, PAY_CHILD_EXPIRY_MONTH, CHECKOUT_STYLE_LIST);
    StoreCheckoutFillMonths(list);
    StoreCheckoutFinishList(list);
    list = StoreCheckoutCreateList(frameId, PAY_CHILD_EXPIRY_YEAR, CHECKOUT_STYLE_LIST);
    StoreCheckoutFillYears(list, year, year + PAY_EXPIRY_YEARS - 1);
    StoreCheckoutFinishList(list);
    list = StoreCheckoutCreateList(frameId, PAY_CHILD_START_MONTH, CHECKOUT_STYLE_LIST | CHECKOUT_STYLE_HIDDEN);
    StoreCheckoutFillMonths(list);
    StoreCheckoutFinishList(list);
    list = StoreCheckoutCreateList(frameId, PAY_CHILD_START_YEAR, CHECKOUT_STYLE_LIST | CHECKOUT_STYLE_HIDDEN);
    StoreCheckoutFillYears(list, PAY_START_FIRST_YEAR, year);
    StoreCheckoutFinishList(list);
    FrameCreate(frameId, PAY_STYLE_CHECK, PAY_CHILD_NO_START, UiCtlBtnProc, (void*)TextEncodeId(PAY_TEXT_NO_START),
                nullptr);
    StoreCheckoutImage(frameId, PAY_CHILD_PICTURE, PAY_ART_PICTURE, 128, 32, 1, 1, CHECKOUT_STYLE_CHILD);
    StoreCheckoutImage(frameId, PAY_CHILD_BADGE, PAY_ART_BADGE, 48, 29, 0.75f, 0.453125f,
                       CHECKOUT_STYLE_CHILD | CHECKOUT_STYLE_HIDDEN);
    StoreCheckoutCreateList(frameId, PAY_CHILD_OPTIONS, PAY_STYLE_OPTIONS);
    StorePayReset(frameId, pay);
}

float StorePayArrange(unsigned frameId, float width, float height, bool place) {
    auto c = [frameId](unsigned child) { return FrameGetChild(frameId, child); };
    const StoreCheckoutRow rows[] = {
        {{c(PAY_CHILD_HEADING)}, 1, false, false, false},
        {{c(PAY_CHILD_NOTE)}, 1, false, false, false},
        {{c(PAY_CHILD_HOLDER)}, 1, true, false, false},
        {{c(PAY_CHILD_OPTIONS), c(PAY_CHILD_BADGE)}, 2, false, false, true},
        {{c(PAY_CHILD_CARD)}, 1, true, false, false},
        {{c(PAY_CHILD_CODE), c(PAY_CHILD_PICTURE)}, 2, true, false, true},
        {{c(PAY_CHILD_EXPIRY_LABEL), c(PAY_CHILD_EXPIRY_MONTH), c(PAY_CHILD_EXPIRY_YEAR)}, 3, false, true, false},
        {{c(PAY_CHILD_K12_1)}, 1, true, false, false},
        {{c(PAY_CHILD_K12_3)}, 1, true, false, false},
        {{c(PAY_CHILD_K12_2)}, 1, true, false, false},
        {{c(PAY_CHILD_START_LABEL), c(PAY_CHILD_START_MONTH), c(PAY_CHILD_START_YEAR), c(PAY_CHILD_NO_START)}, 4,
         false, true, false},
        {{c(PAY_CHILD_ISSUE)}, 1, true, false, false},
    };
    return StoreCheckoutArrange(frameId, rows, sizeof(rows) / sizeof(rows[0]), width, height, place);
}

// ---- address panel ----

enum : unsigned {
    ADDR_CHILD_LINE1 = 0,
    ADDR_CHILD_LINE2 = 1,
    ADDR_CHILD_CITY = 2,
    ADDR_CHILD_OTHER_STATE = 3,
    ADDR_CHILD_OTHER_COUNTRY = 4,
    ADDR_CHILD_POSTAL = 5,
    ADDR_CHILD_HEADING = 6,
    ADDR_CHILD_COUNTRY_LABEL = 7,
    ADDR_CHILD_STATE_LABEL = 8,
    ADDR_CHILD_COUNTRY = 9,
    ADDR_CHILD_STATE = 10,
    ADDR_TEXT_NO_COUNTRY = 79,
    ADDR_ADDRESS_CHARS = 64,
    ADDR_TEXT_CHARS = 40,
};

const StoreCheckoutEditRow s_storeAddrEdits[] = {
    {ADDR_CHILD_LINE1, CTL_EDIT_STYLE_ENABLE_IME, 34872, 32},
    {ADDR_CHILD_LINE2, CTL_EDIT_STYLE_ENABLE_IME, 0, 32},
    {ADDR_CHILD_CITY, CTL_EDIT_STYLE_ENABLE_IME, 36095, 28},
    {ADDR_CHILD_OTHER_STATE, CTL_EDIT_STYLE_ENABLE_IME, 40399, 28},
    {ADDR_CHILD_OTHER_COUNTRY, CTL_EDIT_STYLE_ENABLE_IME, 40399, 28},
    {ADDR_CHILD_POSTAL, 0, 34887, 12},
};

const uint32_t ADDR_CODE_NONE = StoreCountryCodeWord('_', '_');
const uint32_t ADDR_CODE_US = StoreCountryCodeWord('U', 'S');
const uint32_t ADDR_CODE_OTHER = StoreCountryCodeWord('O', 't');

class CStoreCheckoutAddress : public CCtlInstanceBase {
public:
    uint32_t m_country = 0;     // the code the player chose last, 0 for none
    uint32_t m_state = 0;
};

void StoreAddrFillCountries(unsigned list, bool withNone) {
    FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, 0, 0);
    CtlDropListSetSortFunc(list, StoreCountrySortCompare);
    if (withNone)
        CtlDropListAddItem(list, TextEncodeId(ADDR_TEXT_NO_COUNTRY), ADDR_CODE_NONE);
    for (unsigned i = 0; i < CONST_COUNTRIES; ++i)
        CtlDropListAddItem(list, ConstCountryGetName(i), StoreCountryCodePack(ConstCountryGetCode(i)));
    CtlDropListSetMaxHeight(list, CHECKOUT_LIST_HEIGHT);
}

void StoreAddrFillStates(unsigned list) {
    FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, 0, 0);
    CtlDropListSetSortFunc(list, StoreCountrySortCompare);
    for (unsigned i = 0; i < CONST_STATES; ++i)
        CtlDropListAddItem(list, ConstStateGetName(i), StoreCountryCodePack(ConstStateGetCode(i)));
    CtlDropListSetMaxHeight(list, CHECKOUT_LIST_HEIGHT);
}

// The entry carrying code, or 1 when none does.
unsigned StoreAddrFindCode(unsigned list, uint32_t code) {
    const unsigned count = CtlDropListGetCount(list);
    for (unsigned i = 0; i < count; ++i)
        if (CtlDropListGetItemData(list, i) == code)
            return i;
    return 1;
}

void StoreAddrApplyVisibility(unsigned frameId, const CStoreCheckoutAddress* addr) {
    const bool us = addr->m_country == ADDR_CODE_US;
    StoreCheckoutShow(frameId, ADDR_CHILD_OTHER_COUNTRY, addr->m_country == ADDR_CODE_OTHER);
    StoreCheckoutShow(frameId, ADDR_CHILD_STATE, us);
    StoreCheckoutShow(frameId, ADDR_CHILD_STATE_LABEL, us);
    StoreCheckoutShow(frameId, ADDR_CHILD_OTHER_STATE, us && addr->m_state == ADDR_CODE_OTHER);
    FrameRelayout(frameId);
    FrameInvalidate(frameId);
}

// Line 1 and, after a line feed, line 2: false when both do not fit the
// record's field.
bool StoreAddrJoin(unsigned frameId, wchar_t out[ADDR_ADDRESS_CHARS]) {
    wchar_t line2[ADDR_TEXT_CHARS];
    StoreCheckoutGetText(frameId, ADDR_CHILD_LINE1, ADDR_ADDRESS_CHARS, out);
    StoreCheckoutGetText(frameId, ADDR_CHILD_LINE2, ADDR_TEXT_CHARS, line2);
    if (!line2[0])
        return true;
    const size_t length = wcslen(out);
    const bool fits = length + 1 + wcslen(line2) <= ADDR_ADDRESS_CHARS - 1;
    if (length + 1 < ADDR_ADDRESS_CHARS - 1) {
        out[length] = L'\n';
        StoreCheckoutCopy(out + length + 1, (unsigned)(ADDR_ADDRESS_CHARS - length - 1), line2);
    }
    return fits;
}

bool StoreAddrComplete(unsigned frameId, const CStoreCheckoutAddress* addr) {
    wchar_t joined[ADDR_ADDRESS_CHARS];
    const bool fits = StoreAddrJoin(frameId, joined);
    if (!fits || !joined[0] || !StoreCheckoutHasText(frameId, ADDR_CHILD_CITY))
        return false;
    if (StoreCheckoutShown(frameId, ADDR_CHILD_OTHER_STATE) && !StoreCheckoutHasText(frameId, ADDR_CHILD_OTHER_STATE))
        return false;
    if (StoreCheckoutShown(frameId, ADDR_CHILD_OTHER_COUNTRY))
        return StoreCheckoutHasText(frameId, ADDR_CHILD_OTHER_COUNTRY) &&
               StoreCheckoutHasText(frameId, ADDR_CHILD_POSTAL);
    return addr->m_country && addr->m_country != ADDR_CODE_NONE && StoreCheckoutHasText(frameId, ADDR_CHILD_POSTAL);
}

void StoreAddrValidate(unsigned frameId, const CStoreCheckoutAddress* addr) {
    FrameNotify(frameId, CHECKOUT_NOTIFY_REPORT, StoreAddrComplete(frameId, addr) ? 1 : 0, 0);
}

void StoreAddrWrite(unsigned frameId, const CStoreCheckoutAddress* addr, StoreOrderRecord* order) {
    StoreAddrJoin(frameId, order->address);
    StoreCheckoutGetText(frameId, ADDR_CHILD_CITY, 28, order->city);
    char code[3];
    StoreCountryCodeUnpack(StoreCheckoutSelectedData(frameId, ADDR_CHILD_COUNTRY), code);
    order->countryCode[0] = (unsigned char)code[0];
    order->countryCode[1] = (unsigned char)code[1];
    order->countryCode[2] = 0;
    if (StoreCheckoutShown(frameId, ADDR_CHILD_OTHER_COUNTRY))
        StoreCheckoutGetText(frameId, ADDR_CHILD_OTHER_COUNTRY, 28, order->otherCountry);
    else
        order->otherCountry[0] = 0;
    if (addr->m_country == ADDR_CODE_US)
        StoreCountryCodeUnpack(StoreCheckoutSelectedData(frameId, ADDR_CHILD_STATE), code);
    else
        strcpy(code, "Ot");
    order->stateCode[0] = (unsigned char)code[0];
    order->stateCode[1] = (unsigned char)code[1];
    order->stateCode[2] = 0;
    if (StoreCheckoutShown(frameId, ADDR_CHILD_OTHER_STATE))
        StoreCheckoutGetText(frameId, ADDR_CHILD_OTHER_STATE, 28, order->otherState);
    else
        order->otherState[0] = 0;
    StoreCheckoutGetText(frameId, ADDR_CHILD_POSTAL, 12, order->postalCode);
}

void StoreAddrCreate(unsigned frameId) {
    for (const StoreCheckoutEditRow& row : s_storeAddrEdits) {
        const bool hidden = row.child == ADDR_CHILD_OTHER_STATE || row.child == ADDR_CHILD_OTHER_COUNTRY;
        StoreCheckoutCreateEdit(frameId, row, CHECKOUT_STYLE_CHILD | (hidden ? (unsigned)CHECKOUT_STYLE_HIDDEN : 0u));
    }
    if (unsigned heading = StoreCheckoutCreateText(frameId, ADDR_CHILD_HEADING, CHECKOUT_STYLE_CHILD, 40461))
        FrameSetTextStyle(heading, CHECKOUT_TEXT_STYLE_HEADING);
    StoreCheckoutCreateText(frameId, ADDR_CHILD_COUNTRY_LABEL, CHECKOUT_STYLE_LABEL, 36097);
    StoreCheckoutCreateText(frameId, ADDR_CHILD_STATE_LABEL, CHECKOUT_STYLE_LABEL | CHECKOUT_STYLE_HIDDEN, 36096);
    if (unsigned list = StoreCheckoutCreateList(frameId, ADDR_CHILD_COUNTRY, CHECKOUT_STYLE_LIST)) {
        StoreAddrFillCountries(list, true);
        CtlDropListSetSelection(list, 0);
    }
    if (unsigned list = StoreCheckoutCreateList(frameId, ADDR_CHILD_STATE, CHECKOUT_STYLE_LIST | CHECKOUT_STYLE_HIDDEN)) {
        StoreAddrFillStates(list);
        CtlDropListSetSelection(list, 1);
    }
    FrameRegisterMessage(frameId, FRAME_MSG_LANGUAGE);
}

void StoreAddrLanguage(unsigned frameId, const CStoreCheckoutAddress* addr) {
    if (unsigned list = FrameGetChild(frameId, ADDR_CHILD_COUNTRY)) {
        if (addr->m_country) {
            StoreAddrFillCountries(list, false);
            CtlDropListSetSelection(list, StoreAddrFindCode(list, addr->m_country));
        } else {
            CtlDropListSetSelection(list, 1);
        }
    }
    if (unsigned list = FrameGetChild(frameId, ADDR_CHILD_STATE)) {
        if (addr->m_state) {
            StoreAddrFillStates(list);
            CtlDropListSetSelection(list, StoreAddrFindCode(list, addr->m_state));
        } else {
            CtlDropListSetSelection(list, 1);
        }
    }
    FrameInvalidate(frameId);
}

float StoreAddrArrange(unsigned frameId, float width, float height, bool place) {
    auto c = [frameId](unsigned child) { return FrameGetChild(frameId, child); };
    const StoreCheckoutRow rows[] = {
        {{c(ADDR_CHILD_HEADING)}, 1, false, false, false},
        {{c(ADDR_CHILD_LINE1)}, 1, true, false, false},
        {{c(ADDR_CHILD_LINE2)}, 1, true, false, false},
        {{c(ADDR_CHILD_COUNTRY_LABEL), c(ADDR_CHILD_COUNTRY)}, 2, false, true, false},
        {{c(ADDR_CHILD_OTHER_COUNTRY)}, 1, true, false, false},
        {{c(ADDR_CHILD_STATE_LABEL), c(ADDR_CHILD_STATE)}, 2, false, true, false},
        {{c(ADDR_CHILD_OTHER_STATE)}, 1, true, false, false},
        {{c(ADDR_CHILD_CITY)}, 1, true, false, false},
        {{c(ADDR_CHILD_POSTAL)}, 1, true, false, false},
    };
    return StoreCheckoutArrange(frameId, rows, sizeof(rows) / sizeof(rows[0]), width, height, place);
}

// ---- totals panel ----

enum : unsigned {
    TOTALS_ROWS = 5,
    TOTALS_STYLE_PRICE = 0x300,
};

struct StoreTotalsRow {
    unsigned label;
    unsigned value;
    unsigned amount;
    bool always;
};

const StoreTotalsRow s_storeTotalsRows[TOTALS_ROWS] = {
    {7, 2, 0, true}, {6, 1, 1, false}, {5, 0, 2, false}, {8, 3, 3, false}, {9, 4, 4, true},
};
const unsigned s_storeTotalsLabels[TOTALS_ROWS] = {34893, 34885, 34880, 34883, 34881};

class CStoreTotals : public CCtlInstanceBase {};

void StoreTotalsCreate(unsigned frameId) {
    for (unsigned i = 0; i < TOTALS_ROWS; ++i)
        FrameCreate(frameId, TOTALS_STYLE_PRICE, i, StorePriceTextProc, nullptr, nullptr);
    for (unsigned i = 0; i < TOTALS_ROWS; ++i)
        StoreCheckoutCreateText(frameId, TOTALS_ROWS + i, CHECKOUT_STYLE_LABEL, s_storeTotalsLabels[i]);
}

void StoreTotalsShow(unsigned frameId, const GcStoreFigures* figures) {
    if (!figures)
        return;
    for (const StoreTotalsRow& row : s_storeTotalsRows) {
        const float amount = figures->figures[row.amount];
        const bool shown = row.always || amount > 0;
        StorePriceRecord price = {};
        price.currency = figures->value4;
        if (shown && figures->value4 < STORE_CURRENCIES)
            price.prices[figures->value4] = amount;
        if (unsigned value = FrameGetChild(frameId, row.value)) {
            // A currency without a price column shows no amount.
            if (figures->value4 < STORE_CURRENCIES)
                FrameSendMessage(value, STORE_PRICE_MSG_SET, reinterpret_cast<uintptr_t>(&price), 0);
            else
                CtlTextMlSetCodedText(value, TextEncodeId(1));
            FrameShow(value, shown ? 1 : 0);
        }
        StoreCheckoutShow(frameId, row.label, shown);
    }
    FrameRelayout(frameId);
    FrameInvalidate(frameId);
}

FrameSizeF StoreTotalsArrange(unsigned frameId, float width, float height, bool place) {
    const float u = StoreCheckoutUnit(frameId);
    float widest = 0, widestRow = 0, total = 0;
    for (const StoreTotalsRow& row : s_storeTotalsRows) {
        const unsigned value = FrameGetChild(frameId, row.value);
        const unsigned label = FrameGetChild(frameId, row.label);
        if (!value || !label || !FrameIsShown(value))
            continue;
        const float vw = StoreCheckoutNatural(value, 0).w, lw = StoreCheckoutNatural(label, 0).w;
        widest = vw > widest ? vw : widest;
        widestRow = vw + lw > widestRow ? vw + lw : widestRow;
    }
    float top = height;
    for (const StoreTotalsRow& row : s_storeTotalsRows) {
        const unsigned value = FrameGetChild(frameId, row.value);
        const unsigned label = FrameGetChild(frameId, row.label);
        if (!value || !label || !FrameIsShown(value))
            continue;
        const float vh = StoreCheckoutNatural(value, 0).h, lh = StoreCheckoutNatural(label, 0).h;
        const float h = vh > lh ? vh : lh;
        if (place) {
            const float labelWidth = width - widest > 0 ? width - widest : 0;
            StoreCheckoutPlace(label, 0, top, labelWidth, h);
            StoreCheckoutPlace(value, labelWidth, top, width - labelWidth, h);
        }
        top -= h + u;
        total += h + u;
    }
    return FrameSizeF{widestRow + 3 * u, total};
}

// ---- the panels' procedures ----

template <class T>
T* StoreCheckoutObject(const FrameMsgHdr* hdr) {
    return hdr->param && *hdr->param ? CtlInstanceGet<T>(hdr) : nullptr;
}

bool StoreCheckoutAnswerSize(const FrameMsgHdr* hdr, uintptr_t param1, float (*measure)(unsigned, float)) {
    const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
    if (!query || !query->result)
        return false;
    *query->result = FrameSizeF{query->availWidth, measure(hdr->frameId, query->availWidth)};
    return true;
}

float StorePayMeasure(unsigned frameId, float width) {
    return StorePayArrange(frameId, width, 0, false);
}

float StoreAddrMeasure(unsigned frameId, float width) {
    return StoreAddrArrange(frameId, width, 0, false);
}

}  // namespace

int StoreCheckoutPaymentProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned frameId = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const int result = CtlInstance<CStoreCheckoutPayment>(hdr, param1, param2);
        if (CStoreCheckoutPayment* pay = StoreCheckoutObject<CStoreCheckoutPayment>(hdr))
            StorePayCreate(frameId, pay);
        return result;
    }
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        CStoreCheckoutPayment* pay = StoreCheckoutObject<CStoreCheckoutPayment>(hdr);
        if (!n || !pay)
            break;
        if (n->notifyId == CHECKOUT_NOTIFY_DESTROYED) {
            // The fields go with the store frame: the secrets go first.
            if (n->childId >= PAY_CHILD_CARD && n->childId <= PAY_CHILD_ISSUE)
                StoreCheckoutEmpty(frameId, n->childId);
            break;
        }
        if (FrameIsDestroying(frameId))
            break;
        if (n->childId == PAY_CHILD_OPTIONS && n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED) {
            const unsigned list = FrameGetChild(frameId, PAY_CHILD_OPTIONS);
            if (list && n->param1 < CtlDropListGetCount(list))
                StorePayChoose(frameId, pay, CtlDropListGetItemData(list, (unsigned)n->param1));
        } else if (n->childId <= PAY_CHILD_ISSUE && n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
            StorePayValidate(frameId, pay);
        } else if (n->childId == PAY_CHILD_NO_START &&
                   (n->notifyId == CTL_BTN_NOTIFY_CHECKED || n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)) {
            const int enable = n->notifyId == CTL_BTN_NOTIFY_UNCHECKED ? 1 : 0;
            if (unsigned list = FrameGetChild(frameId, PAY_CHILD_START_MONTH))
                FrameEnable(list, enable);
            if (unsigned list = FrameGetChild(frameId, PAY_CHILD_START_YEAR))
                FrameEnable(list, enable);
            StorePayValidate(frameId, pay);
        }
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            StorePayArrange(frameId, r->clientWidth, r->clientHeight, true);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_SIZE_QUERY:
        if (StoreCheckoutAnswerSize(hdr, param1, StorePayMeasure))
            return 1;
        return FrameDefProc(hdr, param1, param2);
    case CHECKOUT_MSG_RESET:
        if (CStoreCheckoutPayment* pay = StoreCheckoutObject<CStoreCheckoutPayment>(hdr))
            StorePayReset(frameId, pay);
        return 0;
    case CHECKOUT_MSG_WRITE:
        if (CStoreCheckoutPayment* pay = StoreCheckoutObject<CStoreCheckoutPayment>(hdr))
            if (param2)
                StorePayWrite(frameId, pay, reinterpret_cast<StoreOrderRecord*>(param2));
        return 0;
    case CHECKOUT_MSG_OPTIONS:
        if (CStoreCheckoutPayment* pay = StoreCheckoutObject<CStoreCheckoutPayment>(hdr))
            if (param1)
                StorePayFillOptions(frameId, pay, reinterpret_cast<const GcStorePurchaseResult*>(param1));
        return 0;
    default:
        break;
    }
    return CtlInstance<CStoreCheckoutPayment>(hdr, param1, param2);
}

int StoreCheckoutAddressProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned frameId = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const int result = CtlInstance<CStoreCheckoutAddress>(hdr, param1, param2);
        StoreAddrCreate(frameId);
        return result;
    }
    case FRAME_MSG_ENABLED:
        if (param1)
            if (CStoreCheckoutAddress* addr = StoreCheckoutObject<CStoreCheckoutAddress>(hdr))
                StoreAddrApplyVisibility(frameId, addr);
        break;
    case FRAME_MSG_LANGUAGE:
        if (CStoreCheckoutAddress* addr = StoreCheckoutObject<CStoreCheckoutAddress>(hdr))
            StoreAddrLanguage(frameId, addr);
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        CStoreCheckoutAddress* addr = StoreCheckoutObject<CStoreCheckoutAddress>(hdr);
        if (!n || !addr || FrameIsDestroying(frameId))
            break;
        if ((n->childId == ADDR_CHILD_COUNTRY || n->childId == ADDR_CHILD_STATE) &&
            n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED) {
            const unsigned list = FrameGetChild(frameId, n->childId);
            if (!list || n->param1 >= CtlDropListGetCount(list))
                break;
            const uint32_t code = CtlDropListGetItemData(list, (unsigned)n->param1);
            if (n->childId == ADDR_CHILD_COUNTRY)
                addr->m_country = code;
            else
                addr->m_state = code;
            StoreAddrApplyVisibility(frameId, addr);
            StoreAddrValidate(frameId, addr);
        } else if (n->childId <= ADDR_CHILD_POSTAL && n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
            StoreAddrValidate(frameId, addr);
        }
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            StoreAddrArrange(frameId, r->clientWidth, r->clientHeight, true);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_SIZE_QUERY:
        if (StoreCheckoutAnswerSize(hdr, param1, StoreAddrMeasure))
            return 1;
        return FrameDefProc(hdr, param1, param2);
    case CHECKOUT_MSG_RESET:
        if (CStoreCheckoutAddress* addr = StoreCheckoutObject<CStoreCheckoutAddress>(hdr))
            if (param2)
                StoreAddrWrite(frameId, addr, reinterpret_cast<StoreOrderRecord*>(param2));
        return 0;
    default:
        break;
    }
    return CtlInstance<CStoreCheckoutAddress>(hdr, param1, param2);
}

int StoreTotalsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned frameId = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const int result = CtlInstance<CStoreTotals>(hdr, param1, param2);
        StoreTotalsCreate(frameId);
        return result;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            StoreTotalsArrange(frameId, r->clientWidth, r->clientHeight, true);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result) {
            *query->result = StoreTotalsArrange(frameId, query->availWidth, 0, false);
            return 1;
        }
        return FrameDefProc(hdr, param1, param2);
    }
    case CHECKOUT_MSG_RESET:
        StoreTotalsShow(frameId, reinterpret_cast<const GcStoreFigures*>(param1));
        return 0;
    default:
        break;
    }
    return CtlInstance<CStoreTotals>(hdr, param1, param2);
}

// ---- the page ----

namespace {

class CStoreCheckout : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnPostedEvent(uintptr_t param) override;
    void OnChildNotify(uintptr_t param) override;
    void OnResized(uintptr_t param) override;
    void OnTimer(uintptr_t param) override;

    void SetFlag(unsigned bit, bool on);
    void RequestTotals();
    void FillOrder(StoreOrderRecord* order);
    void CartChanged();
    void PurchaseDone(bool success);
    void Restart(unsigned timer, float seconds) {
        FrameKillTimer(m_frameId, timer);
        FrameSetTimer(m_frameId, timer, seconds);
    }
    unsigned Child(unsigned child) const { return FrameGetChild(m_frameId, child); }

    unsigned m_flags = 0;
};

CStoreShopCart* StoreCheckoutCart() {
    CStoreShopCart* cart = nullptr;
    FrameBroadcastMessage(STORE_MSG_GET_CART, 0, reinterpret_cast<uintptr_t>(&cart));
    return cart;
}

void CStoreCheckout::OnCreate(uintptr_t) {
    const unsigned pay =
        FrameCreate(m_frameId, CHECKOUT_STYLE_CHILD, CHECKOUT_CHILD_PAYMENT, StoreCheckoutPaymentProc, nullptr, nullptr);
    FrameCreate(m_frameId, CHECKOUT_STYLE_CART, CHECKOUT_CHILD_CART, StoreCartListProc, nullptr, nullptr);
    const unsigned totals =
        FrameCreate(m_frameId, CHECKOUT_STYLE_CHILD, CHECKOUT_CHILD_TOTALS, StoreTotalsProc, nullptr, nullptr);
    const unsigned address =
        FrameCreate(m_frameId, CHECKOUT_STYLE_CHILD, CHECKOUT_CHILD_ADDRESS, StoreCheckoutAddressProc, nullptr, nullptr);
    StoreCheckoutCreateText(m_frameId, CHECKOUT_CHILD_TEXT, CHECKOUT_STYLE_CHILD, CHECKOUT_TEXT_NOTE);
    for (unsigned panel : {pay, totals, address})
        if (panel)
            FramePushClass(panel, StorePanelProc, 0);
    FrameRegisterMessage(m_frameId, FRAME_MSG_CLIENT_EVENT);
    FrameRegisterMessage(m_frameId, STORE_MSG_PURCHASE_DONE);
    SetFlag(CHECKOUT_FLAG_TOTALS, false);
    Restart(CHECKOUT_TIMER_TOTALS, 0);
}

void CStoreCheckout::SetFlag(unsigned bit, bool on) {
    const unsigned before = m_flags;
    m_flags = on ? (m_flags | bit) : (m_flags & ~bit);
    if (m_flags != before)
        FrameNotify(m_frameId, CHECKOUT_NOTIFY_REPORT, m_flags == CHECKOUT_FLAGS_COMPLETE ? 1 : 0, 0);
}

void CStoreCheckout::RequestTotals() {
    CStoreShopCart* cart = StoreCheckoutCart();
    if (!cart) {
        LogMsg(LOG_SEVERITY_WARNING, "Store: totals asked for without a cart");
        return;
    }
    unsigned codes[STORE_ORDER_ENTRIES], counts[STORE_ORDER_ENTRIES];
    unsigned taken = 0;
    bool skipped = false;
    for (unsigned i = 0; i < cart->entries.Count(); ++i) {
        const StoreCartEntry& entry = cart->entries[i];
        if (!entry.count || !entry.record) {
            skipped = true;
            continue;
        }
        if (taken == STORE_ORDER_ENTRIES)
            break;
        codes[taken] = StoreGetProductCode(entry.record->index);
        counts[taken] = entry.count;
        ++taken;
    }
    SetFlag(CHECKOUT_FLAG_COUNTS, !skipped);
    if (taken) {
        GcStoreRequest23(taken, codes, counts);
        return;
    }
    GcStoreFigures zero = {};
    zero.value4 = cart->currency;
    if (unsigned totals = Child(CHECKOUT_CHILD_TOTALS))
        FrameSendMessage(totals, CHECKOUT_MSG_RESET, reinterpret_cast<uintptr_t>(&zero), 0);
}

void CStoreCheckout::OnPostedEvent(uintptr_t param) {
    const FramePostedRecord* event = reinterpret_cast<const FramePostedRecord*>(param);
    if (!event || event->code != CHECKOUT_CODE_TOTALS || !event->data)
        return;
    GcStorePurchaseResult answer = {};
    memcpy(&answer, event->data, event->bytes < sizeof(answer) ? event->bytes : sizeof(answer));
    if (!answer.figures.error && answer.figures.value4 >= STORE_CURRENCIES) {
        // Amounts in no known currency: not shown, the order stays open.
        LogMsg(LOG_SEVERITY_WARNING, "Store: totals answer with currency %u", answer.figures.value4);
        SetFlag(CHECKOUT_FLAG_TOTALS, false);
        return;
    }
    if (answer.figures.error == 0) {
        SetFlag(CHECKOUT_FLAG_TOTALS, true);
        if (unsigned totals = Child(CHECKOUT_CHILD_TOTALS))
            FrameSendMessage(totals, CHECKOUT_MSG_RESET, reinterpret_cast<uintptr_t>(&answer.figures), 0);
        if (unsigned pay = Child(CHECKOUT_CHILD_PAYMENT))
            FrameSendMessage(pay, CHECKOUT_MSG_OPTIONS, reinterpret_cast<uintptr_t>(&answer), 0);
    } else if (answer.figures.error == CHECKOUT_ERROR_BUSY) {
        SetFlag(CHECKOUT_FLAG_TOTALS, false);
        Restart(CHECKOUT_TIMER_TOTALS, CHECKOUT_TOTALS_DELAY);
    } else {
        SetFlag(CHECKOUT_FLAG_TOTALS, false);
        if (unsigned box = Child(CHECKOUT_CHILD_ERROR))
            FrameDestroy(box);
        UiErrorShow(m_frameId, CHECKOUT_CHILD_ERROR, CHECKOUT_CODE_TOTALS, &answer);
    }
}

void CStoreCheckout::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n || FrameIsDestroying(m_frameId))
        return;
    if ((n->childId == CHECKOUT_CHILD_PAYMENT || n->childId == CHECKOUT_CHILD_ADDRESS) &&
        n->notifyId == CHECKOUT_NOTIFY_REPORT) {
        SetFlag(n->childId == CHECKOUT_CHILD_PAYMENT ? CHECKOUT_FLAG_PAYMENT : CHECKOUT_FLAG_ADDRESS, n->param1 != 0);
        Restart(CHECKOUT_TIMER_IDLE, CHECKOUT_IDLE_SECONDS);
    } else if (n->childId == CHECKOUT_CHILD_ERROR && n->notifyId == 7) {
        RequestTotals();
    }
}

void CStoreCheckout::OnTimer(uintptr_t param) {
    const FrameTimerRecord* timer = reinterpret_cast<const FrameTimerRecord*>(param);
    if (!timer)
        return;
    if (timer->code == CHECKOUT_TIMER_TOTALS)
        RequestTotals();
    else if (timer->code == CHECKOUT_TIMER_IDLE)
        FrameNotify(m_frameId, CHECKOUT_NOTIFY_ENDED, 0, 0);
}

void CStoreCheckout::OnResized(uintptr_t param) {
    const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param);
    if (!r)
        return;
    const float W = r->clientWidth, H = r->clientHeight;
    const float u = StoreCheckoutUnit(m_frameId);
    const float half = (W - 2 * u) / 2 > 0 ? (W - 2 * u) / 2 : 0;
    const unsigned pay = Child(CHECKOUT_CHILD_PAYMENT), address = Child(CHECKOUT_CHILD_ADDRESS);
    const float payH = pay ? StoreCheckoutNatural(pay, half).h : 0;
    const float addrH = address ? StoreCheckoutNatural(address, half).h : 0;
    const float bottomH = payH > addrH ? payH : addrH;
    if (pay)
        StoreCheckoutPlace(pay, 0, bottomH, half, bottomH);
    if (address)
        StoreCheckoutPlace(address, W - half, bottomH, half, bottomH);
    float y = bottomH + 2 * u;
    if (unsigned text = Child(CHECKOUT_CHILD_TEXT)) {
        const FrameSizeF size = StoreCheckoutNatural(text, W);
        StoreCheckoutPlace(text, 0, y + size.h, size.w < W ? size.w : W, size.h);
        y += size.h + 2 * u;
    }
    float totalsW = 0;
    if (unsigned totals = Child(CHECKOUT_CHILD_TOTALS)) {
        const FrameSizeF size = StoreCheckoutNatural(totals, W);
        totalsW = size.w;
        StoreCheckoutPlace(totals, W - size.w, y + size.h, size.w, size.h);
    }
    if (unsigned cart = Child(CHECKOUT_CHILD_CART)) {
        const float w = W - totalsW - 2 * u;
        StoreCheckoutPlace(cart, 0, H, w > 0 ? w : 0, H - y > 0 ? H - y : 0);
    }
}

void CStoreCheckout::FillOrder(StoreOrderRecord* order) {
    if (CStoreShopCart* cart = StoreCheckoutCart()) {
        unsigned n = 0;
        for (unsigned i = 0; i < cart->entries.Count() && n < STORE_ORDER_ENTRIES; ++i) {
            const StoreCartEntry& entry = cart->entries[i];
            if (!entry.record)
                continue;
            order->productCodes[n] = StoreGetProductCode(entry.record->index);
            order->counts[n] = entry.count;
            ++n;
        }
        order->entryCount = n;
    }
    if (unsigned pay = Child(CHECKOUT_CHILD_PAYMENT))
        FrameSendMessage(pay, CHECKOUT_MSG_WRITE, 0, reinterpret_cast<uintptr_t>(order));
    if (unsigned address = Child(CHECKOUT_CHILD_ADDRESS))
        FrameSendMessage(address, CHECKOUT_MSG_RESET, 0, reinterpret_cast<uintptr_t>(order));
    if (unsigned cartList = Child(CHECKOUT_CHILD_CART))
        FrameEnable(cartList, 0);
    Restart(CHECKOUT_TIMER_IDLE, CHECKOUT_IDLE_SECONDS);
}

void CStoreCheckout::CartChanged() {
    SetFlag(CHECKOUT_FLAG_TOTALS, false);
    Restart(CHECKOUT_TIMER_TOTALS, CHECKOUT_TOTALS_DELAY);
}

void CStoreCheckout::PurchaseDone(bool success) {
    if (unsigned cartList = Child(CHECKOUT_CHILD_CART))
        FrameEnable(cartList, 1);
    if (!success)
        return;
    if (unsigned pay = Child(CHECKOUT_CHILD_PAYMENT))
        FrameSendMessage(pay, CHECKOUT_MSG_RESET, 0, 0);
    SetFlag(CHECKOUT_FLAG_PAYMENT, false);
    SetFlag(CHECKOUT_FLAG_COUNTS, false);
}

}  // namespace

int StoreCheckoutProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlDefDlgProc);
        return 0;
    case STORE_PAGE_MSG_70:
    case STORE_PAGE_MSG_71:
    case STORE_MSG_PURCHASE_DONE: {
        CUiCtl* ctl = hdr->param && *hdr->param ? static_cast<CUiCtl*>(*hdr->param) : nullptr;
        if (!ctl)
            return 0;
        CStoreCheckout* page = static_cast<CStoreCheckout*>(ctl);
        if (hdr->msgId == STORE_PAGE_MSG_70) {
            if (param2)
                page->FillOrder(reinterpret_cast<StoreOrderRecord*>(param2));
        } else if (hdr->msgId == STORE_PAGE_MSG_71) {
            page->CartChanged();
        } else {
            page->PurchaseDone(param1 != 0);
        }
        return 0;
    }
    default:
        break;
    }
    return UiCtlInstance<CStoreCheckout>(hdr, param1, param2);
}

// ---- country and state order ----

uint32_t StoreCountryCodePack(const char* code) {
    if (!code || !code[0])
        return 0;
    return StoreCountryCodeWord(code[0], code[1]);
}

void StoreCountryCodeUnpack(uint32_t data, char code[3]) {
    code[0] = static_cast<char>(data & 0xFF);
    code[1] = code[0] ? static_cast<char>((data >> 8) & 0xFF) : 0;
    code[2] = 0;
}

int StoreCountrySortCompare(const wchar_t* text1, uint32_t code1, const wchar_t* text2, uint32_t code2) {
    static const uint32_t kFirst[] = {
        StoreCountryCodeWord('_', '_'), StoreCountryCodeWord('C', 'A'), StoreCountryCodeWord('F', 'R'),
        StoreCountryCodeWord('D', 'E'), StoreCountryCodeWord('I', 'T'), StoreCountryCodeWord('E', 'S'),
        StoreCountryCodeWord('G', 'B'), StoreCountryCodeWord('U', 'S'),
    };
    for (uint32_t code : kFirst) {
        bool is1 = code1 == code;
        bool is2 = code2 == code;
        if (is1 != is2)
            return is2 ? 1 : 0;     // the entry with the listed code goes first
    }
    if (!text1 || !text2)
        return 0;
    return _wcsicmp(text1, text2) > 0 ? 1 : 0;
}
