// The profession page of character creation (see crprofession.h).
//
// One card per profession the chosen chapter offers (professions of every
// chapter and those of the chapter itself), the profession's name and its
// description.  A choice goes to the context as a profession request; the
// texts follow the server's answer (the context's profession broadcast).
// The carousel is built again when the chapter or the sex changes.
#include "qv/ui/game/charcreate/crprofession.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/const/constchar.h"
#include "qv/ui/game/charcreate/crcard.h"
#include "qv/ui/game/charcreate/crcontext.h"
#include "qv/ui/uicardselect.h"
#include "qv/ui/uictl.h"

namespace {

// CR_PROFESSION_COUNT is the highest profession number as well as the size of the tables and of
// m_professions. A new profession needs an entry in both tables.
enum : unsigned {
    CR_PROFESSION_CHILD_CARDS = 0,
    CR_PROFESSION_CHILD_DESCRIPTION = 1,
    CR_PROFESSION_CHILD_NAME = 2,
    CR_PROFESSION_CARDS_STYLES = 128,
    CR_PROFESSION_DESCRIPTION_STYLES = 0x24100,
    CR_PROFESSION_NAME_STYLES = 0x24000,
    CR_PROFESSION_NOTIFY_NEXT = 6,
    CR_PROFESSION_COUNT = 10,
};

// Professions count from 1 and the tables from 0: profession 3 uses entry 2, which is texture
// 164447 and description 429.
const unsigned s_crProfessionTexture[CR_PROFESSION_COUNT] = {164455, 164451, 164447, 164449, 164445,
                                                             164443, 164441, 164453, 205464, 205462};
const unsigned s_crProfessionDescription[CR_PROFESSION_COUNT] = {425, 428, 429, 430, 431,
                                                                 432, 426, 427, 31546, 31547};
// Right and bottom edge of the part of the texture a card shows; left and top are 0.
const float CR_PROFESSION_TEX_RIGHT = 0.8984375f;
const float CR_PROFESSION_TEX_BOTTOM = 0.876953125f;
const float CR_PROFESSION_DESCRIPTION_TOP = 68.0f;

// Cards and texts have different sources: the cards come from chapter and sex through Build, the
// texts from the context's current profession through SetTexts. A click changes only the context,
// and the texts follow when its broadcast arrives.
class CCrProfession : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnChildNotify(uintptr_t param) override;
    void OnLanguageChanged(uintptr_t language) override;
    void OnResized(uintptr_t param) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    void Build();
    void SetTexts();

    CharCreateContext* m_context = nullptr;
    // Maps a card's index to its profession. Only the first m_count entries are valid; Build
    // rewrites them.
    unsigned m_professions[CR_PROFESSION_COUNT] = {};
    unsigned m_count = 0;
};

// The text children are created before SetTexts and OnLanguageChanged, which look them up by child
// id. Without a context the page stays empty and registers nothing.
void CCrProfession::OnCreate(uintptr_t param) {
    m_context = param ? *reinterpret_cast<CharCreateContext* const*>(param) : nullptr;
    if (!m_context) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    const unsigned id = m_frameId;
    if (unsigned text = FrameCreate(id, CR_PROFESSION_DESCRIPTION_STYLES, CR_PROFESSION_CHILD_DESCRIPTION, CtlTextProc,
                                    nullptr, nullptr))
        FramePushClass(text, UiCtlTipProc, 0);
    if (unsigned name =
            FrameCreate(id, CR_PROFESSION_NAME_STYLES, CR_PROFESSION_CHILD_NAME, CtlTextProc, nullptr, L"Name")) {
        FramePushClass(name, UiCtlTipProc, 0);
        FrameSetTextStyle(name, 8);
    }
    Build();
    SetTexts();
    FrameApplyForm(id, L"CharCreate-Profession");
    // The registered message only tells of later changes, so the present language is applied here
    // by hand.
    OnLanguageChanged(TextGetLanguage());
    FrameRegisterMessage(id, CR_MSG_CHAPTER);
    FrameRegisterMessage(id, CR_MSG_PROFESSION);
    FrameRegisterMessage(id, CR_MSG_SEX);
    FrameRegisterMessage(id, FRAME_MSG_LANGUAGE);
}

