// Account offer panel.
#include "qv/ui/char/uicharoffer.h"

#include "base/rtl/file.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlinstance.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "net/gamelib/gcaccount.h"
#include "qv/const/conststore.h"
#include "qv/ui/uictlskin.h"

// Bits of the account's first flag set (A) and second (B) the table names.
#define OFFER_A1 0x1ull
#define OFFER_A2 0x2ull
#define OFFER_A4 0x4ull
// Bits 7 to 13. The first offer row uses it as a not-all mask, so lacking a single one of the
// seven is enough.
#define OFFER_B_CAMPAIGNS 0x3F80ull
#define OFFER_B_EXPANSION 0x20000ull
// Lies above the low 32 bits, so the flag sets must stay 64 bits wide all the way through the
// tests.
#define OFFER_B_BIT33 0x200000000ull

// The first row that passes decides, so the order is the priority. With a = 0x7 and b = 0x3F80,
// row 1 finds nothing lacking, rows 2 and 3 fail because their A bits are set, and row 4 passes
// since b has no expansion bit: the offer is 17.
const UiCharOfferRow g_uiCharOfferRows[UI_CHAR_OFFER_ROWS] = {
    {31, 0, 0, OFFER_A1, OFFER_B_CAMPAIGNS, 0, {}},                     // 1
    {14, 0, 0, OFFER_A4, 0, 0, {}},                                     // 2
    {7, 0, 0, OFFER_A2, 0, 0, {}},                                      // 3
    {17, OFFER_A1, 0, 0, OFFER_B_EXPANSION, 0, {}},                     // 4
    {17, OFFER_A2, 0, 0, OFFER_B_EXPANSION, 0, {}},                     // 5
    {17, OFFER_A4, 0, 0, OFFER_B_EXPANSION, 0, {}},                     // 6
    {87, OFFER_A1, 0, 0, 0, 0, {{91, 2}}},                              // 7
    {87, OFFER_A2, 0, 0, 0, 0, {{91, 2}}},                              // 8
    {87, OFFER_A4, 0, 0, 0, 0, {{91, 2}}},                              // 9
    {61, OFFER_A1, 0, 0, 0, 0, {{90, 2}}},                              // 10
    {61, OFFER_A2, 0, 0, 0, 0, {{90, 2}}},                              // 11
    {61, OFFER_A4, 0, 0, 0, 0, {{90, 2}}},                              // 12
    {58, OFFER_A1, 0, 0, 0, 0, {{91, 2}}},                              // 13
    {58, OFFER_A2, 0, 0, 0, 0, {{91, 2}}},                              // 14
    {58, OFFER_A4, 0, 0, 0, 0, {{91, 2}}},                              // 15
    {62, OFFER_A1, 0, 0, 0, 0, {{93, 1}}},                              // 16
    {62, OFFER_A2, 0, 0, 0, 0, {{93, 1}}},                              // 17
    {62, OFFER_A4, 0, 0, 0, 0, {{93, 1}}},                              // 18
    {19, OFFER_A1, 0, 0, 0, 0, {{1, 5}}},                               // 19
    {19, OFFER_A2, 0, 0, 0, 0, {{1, 5}}},                               // 20
    {19, OFFER_A4, 0, 0, 0, 0, {{1, 5}}},                               // 21
    {56, OFFER_A1, 0, 0, OFFER_B_BIT33, 0, {}},                         // 22
    {56, OFFER_A2, 0, 0, OFFER_B_BIT33, 0, {}},                         // 23
    {56, OFFER_A4, 0, 0, OFFER_B_BIT33, 0, {}},                         // 24
    {49, OFFER_A1, 0, 0, 0, 0, {{28, 1}, {15, 1}, {17, 1}, {18, 1}}},   // 25
    {49, OFFER_A2, 0, 0, 0, 0, {{28, 1}, {15, 1}, {17, 1}, {18, 1}}},   // 26
    {49, OFFER_A4, 0, 0, 0, 0, {{28, 1}, {15, 1}, {17, 1}, {18, 1}}},   // 27
    {50, OFFER_A1, 0, 0, 0, 0, {{29, 1}, {15, 1}}},                     // 28
    {50, 0, 0, 0, 0, 27, {{29, 1}, {15, 1}}},                           // 29
    {51, OFFER_A2, 0, 0, 0, 0, {{30, 1}, {17, 1}}},                     // 30
    {51, 0, 0, 0, 0, 27, {{30, 1}, {17, 1}}},                           // 31
    {52, OFFER_A4, 0, 0, 0, 0, {{31, 1}, {18, 1}}},                     // 32
    {52, 0, 0, 0, 0, 27, {{31, 1}, {18, 1}}},                           // 33
    {53, 0, OFFER_B_EXPANSION, 0, 0, 0, {{32, 1}}},                     // 34
    {53, 0, 0, 0, 0, 27, {{32, 1}}},                                    // 35
};

