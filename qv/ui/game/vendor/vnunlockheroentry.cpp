// The hero entry (see vnunlockheroentry.h).  The hero index is checked by
// the page before an entry is made; the price comes from the hero table.
#include "qv/ui/game/vendor/vnunlockheroentry.h"

#include <string>

#include "base/rtl/log.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/char/charclimsg.h"
#include "qv/char/cli/charclipool.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constchar.h"
#include "qv/ui/game/controls/gmctlselection.h"
#include "qv/ui/uictl.h"

namespace {

// Draws one row of the hero list and keeps the data the rest of the page asks for. On creation the
// row copies what it needs from the offer record into its own definition, and later messages read
// that copy or mark it unlocked. The price colour is derived from the copy and the current points,
// so it is worked out again whenever either changes. Mouse presses are passed to the parent as
// notifications; the selected look comes back as a message.
enum : unsigned {
    VNHE_NAME_STYLES = 0x20300,
    VNHE_PRICE_STYLES = 0x80300,
    VNHE_TEXT_STYLE = 64,
    VNHE_TEXT_NAME = 56262,
    VNHE_TEXT_UNLOCKED = 1076,
    VNHE_TEXT_NUMBER = 4,
    VNHE_TEXT_NONE = 3,
    VNHE_STAT_POINTS = 11,
    VNHE_SELECTED_COLOR = 0xFFFFEAB8,
    VNHE_HEIGHT = 40,
};

class VnUnlockHeroEntry : public CUiCtl {
public:
    void OnCreate(uintptr_t createParam) override;
    void OnMouseDown(uintptr_t record) override;
    void OnMouseOver(uintptr_t over) override;
    void OnSizeQuery(uintptr_t query) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
    void PriceColor();

