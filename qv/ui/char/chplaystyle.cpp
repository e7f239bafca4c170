// The play-style page: two cards in a card-select carousel, Back and Next.
//
// Card availability comes from the account's chapter masks: the first for
// characters of the world and missions, the second for player-versus-player
// characters.  A card that is not available is added disabled with its
// picture greyed; hovering it fades in the restriction text, made the first
// time it is needed.
#include "qv/ui/char/chplaystyle.h"

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"
#include "engine/text/text.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uicardselect.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

// Builds the page in OnCreate and passes the player's choice to the owner by notification.
// OnCreate stores the availability of both cards in m_available, and uses it for the pictures, the
// enabled state and the first selection. Later input arrives through OnChildNotify: hovering an
// unavailable card goes to ShowRestriction, while a selection event or Next goes to Report, which
// asks the carousel for its current card. A card's index in the carousel, in PLAYSTYLE_CARD_INFO
// and in m_available must be the same.
enum : unsigned {
    PLAYSTYLE_TITLE_STYLES = 0x24000,
    PLAYSTYLE_CAROUSEL_STYLES = 0x80,
    PLAYSTYLE_BACK_STYLES = 0x22000,
    PLAYSTYLE_NEXT_STYLES = 0x24000,
    PLAYSTYLE_RESTRICT_STYLES = 0x24000,
    PLAYSTYLE_CAROUSEL_TEXT_STYLE = 9,
    PLAYSTYLE_TEXTURE_FLAGS = 64,
    PLAYSTYLE_MATERIAL_FLAGS = 384,
    PLAYSTYLE_MATERIAL_SORT = 15,      // as the creation pages' cards
    PLAYSTYLE_FADE_CREATED = 4,
    PLAYSTYLE_CARDS = 2,
};
const float PLAYSTYLE_FADE_SECONDS = 0.5f;
const uint32_t PLAYSTYLE_NONE = 0xFFFFFFFFu;

// What differs between the cards. restrictChild is the id under which ShowRestriction finds the
// text again after making it, so it must be unique on the page; restrictName is the frame name
// given at creation.
struct PlaystyleCardInfo {
    unsigned art, caption, restrictChild, restrictText;
    const wchar_t* restrictName;
};
// The rows must stand in the order of CH_PLAYSTYLE_CARD_PVM and CH_PLAYSTYLE_CARD_PVP, because
// OnCreate uses one index for the row and for m_available.
const PlaystyleCardInfo PLAYSTYLE_CARD_INFO[PLAYSTYLE_CARDS] = {
    {CH_PLAYSTYLE_PVM_ART, CH_PLAYSTYLE_STR_PVM, CH_PLAYSTYLE_CHILD_PVM_RESTRICT, CH_PLAYSTYLE_STR_PVM_RESTRICT,
     L"TxtPvmRestrict"},
    {CH_PLAYSTYLE_PVP_ART, CH_PLAYSTYLE_STR_PVP, CH_PLAYSTYLE_CHILD_PVP_RESTRICT, CH_PLAYSTYLE_STR_PVP_RESTRICT,
     L"TxtPvpRestrict"},
};

// The card's picture: the art as one texture layer, greyed when the card
// is not available.  Null when the art cannot be made.
HGrMaterial PlaystyleCardMaterial(unsigned fileId, bool available) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    HGrTexture texture = GrTextureCreateFromFile(path, PLAYSTYLE_TEXTURE_FLAGS);
    if (!texture)
        return nullptr;
    if (!available)
        GrTextureAdjustColors(texture, 0.0f, 1.0f, 0.0f, 0.3f, 0.8f);
    const unsigned op = 0;
    const uint32_t layerFlags = 0;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &layerFlags, nullptr, nullptr, PLAYSTYLE_MATERIAL_FLAGS,
                                            PLAYSTYLE_MATERIAL_SORT);
    // The local texture handle is given up once the material has been made from it, also when that
    // failed. The caller owns the returned material and closes it.
    HandleClose(texture);
    return material;
}

void PlaystylePlayClick() {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(CH_PLAYSTYLE_SOUND_CLICK, path);
    UiPlaySound(path, false);
}