namespace {

enum : unsigned {
    // Exclusions with a feature number outside this range are passed over without being looked up.
    OFFER_FEATURE_FIRST = 1,
    OFFER_FEATURE_LAST = 134,
    OFFER_TEXT_STORE_ITEM = 81805,
    OFFER_TEXT_NONE = 33141,
    OFFER_BUTTON_CAPTION = 60,
    OFFER_BUTTON_STYLES = 0x220100,
    OFFER_TEXT_STYLES = 0x4300,
    OFFER_STYLE_BIG = 9,
    OFFER_STYLE_SMALL = 7,
    OFFER_TEXT_CLASS_STYLE = 8,
    OFFER_INSET = 15,
    OFFER_ART_LAYER = 1,
    OFFER_ART_OP = 7,
    OFFER_ART_FLAGS = 18,
    OFFER_MARGIN_WIDE = 48,
    OFFER_MARGIN_NARROW = 6,
    OFFER_MARGIN_NONE = 20,
};

// Both ends of a range are included: offer 51 lies in 49 to 53 and gets texts 82393 and 82396. A
// text2 of 0 means that the second text is left unset. The ranges do not overlap, so their order
// has no effect.
struct OfferTexts {
    unsigned first, last;       // offers first..last
    unsigned text1, text2;
};
const OfferTexts OFFER_TEXTS[] = {
    {7, 7, OFFER_TEXT_STORE_ITEM, 0}, {14, 14, OFFER_TEXT_STORE_ITEM, 0},
    {17, 17, 82399, 0},               {19, 19, 82394, 82397},
    {31, 31, 82398, 0},               {49, 53, 82393, 82396},
    {56, 56, 82392, 82395},           {58, 58, 87710, 82396},
    {61, 61, 87712, 82396},           {62, 62, 87711, 82396},
    {64, 66, 88927, 88925},           {68, 69, 89043, 0},
    {71, 72, 90032, 0},               {87, 87, 82397, 94065},
    {90, 91, 96311, 0},               {93, 94, 97696, 0},
};

// The value bits in the order they are tested; needsB: only while B lacks
// the expansion bit.
struct OfferValueRow {
    // A mask of which one matching bit is enough; one row covers three bits this way.
    uint32_t bits;
    bool needsNoExpansion;
    unsigned text1, text2;
};
// With several bits set the first usable row wins. That is why 0x100 is listed twice: value 0x180
// gives 92305 without the expansion bit, but with it the early row is skipped and 0x80 gives
// 92301.
const OfferValueRow OFFER_VALUE_TEXTS[] = {
    {0x4, false, 78771, 78769},         {0x20, false, 90032, 1},
    {0x8, false, 88095, 1},             {0x40, false, 92292, 1},
    {0x40000, false, 97696, 1},         {0x100, true, 92305, 1},
    {0x80, false, 92301, 1},            {0x80000, false, 97847, 1},
    {0x100, false, 92305, 1},           {0x200, false, 93070, 1},
    {0x800, false, 94065, 88094},       {0x1000, false, 1, 88094},
    {0x2000, false, 88093, 88094},      {0x4000 | 0x8000 | 0x10000, false, 94707, 94706},
    {0x20000, false, 96311, 1},
};

// Pictures by value bit: fileId 0 with an offer sends the choice to the
// offer table with that offer.
struct OfferValuePicture {
    uint32_t bits;
    bool needsNoExpansion;
    unsigned fileId;
    unsigned offer;
};
// Keeps the order of the text table above, including both places of 0x100, so that a value with
// several bits gets a picture and texts for the same bit. Bit 0x4 is missing because
// UiCharOfferPictureOf handles it first.
const OfferValuePicture OFFER_VALUE_PICTURES[] = {
    {0x20, false, 357496, 0},   {0x8, false, 350610, 0},     {0x40, false, 361131, 0},
    {0x40000, false, 373559, 0}, {0x100, true, 353692, 0},   {0x80, false, 368342, 0},
    {0x80000, false, 375814, 0}, {0x100, false, 353692, 0},  {0x200, false, 365006, 0},
    {0x800, false, 0, 87},       {0x1000, false, 0, 68},     {0x2000, false, 0, 61},
    {0x4000, false, 369579, 0},  {0x8000, false, 369577, 0}, {0x10000, false, 369573, 0},
    {0x20000, false, 371690, 0},
};
const uint32_t OFFER_BIG_PICTURE_BIT = 0x4;
// Any of these bits fixes the panel at 244 by 256 in UiCharOfferSize, whatever the offer is.
const uint32_t OFFER_NARROW_SIZE_BITS = 0x20 | 0x8 | 0x40 | 0x40000 | 0x100 | 0x80 | 0x80000 | 0x200 | 0x20000;

// The margin is cut from the left and the right of a picture 256 wide: 48 leaves 160, 6 leaves
// 244.
struct OfferPictureRow {
    unsigned first, last;
    unsigned fileId;
    unsigned margin;
};
const OfferPictureRow OFFER_PICTURES[] = {
    {7, 7, 344374, OFFER_MARGIN_WIDE},     {14, 14, 344376, OFFER_MARGIN_WIDE},
    {17, 17, 344378, OFFER_MARGIN_WIDE},   {19, 19, 344382, OFFER_MARGIN_WIDE},
    {31, 31, 344372, OFFER_MARGIN_WIDE},   {49, 53, 344380, OFFER_MARGIN_WIDE},
    {56, 56, 344370, OFFER_MARGIN_WIDE},   {58, 58, 350614, OFFER_MARGIN_WIDE},
    {61, 61, 350610, OFFER_MARGIN_WIDE},   {62, 62, 350612, OFFER_MARGIN_WIDE},
    {64, 66, 353692, OFFER_MARGIN_WIDE},   {68, 69, 354845, OFFER_MARGIN_NARROW},
    {71, 72, 357496, OFFER_MARGIN_NARROW}, {74, 75, 361131, OFFER_MARGIN_NARROW},
    {83, 83, 365006, OFFER_MARGIN_NARROW}, {87, 87, 369091, OFFER_MARGIN_NARROW},
    {90, 91, 371690, OFFER_MARGIN_NARROW},
};
const unsigned OFFER_PICTURE_NONE = 344384;

bool OfferHasExpansion(uint64_t b) {
    return (b & OFFER_B_EXPANSION) != 0;
}

// A mask or feature of 0 switches its test off. The remaining tests must all hold, and the
// required feature needs any nonzero value.
bool OfferRowPasses(const UiCharOfferRow& row, uint64_t a, uint64_t b) {
    if (row.anyA && !(a & row.anyA))
        return false;
    if (row.anyB && !(b & row.anyB))
        return false;
    // The not-all masks: with both given (row 1 only) either flag set
    // lacking one of its bits passes.
    if (row.notAllA || row.notAllB) {
        // Lacking means that at least one bit of the mask is missing. With a = 0x1 and b = 0x80,
        // row 1 lacks nothing in a but six bits in b, and so passes.
        const bool lacksA = row.notAllA && (a & row.notAllA) != row.notAllA;
        const bool lacksB = row.notAllB && (b & row.notAllB) != row.notAllB;
        if (!lacksA && !lacksB)
            return false;
    }
    if (row.requiredFeature && !GcGetAccountFeature(row.requiredFeature))
        return false;
    // The list ends at the first feature of 0, so an entry placed after an empty one would not be
    // read. Reaching the minimum rejects the row: with {91, 2} a value of 1 still passes and 2
    // does not.
    for (const UiCharOfferRow::Exclusion& ex : row.exclusions) {
        if (!ex.feature)
            break;
        if (ex.feature >= OFFER_FEATURE_FIRST && ex.feature <= OFFER_FEATURE_LAST &&
            GcGetAccountFeature(ex.feature) >= ex.minimum)
            return false;
    }
    return true;
}

// Gives the margin and, when asked, the picture of an offer. Offers outside the table,
// UI_CHAR_OFFER_NONE among them, get the default picture and a margin of 20.
unsigned OfferMargin(unsigned offer, unsigned* fileId) {
    for (const OfferPictureRow& row : OFFER_PICTURES) {
        if (offer >= row.first && offer <= row.last) {
            if (fileId)
                *fileId = row.fileId;
            return row.margin;
        }
    }
    if (fileId)
        *fileId = OFFER_PICTURE_NONE;
    return OFFER_MARGIN_NONE;
}

// The offer is chosen at creation, while m_value arrives later by message. Until then drawing and
// layout do nothing and size queries go to the default handler.
class COfferPanel : public CCtlInstanceBase {
public:
    void OnMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) override;
    void Create();
    void Draw(const FrameContentRecord* record);
    void Layout(const FrameClientChangedRecord* record);
    bool SizeQuery(const FrameSizeQuery* query);

