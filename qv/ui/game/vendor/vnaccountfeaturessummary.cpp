// The account features summary.
//
// The free unlocks are listed from type 4 down to type 0, each as text
// 1065 {count, the type's name}; the type that pays the current price kind
// is wrapped in "<c=@Quest>" .. "</c>".  One phrase stands alone, two are
// joined with 1067, more are joined from the end: the last two with 1069,
// every earlier one prefixed with 1068.  The whole goes into text 1066;
// without free unlocks that holds text 3.
#include "qv/ui/game/vendor/vnaccountfeaturessummary.h"

#include <vector>

#include "base/rtl/log.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/account/cli/acctcli.h"
#include "qv/ui/game/vendor/vnlayout.h"
#include "qv/ui/game/vendor/vnrewardpoints.h"
#include "qv/ui/uiaccountfeaturehelpers.h"
#include "qv/ui/uictl.h"

namespace {

// Turns the account's free unlock counts into one coded text and shows it in a frame with a single
// text child. VnAccountFeaturesSummaryText reads the current counts afresh and joins one phrase
// per type that has any left; the frame class keeps just the price kind and hands the finished
// text to its child. The text is rebuilt on creation, when a message brings a different price
// kind, and when ACCT_UI_FEATURE arrives. Another message lets the owner ask whether no free
// unlock is left.
enum : unsigned {
    VNAFS_TEXT_STYLES = 0x300,
    VNAFS_TEXT_NONE = 3,
    VNAFS_TEXT_LITERAL = 8,
    VNAFS_TEXT_PHRASE = 1065,
    VNAFS_TEXT_ALL = 1066,
    VNAFS_TEXT_TWO = 1067,
    VNAFS_TEXT_JOIN = 1068,
    VNAFS_TEXT_JOIN_LAST = 1069,
    VNAFS_TEXT_NO_NAME = 100298,
};

// The markup goes around the finished phrase as literal text, so highlighting leaves the phrase's
// own parameters alone. With highlighted 2, type 2 comes back as opening tag, phrase, closing tag,
// and type 3 as the bare phrase.
std::wstring VnSummaryPhrase(unsigned type, unsigned highlighted) {
    unsigned name = UiAccountFeatureGetName(type);
    if (name == VNAFS_TEXT_NO_NAME)
        name = VNAFS_TEXT_NONE;
    const std::wstring named = TextEncodeId(name);
    std::wstring phrase = TextEncodeIdArgs(VNAFS_TEXT_PHRASE, (unsigned)TEXT_PARAM_NUM1, UiAccountFeatureCount(type),
                                           (unsigned)TEXT_PARAM_CODED1, named.c_str(), 0u);
    if (type != highlighted)
        return phrase;
    const std::wstring open = TextEncodeIdArgs(VNAFS_TEXT_LITERAL, (unsigned)TEXT_PARAM_STR1, L"<c=@Quest>", 0u);
    const std::wstring close = TextEncodeIdArgs(VNAFS_TEXT_LITERAL, (unsigned)TEXT_PARAM_STR1, L"</c>", 0u);
    const std::wstring opened = TextConcatCoded(open.c_str(), phrase.c_str());
    return TextConcatCoded(opened.c_str(), close.c_str());
}

class VnAccountFeaturesSummary : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnSizeQuery(uintptr_t query) override;
    void OnResized(uintptr_t) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
    void Rebuild();

    // Selects the highlighted type and nothing else; the counts are not cached here but read again
    // on each rebuild.
    unsigned m_priceKind = VN_PRICE_NONE;
};

void VnAccountFeaturesSummary::OnCreate(uintptr_t) {
    if (!FrameTestStyles(m_frameId, ACCOUNT_FEATURES_SUMMARY_STYLE_INCLUDE_ALL))
        AssertFail("FrameTestStyles(m_frameId, ACCOUNT_FEATURES_SUMMARY_STYLE_INCLUDE_ALL)", __FILE__, __LINE__);
    FrameCreate(m_frameId, VNAFS_TEXT_STYLES, VN_SUMMARY_CHILD_TEXT, CtlTextMlProc, nullptr, L"Text");
    // Rebuild looks the text child up by its id and does nothing without it, so the child has to
    // be created first.
    Rebuild();
    FrameRegisterMessage(m_frameId, ACCT_UI_FEATURE);
}

void VnAccountFeaturesSummary::OnSizeQuery(uintptr_t query) {
    const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(query);
    const unsigned text = FrameGetChild(m_frameId, VN_SUMMARY_CHILD_TEXT);
    // The summary is as large as its text within the space offered. Without a text child the
    // caller's result stays as it was.
    if (q && q->result && text) {
        const FrameSizeF limits = {q->availWidth, q->availHeight};
        *q->result = FrameCalcDims(text, &limits);
    }
}