// Replaces the whole carousel. The old one is destroyed first because the new one takes the same
// child id.
void CCrProfession::Build() {
    const unsigned id = m_frameId;
    if (unsigned old = FrameGetChild(id, CR_PROFESSION_CHILD_CARDS))
        FrameDestroy(old);
    UiCardSelectParams params = {0.33296216f, 1.3f, 0.0f, 0.988989f, 1.0f, m_context->GetChapter() == 1 ? 8u : 10u};
    const unsigned cards =
        FrameCreate(id, CR_PROFESSION_CARDS_STYLES, CR_PROFESSION_CHILD_CARDS, UiCardSelectProc, &params, nullptr);
    // Reset before the early return, so that after a failed creation no old card index passes the
    // check in OnChildNotify.
    m_count = 0;
    if (!cards)
        return;
    FrameSetTextStyle(cards, 9);
    for (unsigned profession = 1; profession <= CR_PROFESSION_COUNT; ++profession) {
        if (!m_context->IsProfessionAllowed(profession))
            continue;
        // Taken before the count goes up, so it equals the position of the card being added. If
        // only professions 1, 2 and 5 are allowed, card 2 stands for profession 5.
        const unsigned index = m_count;
        m_professions[m_count++] = profession;
        HGrMaterial material = CrCardMaterial(s_crProfessionTexture[profession - 1], false);
        UiCardSelectCard card = {1, material, 0.0f, 0.0f, CR_PROFESSION_TEX_RIGHT, CR_PROFESSION_TEX_BOTTOM};
        FrameSendMessage(cards, UI_CARDSELECT_MSG_ADD, (uintptr_t)&card, 0);
        // The page closes its own handle for every card once the message is sent; otherwise each
        // rebuild would leave more of them open.
        if (material)
            HandleClose(material);
        // Must follow the ADD message, as the caption names its card by index.
        UiCardSelectCaption caption = {index, 0, 0, TextEncodeId(ConstCharGetProfessionText(profession))};
        FrameSendMessage(cards, UI_CARDSELECT_MSG_SET_CAPTION, (uintptr_t)&caption, 0);
    }
    // Selects the first card; with no cards there is nothing to select.
    if (m_count)
        FrameSendMessage(cards, UI_CARDSELECT_MSG_SET_SELECTED, 0, 0);
}

// Reads the profession from the context and not from the selected card. A number outside 1 to 10,
// such as 0 when none is set, leaves the texts as they are and keeps the table index in range.
void CCrProfession::SetTexts() {
    const unsigned profession = m_context->GetProfession();
    if (profession < 1 || profession > CR_PROFESSION_COUNT)
        return;
    const unsigned nameId = ConstCharGetProfessionName(profession);
    if (unsigned name = FrameGetChild(m_frameId, CR_PROFESSION_CHILD_NAME))
        CtlTextSetCodedText(name, TextEncodeId(nameId));
    // The description takes the encoded name as an argument, and the closing 0u ends the argument
    // list. Being variadic, the call needs the exact types, hence the cast and the suffix.
    if (unsigned text = FrameGetChild(m_frameId, CR_PROFESSION_CHILD_DESCRIPTION))
        CtlTextSetCodedText(text, TextEncodeIdArgs(s_crProfessionDescription[profession - 1],
                                                   (unsigned)TEXT_PARAM_CODED1, TextEncodeId(nameId), 0u));
}

// Shows or hides the separate name; its text is kept up to date by SetTexts even while hidden.
void CCrProfession::OnLanguageChanged(uintptr_t language) {
    // Languages that write the name apart from the description.
    const bool apart = language == 1 || language == 6 || language == 7 || language == 8;
    FrameShow(FrameGetChild(m_frameId, CR_PROFESSION_CHILD_NAME), apart ? 1 : 0);
}

// Centres the description and keeps its upper edge 68 units below the top, with y running upwards.
// For a client of 400 by 300 and a text of 200 by 60 this gives x 100 and y 300 - 68 - 60 = 172.
void CCrProfession::OnResized(uintptr_t param) {
    const FrameClientChangedRecord* client = reinterpret_cast<const FrameClientChangedRecord*>(param);
    const unsigned text = FrameGetChild(m_frameId, CR_PROFESSION_CHILD_DESCRIPTION);
    if (!client || !text)
        return;
    const FrameSizeF limits = {client->clientWidth, client->clientHeight};
    const FrameSizeF size = FrameCalcDims(text, &limits);
    FramePointF at = {(client->clientWidth - size.w) / 2, client->clientHeight - CR_PROFESSION_DESCRIPTION_TOP - size.h};
    FrameSetPlacement(text, &at, &size);
}

void CCrProfession::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n || !m_context || n->childId != CR_PROFESSION_CHILD_CARDS || n->notifyId != UI_CARDSELECT_NOTIFY_SELECT)
        return;
    const UiCardSelectEvent* e = reinterpret_cast<const UiCardSelectEvent*>(n->param1);
    if (!e)
        return;
    // The event's index is checked against the present cards before it is used on m_professions.
    if (!(e->index < m_count)) {
        AssertFail("index < m_professions.Count()", __FILE__, __LINE__);
        return;
    }
    m_context->SetProfession(m_professions[e->index]);
    // A nonzero value in the event also asks the parent to go on to the next page; it is sent
    // after the profession request.
    if (e->value)
        FrameNotify(m_frameId, CR_PROFESSION_NOTIFY_NEXT, 0, 0);
}

// A chapter change rebuilds only the cards, a profession change only the texts, and a change of
// sex does both.
bool CCrProfession::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t, uintptr_t) {
    if (!m_context)
        return false;
    switch (hdr->msgId) {
    case CR_MSG_SEX:
        Build();
        SetTexts();
        return true;
    case CR_MSG_CHAPTER:
        Build();
        return true;
    case CR_MSG_PROFESSION:
        SetTexts();
        return true;
    default:
        return false;
    }
}

}  // namespace

int CrProfessionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CCrProfession>(hdr, param1, param2);
}