    // Not fixed after creation: Draw may replace it by the offer a value bit names, and Layout and
    // SizeQuery then work with the new one.
    unsigned m_offer = UI_CHAR_OFFER_NONE;
    uint32_t m_value = UI_CHAR_OFFER_VALUE_NONE;
};

void OfferSetText(unsigned frame, unsigned text) {
    if (!frame)
        return;
    // The empty marker is not a text to look up; it blanks the control, which would otherwise keep
    // showing its former text.
    if (text == UI_CHAR_OFFER_TEXT_EMPTY)
        CtlTextSetText(frame, L"");
    else
        CtlTextSetCodedText(frame, TextEncodeId(text));
}

// Runs after the instance has been attached to the frame, because it needs m_frameId as the
// parent. The texts set here belong to the offer and stay until a value with texts of its own
// arrives.
void COfferPanel::Create() {
    const unsigned id = m_frameId;
    m_offer = UiCharOfferChoose(GcGetAccountFlags(1), GcGetAccountFlagsEx(1));
    unsigned text1 = 0, text2 = 0;
    UiCharOfferTexts(m_offer, &text1, &text2);
    const unsigned first = FrameCreate(id, OFFER_TEXT_STYLES, UI_CHAR_OFFER_CHILD_TEXT1, CtlTextProc, nullptr, nullptr);
    const unsigned second =
        FrameCreate(id, OFFER_TEXT_STYLES, UI_CHAR_OFFER_CHILD_TEXT2, CtlTextProc, nullptr, nullptr);
    if (first) {
        // This text has a gap for an item name, which goes in as a coded text of its own. An offer
        // without a store entry passes text id 0.
        if (text1 == OFFER_TEXT_STORE_ITEM) {
            const ConstStoreItem* item = ConstStoreGet(m_offer);
            CtlTextSetCodedText(first, TextEncodeIdArgs(OFFER_TEXT_STORE_ITEM, TEXT_PARAM_CODED1,
                                                        TextEncodeId(item ? item->textId1 : 0), 0));
        } else {
            CtlTextSetCodedText(first, TextEncodeId(text1));
        }
        FrameSetTextStyle(first, OFFER_STYLE_BIG);
        FrameSendMessage(first, CTLTEXT_MSG_SET_STYLE, OFFER_TEXT_CLASS_STYLE, 0);
        FrameSendMessage(first, CTLTEXT_MSG_SET_COLOR, 0xFFFFFFFFu, 0);
    }
    if (second) {
        if (text2)
            CtlTextSetCodedText(second, TextEncodeId(text2));
        // Offer 87 swaps the emphasis: the second text becomes the big one and the first is set
        // back to small. This has to follow the block above, which made the first text big.
        if (m_offer == 87) {
            FrameSetTextStyle(second, OFFER_STYLE_BIG);
            if (first)
                FrameSetTextStyle(first, OFFER_STYLE_SMALL);
        } else {
            FrameSetTextStyle(second, OFFER_STYLE_SMALL);
            FrameSendMessage(second, CTLTEXT_MSG_SET_STYLE, OFFER_TEXT_CLASS_STYLE, 0);
            FrameSendMessage(second, CTLTEXT_MSG_SET_COLOR, 0xFFFFFFFFu, 0);
        }
    }
    if (unsigned button =
            FrameCreate(id, OFFER_BUTTON_STYLES, UI_CHAR_OFFER_CHILD_BUTTON, UiCtlBtnProc, nullptr, nullptr)) {
        CtlBtnSetCodedText(button, TextEncodeId(OFFER_BUTTON_CAPTION));
        FramePushClass(button, UiCtlBtnProc, UI_CTL_BTN_WIDTH_100);
    }
}