void VnAccountFeaturesSummary::OnResized(uintptr_t) {
    const FrameSizeF size = VnClientSize(m_frameId);
    const FramePointF at = {0, 0};
    FrameSetPlacement(FrameGetChild(m_frameId, VN_SUMMARY_CHILD_TEXT), &at, &size);
}

void VnAccountFeaturesSummary::Rebuild() {
    if (unsigned text = FrameGetChild(m_frameId, VN_SUMMARY_CHILD_TEXT)) {
        const std::wstring coded = VnAccountFeaturesSummaryText(m_priceKind);
        CtlTextMlSetCodedText(text, coded.c_str());
    }
}

bool VnAccountFeaturesSummary::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case VN_SUMMARY_MSG_DEPLETED: {
        bool* out = reinterpret_cast<bool*>(param2);
        if (!out) {
            AssertFail("featuresAreDepleted", __FILE__, __LINE__);
            return true;
        }
        // Stays true only if the count of each type is zero; a single remaining unlock of any type
        // makes the answer false.
        bool none = true;
        for (unsigned type = 0; type < UI_UNLOCK_TYPES; ++type)
            none = none && !UiAccountFeatureCount(type);
        *out = none;
        return true;
    }
    case VN_SUMMARY_MSG_KIND:
        // A kind outside the range is reported and dropped, so the kind set before it stays in
        // force. The message still counts as handled.
        if (param1 >= VN_PRICE_KINDS) {
            AssertFail("No valid case for switch variable '\"\"'", __FILE__, __LINE__);
            return true;
        }
        // Only the highlight depends on the kind, so the same kind again needs no new text.
        if (m_priceKind != (unsigned)param1) {
            m_priceKind = (unsigned)param1;
            Rebuild();
        }
        return true;
    case ACCT_UI_FEATURE:
        Rebuild();
        return true;
    default:
        return false;
    }
}

}  // namespace

std::wstring VnAccountFeaturesSummaryText(unsigned priceKind) {
    // The range check comes before the lookup, so a frame that has not been told a kind yet can
    // still build its text.
    const unsigned highlighted = priceKind < VN_PRICE_KINDS ? VnUnlockTypeOfPriceKind(priceKind) : VN_UNLOCK_TYPE_NONE;
    std::vector<unsigned> types;
    // The test compares before it decrements, so the body sees UI_UNLOCK_TYPES - 1 down to 0 and
    // the unsigned counter ends the loop without an extra pass.
    for (unsigned type = UI_UNLOCK_TYPES; type-- > 0;)
        if (UiAccountFeatureCount(type))
            types.push_back(type);
    std::wstring inner;
    if (types.empty()) {
        inner = TextEncodeId(VNAFS_TEXT_NONE);
    } else if (types.size() == 1) {
        inner = VnSummaryPhrase(types[0], highlighted);
    } else if (types.size() == 2) {
        const std::wstring a = VnSummaryPhrase(types[0], highlighted), b = VnSummaryPhrase(types[1], highlighted);
        inner = TextEncodeIdArgs(VNAFS_TEXT_TWO, (unsigned)TEXT_PARAM_CODED1, a.c_str(), (unsigned)TEXT_PARAM_CODED1 + 1,
                                 b.c_str(), 0u);
    } else {
        inner = VnSummaryPhrase(types.back(), highlighted);
        // Starts at the last but one, since the last phrase is already in inner. With types {4, 2,
        // 0}, inner begins as phrase 0; i = 1 gives JOIN_LAST(phrase 2, phrase 0), and i = 0 gives
        // JOIN(phrase 4, that result).
        for (size_t i = types.size() - 1; i-- > 0;) {
            const std::wstring phrase = VnSummaryPhrase(types[i], highlighted);
            const unsigned join = i == types.size() - 2 ? VNAFS_TEXT_JOIN_LAST : VNAFS_TEXT_JOIN;
            inner = TextEncodeIdArgs(join, (unsigned)TEXT_PARAM_CODED1, phrase.c_str(), (unsigned)TEXT_PARAM_CODED1 + 1,
                                     inner.c_str(), 0u);
        }
    }
    return TextEncodeIdArgs(VNAFS_TEXT_ALL, (unsigned)TEXT_PARAM_CODED1, inner.c_str(), 0u);
}

int VnAccountFeaturesSummaryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnAccountFeaturesSummary>(hdr, param1, param2);
}
