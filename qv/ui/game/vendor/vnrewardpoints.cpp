// The reward points display.
//
// Points form (style 0x2000): text 1070 with the unlock points (stat 11),
// followed as the stat changes.  Price form: text 3 for nothing to pay,
// text 1074 (items) or 1080 (skills) naming the free unlock that pays, else
// 1075 or 1081 with the price in points.  With style 0x1000 the text turns
// red when the points form shows 0 or the price cannot be paid.  The free
// unlock that pays is decided anew at every use: it depends on what the
// account still holds.
#include "qv/ui/game/vendor/vnrewardpoints.h"

#include "base/rtl/log.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/char/cli/charclipool.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/ui/uiaccountfeaturehelpers.h"
#include "qv/ui/uictl.h"

namespace {

// Shows either the account's points or a price in one text child, and answers whether that price
// can be paid. The style chosen at creation decides the form: the points form reads its number
// from the character stat, while the price form receives price and kind by message. Each accepted
// change goes through Rebuild, which picks the text and ends in UpdateColor. Both rely on
// VnUnlockAffordable, which also serves callers outside the control, so text, colour and the
// answer to the page follow one rule.
enum : unsigned {
    VNRP_TEXT_STYLES = 0x380,
    VNRP_TEXT_POINTS = 1070,
    VNRP_TEXT_NONE = 3,
    VNRP_TEXT_FREE_ITEM = 1074,
    VNRP_TEXT_FREE_SKILL = 1080,
    VNRP_TEXT_PRICE_ITEM = 1075,
    VNRP_TEXT_PRICE_SKILL = 1081,
    VNRP_TEXT_NO_NAME = 100298,
};

class VnRewardPoints : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnSizeQuery(uintptr_t query) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    bool PointsForm() const { return FrameTestStyles(m_frameId, REWARD_POINTS_STYLE_SHOW_POINTS_AVAIL) != 0; }
    // True, with an assertion, when a price message reaches the points form. The handlers then
    // leave m_value alone, which would otherwise lose the balance it holds there.
    bool RefusedInPointsForm() const;
    void Rebuild();
    void UpdateColor();

    // The balance in the points form, the price in the price form.
    uint32_t m_value = 0;
    // Until a kind arrives the price form shows the "nothing to pay" text, even if a price has
    // already been stored.
    unsigned m_priceKind = VN_PRICE_NONE;
};

void VnRewardPoints::OnCreate(uintptr_t) {
    FrameCreate(m_frameId, VNRP_TEXT_STYLES, VN_REWARD_POINTS_CHILD_TEXT, CtlTextProc, nullptr, L"Text");
    // The text child must exist before Rebuild, which returns at once without it.
    if (PointsForm())
        m_value = CharCliGetStat(VN_UNLOCK_STAT_POINTS);
    Rebuild();
    // Both forms listen: the price form has to recolour when the balance moves.
    FrameRegisterMessage(m_frameId, CHAR_UI_STAT_CHANGED);
}

// The control is as large as its text within the space offered. Without the child the result is
// left as the caller set it.
void VnRewardPoints::OnSizeQuery(uintptr_t query) {
    const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(query);
    const unsigned text = FrameGetChild(m_frameId, VN_REWARD_POINTS_CHILD_TEXT);
    if (q && q->result && text) {
        const FrameSizeF limits = {q->availWidth, q->availHeight};
        *q->result = FrameCalcDims(text, &limits);
    }
}

bool VnRewardPoints::RefusedInPointsForm() const {
    if (!PointsForm())
        return false;
    AssertFail("!FrameTestStyles(m_frameId, REWARD_POINTS_STYLE_SHOW_POINTS_AVAIL)", __FILE__, __LINE__);
    return true;
}

void VnRewardPoints::Rebuild() {
    const unsigned text = FrameGetChild(m_frameId, VN_REWARD_POINTS_CHILD_TEXT);
    if (!text)
        return;
    const bool skill = m_priceKind == VN_PRICE_SKILL || m_priceKind == VN_PRICE_SKILL_ELITE;
    bool freeUnlock = false;
    // Only the flag matters here; whether the points suffice is left to UpdateColor.
    if (!PointsForm() && m_priceKind < VN_PRICE_NONE)
        VnUnlockAffordable(m_priceKind, m_value, &freeUnlock);
    if (PointsForm()) {
        CtlTextSetCodedText(text, TextEncodeIdArgs(VNRP_TEXT_POINTS, (unsigned)TEXT_PARAM_NUM1, m_value, 0u));
    } else if (m_priceKind >= VN_PRICE_NONE) {
        CtlTextSetCodedText(text, TextEncodeId(VNRP_TEXT_NONE));
    } else if (freeUnlock) {
        // Resolves the type the same way VnUnlockAffordable did, so the name shown belongs to the
        // unlock that was found available.
        unsigned name = UiAccountFeatureGetName(VnUnlockTypeOfPriceKind(m_priceKind));
        if (name == VNRP_TEXT_NO_NAME) {
            AssertFail("TEXTSTRS != accountUnlockTextStr", __FILE__, __LINE__);
            name = VNRP_TEXT_NONE;
        }
        // The copy keeps the coded name independent of the encode call that follows and takes it
        // as an argument.
        const std::wstring named = TextEncodeId(name);
        CtlTextSetCodedText(text, TextEncodeIdArgs(skill ? VNRP_TEXT_FREE_SKILL : VNRP_TEXT_FREE_ITEM,
                                                   (unsigned)TEXT_PARAM_NUM1, 1u, (unsigned)TEXT_PARAM_CODED1,
                                                   named.c_str(), 0u));
    } else {
        CtlTextSetCodedText(text, TextEncodeIdArgs(skill ? VNRP_TEXT_PRICE_SKILL : VNRP_TEXT_PRICE_ITEM,
                                                   (unsigned)TEXT_PARAM_NUM1, m_value, 0u));
    }
    UpdateColor();
}