void COfferPanel::OnMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId != UI_CHAR_OFFER_MSG_SET_VALUE)
        return;
    const unsigned id = m_frameId;
    m_value = (uint32_t)param1;
    unsigned text1 = 0, text2 = 0;
    // A value without a matching row leaves the present texts in place; the value is still stored
    // and the panel redrawn.
    if (UiCharOfferValueTexts(m_value, GcGetAccountFlagsEx(1), &text1, &text2)) {
        OfferSetText(FrameGetChild(id, UI_CHAR_OFFER_CHILD_TEXT1), text1);
        OfferSetText(FrameGetChild(id, UI_CHAR_OFFER_CHILD_TEXT2), text2);
    }
    FrameInvalidate(id);
    FrameInvalidateRect(id);
}

void COfferPanel::Draw(const FrameContentRecord* record) {
    // A content request can cover several layers. The art is supplied just when bit 1 of the mask,
    // the one for OFFER_ART_LAYER, is set.
    if (m_value == UI_CHAR_OFFER_VALUE_NONE || !record || !(record->layerMask & (1u << OFFER_ART_LAYER)))
        return;
    // m_offer goes in as the fallback and may come back changed: value 0x800 alone turns it into
    // 87.
    const UiCharOfferPicture picture = UiCharOfferPictureOf(m_value, GcGetAccountFlagsEx(1), &m_offer);
    wchar_t path[4];
    ArchiveFileIdToPath(picture.fileId, path);
    FrameSetContentArt(m_frameId, &record->clientRect, path, Coord2u{picture.artWidth, picture.artHeight},
                       FramePointF{picture.x, picture.y}, FramePointF{picture.width, picture.height}, OFFER_ART_OP,
                       OFFER_ART_FLAGS, OFFER_ART_LAYER, nullptr);
}