class CChPlayStyle : public CUiCtl {
public:
    void OnBuildContent(uintptr_t param) override;
    void OnCreate(uintptr_t param) override;
    void OnChildNotify(uintptr_t param) override;
    void OnShowChanged(uintptr_t shown) override;

private:
    void Report();
    void ShowRestriction(unsigned card, bool underMouse);

    // Read from the chapter masks once, in OnCreate; a later change of the masks does not reach a
    // page that already exists.
    bool m_available[PLAYSTYLE_CARDS] = {};
};

void CChPlayStyle::OnBuildContent(uintptr_t param) {
    const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param);
    if (record && (record->layerMask & 1))
        UiArtDraw(m_frameId, record->width, 0);
}

void CChPlayStyle::OnCreate(uintptr_t) {
    const unsigned id = m_frameId;
    m_available[CH_PLAYSTYLE_CARD_PVM] = MissionCliGetChapterMask1() != 0;
    m_available[CH_PLAYSTYLE_CARD_PVP] = MissionCliGetChapterMask2() != 0;
    if (unsigned back = FrameCreate(id, PLAYSTYLE_BACK_STYLES, CH_PLAYSTYLE_CHILD_BACK, UiCtlBtnProc, nullptr, L"Back"))
        CtlBtnSetCodedText(back, TextEncodeId(CH_PLAYSTYLE_STR_BACK));
    if (unsigned next = FrameCreate(id, PLAYSTYLE_NEXT_STYLES, CH_PLAYSTYLE_CHILD_NEXT, UiCtlBtnProc, nullptr, L"Next"))
        CtlBtnSetCodedText(next, TextEncodeId(CH_PLAYSTYLE_STR_NEXT));
    if (unsigned title =
            FrameCreate(id, PLAYSTYLE_TITLE_STYLES, CH_PLAYSTYLE_CHILD_TITLE, UiCtlTitleProc, nullptr, L"Title")) {
        CtlTextSetCodedText(title, TextEncodeId(CH_PLAYSTYLE_STR_TITLE));
        FrameSetLayer(title, 1);
    }
    UiCardSelectParams params = {0.6f, 0.6f, -0.2f, 0.0f, 1.0f, 4};
    const unsigned carousel =
        FrameCreate(id, PLAYSTYLE_CAROUSEL_STYLES, CH_PLAYSTYLE_CHILD_CAROUSEL, UiCardSelectProc, &params, nullptr);
    if (carousel) {
        FrameSetLayer(carousel, -1);
        FrameSetTextStyle(carousel, PLAYSTYLE_CAROUSEL_TEXT_STYLE);
        for (unsigned k = 0; k < PLAYSTYLE_CARDS; ++k) {
            HGrMaterial material = PlaystyleCardMaterial(PLAYSTYLE_CARD_INFO[k].art, m_available[k]);
            // A card is added even when its material is null. Leaving it out would shift the index
            // of the next card, and the caption below is set by that index.
            UiCardSelectCard add = {m_available[k] ? 1u : 0u, material, 0.0f, 0.0f, 1.0f, 1.0f};
            FrameSendMessage(carousel, UI_CARDSELECT_MSG_ADD, (uintptr_t)&add, 0);
            HandleCloseSafe(material);
            UiCardSelectCaption caption = {k, 0, carousel, TextEncodeId(PLAYSTYLE_CARD_INFO[k].caption)};
            FrameSendMessage(carousel, UI_CARDSELECT_MSG_SET_CAPTION, (uintptr_t)&caption, 0);
        }
        // The first available card is preselected, with the PvM card preferred. When neither is
        // available no selection is sent and the carousel keeps its own initial state.
        if (m_available[CH_PLAYSTYLE_CARD_PVM])
            FrameSendMessage(carousel, UI_CARDSELECT_MSG_SET_SELECTED, CH_PLAYSTYLE_CARD_PVM, 0);
        else if (m_available[CH_PLAYSTYLE_CARD_PVP])
            FrameSendMessage(carousel, UI_CARDSELECT_MSG_SET_SELECTED, CH_PLAYSTYLE_CARD_PVP, 0);
    }
    FrameApplyForm(id, L"CharCreate-PvpPvm");
}

