// The chapter page of character creation (see crchapter.h).
//
// One card per chapter in a carousel.  The chapters the account owns (its
// chapter mask: the PvP mask for a PvP character) are bright and
// selectable; the others are dimmed and disabled, and a click on one asks
// for its advertisement.  The page chooses the highest owned chapter (the
// first when none is owned) and follows the player's choice into the
// context; a double choice moves on to the next state.
#include "qv/ui/game/charcreate/crchapter.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/text/text.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/charcreate/cradvertisement.h"
#include "qv/ui/game/charcreate/crcard.h"
#include "qv/ui/game/charcreate/crcontext.h"
#include "qv/ui/uicardselect.h"
#include "qv/ui/uictl.h"

namespace {

enum : unsigned {
    CR_CHAPTER_CHILD_CARDS = 0,
    CR_CHAPTER_CHILD_ADVERTISEMENT = 1,
    CR_CHAPTER_CARDS_STYLES = 128,
    CR_CHAPTER_NOTIFY_NEXT = 6,
};

// Archive file ids indexed by chapter - 1; Build stops with an assertion if the chapter count
// outgrows this table.
const unsigned s_chapterTexture[] = {164429, 164431, 205456};

// Build is the one place that makes the cards; it runs at creation and again whenever the masks
// message arrives. Card index and chapter differ by one throughout: card 0 is chapter 1.
class CCrChapter : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnChildNotify(uintptr_t param) override;
    void OnShowChanged(uintptr_t shown) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    void Build();

    CharCreateContext* m_context = nullptr;
};

void CCrChapter::OnCreate(uintptr_t param) {
    m_context = param ? *reinterpret_cast<CharCreateContext* const*>(param) : nullptr;
    if (!m_context) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    Build();
    // Registered only once a context is known, since the message leads to Build, which uses the
    // context unchecked.
    FrameRegisterMessage(m_frameId, MISSION_UI_MASKS);
}

// Starts from an empty carousel each time, which keeps card indexes equal to chapter - 1. A
// rebuild also replaces the player's earlier choice with the highest owned chapter.
void CCrChapter::Build() {
    const unsigned id = m_frameId;
    if (unsigned old = FrameGetChild(id, CR_CHAPTER_CHILD_CARDS))
        FrameDestroy(old);
    UiCardSelectParams params = {0.5f, 0.5f, 0.0f, 0.5f, 1.0f, 5};
    const unsigned cards =
        FrameCreate(id, CR_CHAPTER_CARDS_STYLES, CR_CHAPTER_CHILD_CARDS, UiCardSelectProc, &params, nullptr);
    // Without a carousel the context keeps the chapter it had.
    if (!cards)
        return;
    FrameSetTextStyle(cards, 9);
    const uint32_t mask = m_context->IsPvp() ? MissionCliGetChapterMask2() : MissionCliGetChapterMask1();
    unsigned chosen = 0;
    for (unsigned chapter = 1; chapter <= CHAR_CREATE_CHAPTERS; ++chapter) {
        if (!(chapter - 1 < sizeof(s_chapterTexture) / sizeof(s_chapterTexture[0]))) {
            AssertFail("chapter - 1 < arrsize(s_chapterTexture)", __FILE__, __LINE__);
            break;
        }
        // The bit number is the chapter number and bit 0 is not read. Mask 6 means chapters 1 and
        // 2 are owned: chosen ends as 1 and the context gets chapter 2. Mask 0 leaves chosen at 0,
        // so chapter 1.
        const bool owned = (mask >> chapter) & 1;
        if (owned)
            chosen = chapter - 1;
        HGrMaterial material = CrCardMaterial(s_chapterTexture[chapter - 1], !owned);
        UiCardSelectCard card = {owned ? 1u : 0u, material, 0.0f, 0.0f, 1.0f, 1.0f};
        // The card is added even when its material is null; skipping it would shift the indexes of
        // the cards after it.
        FrameSendMessage(cards, UI_CARDSELECT_MSG_ADD, (uintptr_t)&card, 0);
        // CrCardMaterial returns a new handle that its caller must close, here once the card has
        // been added.
        if (material)
            HandleClose(material);
        // Names its card by index, so it can only be sent after that card was added.
        UiCardSelectCaption caption = {chapter - 1, 0, 0, TextEncodeId(ConstChapterGetTextId1(chapter))};
        FrameSendMessage(cards, UI_CARDSELECT_MSG_SET_CAPTION, (uintptr_t)&caption, 0);
    }
    FrameSendMessage(cards, UI_CARDSELECT_MSG_SET_SELECTED, chosen, 0);
    m_context->SetChapter(chosen + 1);
}

void CCrChapter::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n || !m_context || n->childId != CR_CHAPTER_CHILD_CARDS)
        return;
    if (n->notifyId == UI_CARDSELECT_NOTIFY_SELECT) {
        const UiCardSelectEvent* e = reinterpret_cast<const UiCardSelectEvent*>(n->param1);
        if (!e)
            return;
        // Tested before the range check, which would also catch ~0u, so that a missing card
        // asserts while other bad indexes are only logged.
        if (e->index == ~0u) {
            AssertFail("chapter", __FILE__, __LINE__);
            return;
        }
        if (e->index >= CHAR_CREATE_CHAPTERS) {
            LogMsg(LOG_SEVERITY_WARNING, "CrChapter: card %u chosen, ignored", e->index);
            return;
        }
        m_context->SetChapter(e->index + 1);
        // The value is nonzero for a double choice. The context is set first, so whoever handles
        // the notification already finds the new chapter there.
        if (e->value)
            FrameNotify(m_frameId, CR_CHAPTER_NOTIFY_NEXT, 0, 0);
    } else if (n->notifyId == UI_CARDSELECT_NOTIFY_DISABLED) {
        const unsigned id = m_frameId;
        // Clicking a second dimmed card replaces the open advertisement, as both use the same
        // child id. The notification's param1 is handed on unchanged as the new one's create
        // parameter.
        if (unsigned old = FrameGetChild(id, CR_CHAPTER_CHILD_ADVERTISEMENT))
            FrameDestroy(old);
        FrameCreate(id, 0, CR_CHAPTER_CHILD_ADVERTISEMENT, CrAdvertisementProc, (void*)n->param1, L"Advertisement");
        FrameApplyForm(id, L"CharCreate-Chapter");
    }
}

void CCrChapter::OnShowChanged(uintptr_t shown) {
    // Only showing restarts the carousel's fade; hiding needs no work.
    if (shown)
        FrameSendMessage(FrameGetChild(m_frameId, CR_CHAPTER_CHILD_CARDS), UI_CARDSELECT_MSG_RESTART_FADE, 0, 0);
}

bool CCrChapter::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t, uintptr_t) {
    if (hdr->msgId != MISSION_UI_MASKS || !m_context)
        return false;
    Build();
    return true;
}

}  // namespace

int CrChapterProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CCrChapter>(hdr, param1, param2);
}