void VnRewardPoints::UpdateColor() {
    if (!FrameTestStyles(m_frameId, REWARD_POINTS_STYLE_SHOW_AFFORDABLE))
        return;
    bool freeUnlock = false;
    // VnUnlockAffordable needs somewhere to write its flag, though the colour uses only the
    // result: a price covered by a free unlock is not red even with 0 points.
    const bool red = PointsForm() ? m_value == 0 : !VnUnlockAffordable(m_priceKind, m_value, &freeUnlock);
    CtlTextSetColor(FrameGetChild(m_frameId, VN_REWARD_POINTS_CHILD_TEXT),
                    red ? VN_REWARD_POINTS_COLOR_SHORT : VN_REWARD_POINTS_COLOR);
}

bool VnRewardPoints::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case VN_REWARD_POINTS_MSG_AFFORDABLE: {
        bool* out = reinterpret_cast<bool*>(param2);
        if (!out) {
            AssertFail("canBeAfforded", __FILE__, __LINE__);
            return true;
        }
        bool freeUnlock = false;
        *out = !RefusedInPointsForm() && VnUnlockAffordable(m_priceKind, m_value, &freeUnlock);
        return true;
    }
    case VN_REWARD_POINTS_MSG_PRICE:
        // An unchanged price skips the rebuild. Price and kind come in separate messages, each
        // rebuilding at once, so between the two the new one is shown with the old other.
        if (!RefusedInPointsForm() && m_value != (uint32_t)param1) {
            m_value = (uint32_t)param1;
            Rebuild();
        }
        return true;
    case VN_REWARD_POINTS_MSG_KIND:
        // Checked before the cast to unsigned, so a large param1 cannot be cut down to a valid
        // kind.
        if (param1 >= VN_PRICE_KINDS) {
            AssertFail("No valid case for switch variable '\"\"'", __FILE__, __LINE__);
            return true;
        }
        if (!RefusedInPointsForm() && m_priceKind != (unsigned)param1) {
            m_priceKind = (unsigned)param1;
            Rebuild();
        }
        return true;
    case CHAR_UI_STAT_CHANGED:
        if (param1 == VN_UNLOCK_STAT_POINTS) {
            if (PointsForm()) {
                m_value = CharCliGetStat(VN_UNLOCK_STAT_POINTS);
                Rebuild();
            } else {
                // The price text does not contain the balance, so only the colour can change: with
                // a price of 500, going from 400 to 600 points ends the red.
                UpdateColor();
            }
        }
        return true;
    default:
        return false;
    }
}

}  // namespace

// Each item kind has its own unlock type, 0 or 2, and falls back to type 1, which they share. Type
// 1 is returned even when none of it is left, so the caller must still check the count.
unsigned VnUnlockTypeOfPriceKind(unsigned priceKind) {
    switch (priceKind) {
    case VN_PRICE_ITEM_FIRST:
        return UiAccountFeatureCount(0) ? 0u : 1u;
    case VN_PRICE_ITEM_SECOND:
        return UiAccountFeatureCount(2) ? 2u : 1u;
    case VN_PRICE_SKILL:
        return 3;
    case VN_PRICE_SKILL_ELITE:
        return 4;
    case VN_PRICE_NONE:
        return VN_UNLOCK_TYPE_NONE;
    default:
        AssertFail("No valid case for switch variable '\"\"'", __FILE__, __LINE__);
        return VN_UNLOCK_TYPE_NONE;
    }
}

bool VnUnlockAffordable(unsigned priceKind, uint32_t price, bool* freeUnlock) {
    *freeUnlock = false;
    // No price kind means not affordable, whatever the price, and the flag is already false.
    if (priceKind >= VN_PRICE_NONE)
        return false;
    // A free unlock goes before points: with one left, a price of 1000 is affordable at 0 points
    // and the flag tells the caller why.
    if (UiAccountFeatureCount(VnUnlockTypeOfPriceKind(priceKind))) {
        *freeUnlock = true;
        return true;
    }
    // A balance equal to the price is enough.
    return CharCliGetStat(VN_UNLOCK_STAT_POINTS) >= price;
}

int VnRewardPointsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnRewardPoints>(hdr, param1, param2);
}