// A missing frame counts as height 0, which also drops its gap in the layout. Negative widths from
// a narrow panel are raised to 0.
float OfferHeight(unsigned frame, float width) {
    if (!frame)
        return 0;
    FrameSizeF limits = {width > 0 ? width : 0, 0};
    return FrameCalcDims(frame, &limits).h;
}

void OfferPlace(unsigned frame, float x, float y, float w, float h) {
    if (!frame)
        return;
    FramePointF at = {x, y};
    FrameSizeF size = {w, h};
    FrameSetPlacement(frame, &at, &size);
}

// The button at the bottom, centred inside the inset; the texts above it,
// half a font height apart: under the top edge for the offers whose picture
// leaves its lower part to the texts, else just above the button.
void COfferPanel::Layout(const FrameClientChangedRecord* record) {
    if (m_value == UI_CHAR_OFFER_VALUE_NONE || !record || record->clientWidth <= 0 || record->clientHeight <= 0)
        return;
    const unsigned id = m_frameId;
    const float gap = FrameGetFontHeight(id) / 2;
    float left = OFFER_INSET, right = record->clientWidth - OFFER_INSET, bottom = OFFER_INSET;
    // Heights count upwards from the bottom edge: the button starts at 15, and top is the highest
    // line the texts may reach.
    float top = record->clientHeight - OFFER_INSET;
    const unsigned button = FrameGetChild(id, UI_CHAR_OFFER_CHILD_BUTTON);
    FrameSizeF limits = {right - left, 0};
    const FrameSizeF bs = button ? FrameCalcDims(button, &limits) : FrameSizeF{0, 0};
    OfferPlace(button, (record->clientWidth - bs.w) / 2, bottom, bs.w, bs.h);
    // From here on bottom is the first free line above the button. A button 20 high and a font
    // height of 12 give 15 + 20 + 6 = 41.
    bottom += bs.h + gap;
    const unsigned text1 = FrameGetChild(id, UI_CHAR_OFFER_CHILD_TEXT1);
    const unsigned text2 = FrameGetChild(id, UI_CHAR_OFFER_CHILD_TEXT2);
    const unsigned o = m_offer;
    const bool fromTop = o == 7 || o == 14 || o == 17 || o == 19 || o == 31 || o == 56 || (o >= 49 && o <= 53);
    // The big picture has its own side margins and lifts the lower edge for the texts by 95, so 41
    // becomes 136. The lift matters just for texts stacked from below; fromTop is still decided by
    // the offer alone.
    if (m_value & OFFER_BIG_PICTURE_BIT) {
        left = 20;
        right = record->clientWidth - 15;
        bottom += 110 - OFFER_INSET;
    } else if (!fromTop) {
        // Doubles the inset to 30 on each side, so a client width of 244 leaves 184 for the texts.
        left += OFFER_INSET;
        right -= OFFER_INSET;
    }
    const float w = right - left;
    // The heights depend on the width, so they are measured after the margins are settled.
    const float h1 = OfferHeight(text1, w), h2 = OfferHeight(text2, w);
    if (fromTop) {
        // The second text leads for these offers.
        OfferPlace(text2, left, top - h2, w, h2);
        top -= h2 + (h2 > 0 ? gap : 0);
        OfferPlace(text1, left, top - h1, w, h1);
    } else {
        // Stacked upwards from the button, so the first text ends up above the second. An empty
        // second text adds no gap.
        OfferPlace(text2, left, bottom, w, h2);
        bottom += h2 + (h2 > 0 ? gap : 0);
        OfferPlace(text1, left, bottom, w, h1);
    }
}