void CChPlayStyle::ShowRestriction(unsigned card, bool underMouse) {
    const unsigned id = m_frameId;
    const PlaystyleCardInfo& info = PLAYSTYLE_CARD_INFO[card];
    unsigned text = FrameGetChild(id, info.restrictChild);
    // When the mouse leaves, a text that was never made needs no fade. One that exists is faded
    // out but kept as a child, so the next hover reuses it.
    if (!underMouse) {
        if (text)
            FrameFadeOpacity(text, 1.0f, 0.0f, PLAYSTYLE_FADE_SECONDS, 0);
        return;
    }
    unsigned flags = 0;
    if (!text) {
        text = FrameCreate(id, PLAYSTYLE_RESTRICT_STYLES, info.restrictChild, CtlTextProc, nullptr, info.restrictName);
        // After a failed creation nothing is remembered, so the next hover tries again.
        if (!text)
            return;
        FramePushClass(text, UiCtlTipProc, 0);
        CtlTextSetCodedText(text, TextEncodeId(info.restrictText));
        // The form was applied in OnCreate before this text existed, so it is applied again to
        // take in the new child. The extra fade flag goes with this first showing; later ones pass
        // 0.
        FrameApplyForm(id, L"CharCreate-PvpPvm");
        flags = PLAYSTYLE_FADE_CREATED;
    }
    FrameFadeOpacity(text, 0.0f, 1.0f, PLAYSTYLE_FADE_SECONDS, flags);
}

void CChPlayStyle::Report() {
    // The value is preset because the carousel may be missing or may leave it untouched. The owner
    // then receives 0xFFFFFFFF and must be ready for an index that names no card.
    uint32_t selected = PLAYSTYLE_NONE;
    if (unsigned carousel = FrameGetChild(m_frameId, CH_PLAYSTYLE_CHILD_CAROUSEL))
        FrameSendMessage(carousel, UI_CARDSELECT_MSG_GET_SELECTED, 0, (uintptr_t)&selected);
    FrameNotify(m_frameId, CH_PLAYSTYLE_NOTIFY_CHOSEN, selected, 0);
}

void CChPlayStyle::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n)
        return;
    switch (n->childId) {
    case CH_PLAYSTYLE_CHILD_CAROUSEL: {
        const UiCardSelectEvent* event = reinterpret_cast<const UiCardSelectEvent*>(n->param1);
        if (!event)
            return;
        if (n->notifyId == UI_CARDSELECT_NOTIFY_HIGHLIGHT) {
            // The range test must come first, as the index is used in m_available and then in
            // PLAYSTYLE_CARD_INFO. Available cards have no restriction text to show.
            if (event->index < PLAYSTYLE_CARDS && !m_available[event->index])
                ShowRestriction(event->index, event->value != 0);
        } else if (n->notifyId == UI_CARDSELECT_NOTIFY_SELECT && event->value) {
            // A selection event with a nonzero value counts as the final choice, just like Next
            // but without the click sound.
            Report();
        }
        return;
    }
    case CH_PLAYSTYLE_CHILD_BACK:
        if (n->notifyId != CTL_BTN_NOTIFY_CLICKED)
            return;
        // The page is disabled before the owner is told, so it takes no further input while the
        // owner leaves it. Next does not do this: the page stays enabled and can report again.
        FrameEnable(m_frameId, 0);
        FrameNotify(m_frameId, CH_PLAYSTYLE_NOTIFY_BACK, 0, 0);
        PlaystylePlayClick();
        return;
    case CH_PLAYSTYLE_CHILD_NEXT:
        if (n->notifyId != CTL_BTN_NOTIFY_CLICKED)
            return;
        Report();
        PlaystylePlayClick();
        return;
    default:
        return;
    }
}

void CChPlayStyle::OnShowChanged(uintptr_t shown) {
    // Hiding needs no work; each showing restarts the carousel's fade.
    if (!shown)
        return;
    if (unsigned carousel = FrameGetChild(m_frameId, CH_PLAYSTYLE_CHILD_CAROUSEL))
        FrameSendMessage(carousel, UI_CARDSELECT_MSG_RESTART_FADE, 0, 0);
}

}  // namespace

// The class is local to this file, so this procedure is the way for other code to create the page.
int ChPlayStyleProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CChPlayStyle>(hdr, param1, param2);
}