    // The row's own copy of its hero's data, all zero until OnCreate fills it. After that only the
    // unlocked flag changes.
    VnHeroDefinition m_def = {};
};

// Fills m_def first, because the texts, the price and the colour are all taken from it. Without an
// offer record it asserts and leaves the row with no children and no registered message.
void VnUnlockHeroEntry::OnCreate(uintptr_t createParam) {
    const CharHeroUnlockEntry* offer =
        createParam ? *reinterpret_cast<const CharHeroUnlockEntry* const*>(createParam) : nullptr;
    if (!offer) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    const uint32_t hero = offer->words[0];
    // Stays null for an index past the table; the name then falls back to VNHE_TEXT_NONE and the
    // price to 0.
    const ConstHero* record = hero < HEROES ? ConstHeroGet(hero) : nullptr;
    // The values are matched to the struct by position, and modelB stands before modelA there:
    // words[6] goes to modelB and words[5] to modelA. Reordering the fields of VnHeroDefinition
    // would silently mix them up.
    m_def = {hero, offer->words[3], offer->words[6], offer->words[5], record ? record->value : 0, offer->words[8]};
    const unsigned id = m_frameId;
    if (unsigned name = FrameCreate(id, VNHE_NAME_STYLES, VN_UHERO_ENTRY_CHILD_NAME, CtlTextProc, nullptr, L"TxtName")) {
        CtlSetValue75(name, VNHE_TEXT_STYLE);
        const std::wstring heroName = TextEncodeId(record ? record->textIds[0] : (unsigned)VNHE_TEXT_NONE);
        const std::wstring profession = TextEncodeId(
            m_def.profession < CHAR_PROFESSIONS ? ConstCharGetProfessionName(m_def.profession) : (unsigned)VNHE_TEXT_NONE);
        // Combines two encoded texts in one line: the hero's name takes the first coded parameter
        // and the profession the next one.
        CtlTextSetCodedText(name, TextEncodeIdArgs(VNHE_TEXT_NAME, (unsigned)TEXT_PARAM_CODED1, heroName.c_str(),
                                                   (unsigned)TEXT_PARAM_CODED1 + 1, profession.c_str(), 0u));
    }
    if (unsigned price = FrameCreate(id, VNHE_PRICE_STYLES, VN_UHERO_ENTRY_CHILD_PRICE, CtlTextProc, nullptr, L"TxtPrice")) {
        CtlSetValue75(price, VNHE_TEXT_STYLE);
        if (m_def.flags & VN_UHERO_FLAG_UNLOCKED)
            CtlTextSetCodedText(price, TextEncodeId(VNHE_TEXT_UNLOCKED));
        else
            CtlTextSetCodedText(price, TextEncodeIdArgs(VNHE_TEXT_NUMBER, (unsigned)TEXT_PARAM_NUM1, m_def.price, 0u));
    }
    if (unsigned highlight = FrameCreate(id, 0, VN_UHERO_ENTRY_CHILD_HIGHLIGHT, GmCtlSelectionProc, nullptr, L"Selection"))
        FrameSetLayer(highlight, -1);
    // The row is split into two lines of 40 / 2 = 20 each. Positions count from the bottom edge,
    // so the name at y = 20 is the upper line and the price at y = 0 the lower.
    const FrameSizeF size = {300, VNHE_HEIGHT / 2};
    const FramePointF top = {4, VNHE_HEIGHT / 2}, bottom = {4, 0};
    FrameSetPlacement(FrameGetChild(id, VN_UHERO_ENTRY_CHILD_NAME), &top, &size);
    FrameSetPlacement(FrameGetChild(id, VN_UHERO_ENTRY_CHILD_PRICE), &bottom, &size);
    PriceColor();
    FrameRegisterMessage(id, CHAR_UI_STAT_CHANGED);
}

// An unlocked hero gets the unlocked colour whatever the points are. Otherwise a price of 5 is
// "short" with 4 points and normal with 5. Does nothing when the price child could not be created.
void VnUnlockHeroEntry::PriceColor() {
    const unsigned price = FrameGetChild(m_frameId, VN_UHERO_ENTRY_CHILD_PRICE);
    if (!price)
        return;
    uint32_t color = VN_UHERO_COLOR_UNLOCKED;
    if (!(m_def.flags & VN_UHERO_FLAG_UNLOCKED))
        color = CharCliGetStat(VNHE_STAT_POINTS) < m_def.price ? VN_UHERO_COLOR_SHORT : VN_UHERO_COLOR;
    CtlTextSetColor(price, color);
}

void VnUnlockHeroEntry::OnMouseDown(uintptr_t record) {
    const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(record);
    if (!m || m->button != 0)
        return;
    // Bit 0 of the flag selects notification 8 over 7. The hero list treats 8 as the double click
    // that starts an unlock, so the two numbers must stay in step with its OnChildNotify.
    FrameNotify(m_frameId, (m->flag & 1) ? 8u : 7u, 0, 0);
}

void VnUnlockHeroEntry::OnMouseOver(uintptr_t over) {
    FrameSendMessage(FrameGetChild(m_frameId, VN_UHERO_ENTRY_CHILD_HIGHLIGHT), GM_CTL_SELECTION_MSG_HOVER, over, 0);
}

// Takes the full width on offer and a fixed height, which the two 20-high lines fill exactly.
void VnUnlockHeroEntry::OnSizeQuery(uintptr_t query) {
    const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(query);
    if (q && q->result)
        *q->result = FrameSizeF{q->availWidth, (float)VNHE_HEIGHT};
}

bool VnUnlockHeroEntry::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t, uintptr_t param2) {
    switch (hdr->msgId) {
    case VN_UHERO_ENTRY_MSG_DESELECT:
    case VN_UHERO_ENTRY_MSG_SELECT: {
        // Both messages share one path: the flag switches the highlight and the name colour
        // together, so deselecting restores exactly what selecting changed.
        const bool on = hdr->msgId == VN_UHERO_ENTRY_MSG_SELECT;
        FrameSendMessage(FrameGetChild(m_frameId, VN_UHERO_ENTRY_CHILD_HIGHLIGHT), GM_CTL_SELECTION_MSG_SELECTED, on, 0);
        CtlTextSetColor(FrameGetChild(m_frameId, VN_UHERO_ENTRY_CHILD_NAME), on ? (uint32_t)VNHE_SELECTED_COLOR : (uint32_t)VN_UHERO_COLOR);
        return true;
    }
    case VN_UHERO_ENTRY_MSG_DEFINITION:
        // Copies the whole definition into the caller's struct, so the caller holds no pointer
        // into the row. A null target asserts and is still reported as handled.
        if (VnHeroDefinition* out = reinterpret_cast<VnHeroDefinition*>(param2))
            *out = m_def;
        else
            AssertFail("heroDef", __FILE__, __LINE__);
        return true;
    case VN_UHERO_ENTRY_MSG_UNLOCKED:
        CtlTextSetCodedText(FrameGetChild(m_frameId, VN_UHERO_ENTRY_CHILD_PRICE), TextEncodeId(VNHE_TEXT_UNLOCKED));
        // Has to be set before PriceColor(), which would otherwise colour the "unlocked" text by
        // comparing points with the price.
        m_def.flags |= VN_UHERO_FLAG_UNLOCKED;
        PriceColor();
        return true;
    // Recolours on a change of any stat, without looking at which one it was; PriceColor() reads
    // the points itself.
    case CHAR_UI_STAT_CHANGED:
        PriceColor();
        return true;
    default:
        return false;
    }
}

}  // namespace

int VnUnlockHeroEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnUnlockHeroEntry>(hdr, param1, param2);
}