// False means that the panel has no size of its own yet, and UiCharOfferProc then passes the query
// to FrameDefProc.
bool COfferPanel::SizeQuery(const FrameSizeQuery* query) {
    if (m_value == UI_CHAR_OFFER_VALUE_NONE || !query || !query->result)
        return false;
    float w = 0, h = 0;
    UiCharOfferSize(m_value, m_offer, &w, &h);
    *query->result = {w, h};
    return true;
}

}  // namespace

// Takes the two flag sets as parameters but reads the features from the account itself, so the
// result can change while a and b stay the same.
unsigned UiCharOfferChoose(uint64_t a, uint64_t b) {
    for (const UiCharOfferRow& row : g_uiCharOfferRows)
        if (OfferRowPasses(row, a, b))
            return row.offer;
    return UI_CHAR_OFFER_NONE;
}

// The defaults are written before the search, so both outputs are set for an unknown offer too.
void UiCharOfferTexts(unsigned offer, unsigned* first, unsigned* second) {
    *first = OFFER_TEXT_NONE;
    *second = 0;
    for (const OfferTexts& row : OFFER_TEXTS) {
        if (offer >= row.first && offer <= row.last) {
            *first = row.text1;
            *second = row.text2;
            return;
        }
    }
}

// On false the outputs are left untouched, so the caller must set them beforehand or ignore them.
bool UiCharOfferValueTexts(uint32_t value, uint64_t b, unsigned* first, unsigned* second) {
    for (const OfferValueRow& row : OFFER_VALUE_TEXTS) {
        if (!(value & row.bits) || (row.needsNoExpansion && OfferHasExpansion(b)))
            continue;
        *first = row.text1;
        *second = row.text2;
        return true;
    }
    return false;
}

// Tries the big picture, then the pictures by value bit, then the offer table. Just a matching row
// without a file changes the offer; with no match the caller's offer picks the picture.
UiCharOfferPicture UiCharOfferPictureOf(uint32_t value, uint64_t b, unsigned* offer) {
    // Shows the right-hand 263 columns of art 512 wide, starting at 512 - 263 = 249. The 263 by
    // 392 part equals the panel size that UiCharOfferSize gives for this bit.
    if (value & OFFER_BIG_PICTURE_BIT)
        return {347724, 512, 512, 512 - 263, 0, 263, 392};
    for (const OfferValuePicture& row : OFFER_VALUE_PICTURES) {
        if (!(value & row.bits) || (row.needsNoExpansion && OfferHasExpansion(b)))
            continue;
        if (row.fileId)
            return {row.fileId, 256, 256, 6, 0, 244, 256};
        *offer = row.offer;
        // Leaves the search at the first match, so later bits cannot replace the offer just set.
        break;
    }
    unsigned fileId = 0;
    // Value 0x1000 sets offer 68, which gives file 354845 with a margin of 6: the part starts at x
    // = 6 and is 256 - 12 = 244 wide.
    const unsigned m = OfferMargin(*offer, &fileId);
    return {fileId, 256, 256, (float)m, 0, (float)(256 - 2 * m), 256};
}

// Tests the bits in the same order as the picture choice, the big one first. Without a fixed size
// the width follows from the offer's margin: 160 for wide, 244 for narrow and 216 for no offer, at
// a height of 256.
void UiCharOfferSize(uint32_t value, unsigned offer, float* width, float* height) {
    if (value & OFFER_BIG_PICTURE_BIT) {
        *width = 263;
        *height = 392;
        return;
    }
    if (value & OFFER_NARROW_SIZE_BITS) {
        *width = 244;
        *height = 256;
        return;
    }
    unsigned m = OFFER_MARGIN_WIDE;
    if (offer == UI_CHAR_OFFER_NONE)
        m = OFFER_MARGIN_NONE;
    else if (offer == 68 || offer == 69 || offer == 71 || offer == 72 || offer == 87 || offer == 90 || offer == 91)
        m = OFFER_MARGIN_NARROW;
    *width = (float)(256 - 2 * m);
    *height = 256;
}

int UiCharOfferProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        // The instance has to exist before Create can be called on it; the slot is tested again in
        // case it was not filled.
        const int result = CtlInstance<COfferPanel>(hdr, param1, param2);
        if (hdr->param && *hdr->param)
            static_cast<COfferPanel*>(static_cast<CCtlInstanceBase*>(*hdr->param))->Create();
        return result;
    }
    // The panel object is left alone for destroy and class messages; these go straight to
    // CtlInstance at the end.
    COfferPanel* panel = hdr->param && *hdr->param && hdr->msgId != FRAME_MSG_DESTROY &&
                                 hdr->msgId != FRAME_MSG_CLASS_QUERY && hdr->msgId != FRAME_MSG_CLASS_REGISTERED &&
                                 hdr->msgId != FRAME_MSG_CLASS_RELEASED
                             ? static_cast<COfferPanel*>(static_cast<CCtlInstanceBase*>(*hdr->param))
                             : nullptr;
    if (panel) {
        switch (hdr->msgId) {
        case FRAME_MSG_CONTENT:
            panel->Draw(reinterpret_cast<const FrameContentRecord*>(param1));
            break;
        case FRAME_MSG_CLIENT_CHANGED:
            panel->Layout(reinterpret_cast<const FrameClientChangedRecord*>(param1));
            // Returns here, so this message does not reach COfferPanel::OnMessage. The cases that
            // break go on to CtlInstance, and so does the value message.
            return FrameDefProc(hdr, param1, param2);
        case FRAME_MSG_SIZE_QUERY:
            if (panel->SizeQuery(reinterpret_cast<const FrameSizeQuery*>(param1)))
                return 0;
            return FrameDefProc(hdr, param1, param2);
        case FRAME_MSG_BUTTON_DOWN:
            // A press of button 0 on the panel itself sends the parent the same notification as a
            // click on the child button, so the whole card acts as one button.
            if (const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1))
                if (mouse->button == 0)
                    FrameNotify(hdr->frameId, UI_CHAR_OFFER_NOTIFY_CLICKED, 0, 0);
            break;
        case FRAME_MSG_NOTIFY_CHILD:
            if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
                if (n->childId == UI_CHAR_OFFER_CHILD_BUTTON && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                    FrameNotify(hdr->frameId, UI_CHAR_OFFER_NOTIFY_CLICKED, 0, 0);
            break;
        default:
            break;
        }
    }
    return CtlInstance<COfferPanel>(hdr, param1, param2);
}
