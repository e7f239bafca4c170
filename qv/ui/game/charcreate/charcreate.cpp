// The character-creation frame (see charcreate.h).
//
// The frame owns the creation context and shows the page of each creation
// state over the pre-game scene.  Its children are the rows of one table:
// each is created the first time a state that shows it is entered, and
// afterwards only shown or hidden, so a page keeps what the player entered
// when he steps back and forth.  Create sends game message 146 with the
// name and the appearance; the mission client's 0x10000094 (made) or
// 0x10000095 (refused) answers.  Once made, the frame starts the play
// request at once and tells its parent how it ended (notification 8, 6) or
// that the player left (7).
#include "qv/ui/game/charcreate/charcreate.h"

#include <string.h>
#include <wchar.h>

#include <algorithm>
#include <new>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/rtl/array.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemodel.h"
#include "engine/gr/grtex.h"
#include "base/rtl/handle.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "net/gamelib/gcapi.h"
#include "qv/char/cli/charcliprof.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/composite/composite.h"
#include "qv/item/cli/itemcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/char/chpregame.h"
#include "qv/ui/char/uicharselect.h"
#include "qv/ui/dialog/dlgnetcancel.h"
#include "qv/ui/game/charcreate/crappearance.h"
#include "qv/ui/game/charcreate/crappearancedoll.h"
#include "qv/ui/game/charcreate/crbodyscale.h"
#include "qv/ui/game/charcreate/crchapter.h"
#include "qv/ui/game/charcreate/crcontext.h"
#include "qv/ui/game/charcreate/critemcolor.h"
#include "qv/ui/game/charcreate/crname.h"
#include "qv/ui/game/charcreate/crprofession.h"
#include "qv/ui/game/charcreate/crsex.h"
#include "qv/ui/game/charcreate/crstate.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uierror.h"
#include "qv/ui/uipage.h"

namespace {

// Strings, sounds, styles and message numbers of the frame. The notification numbers run in two
// directions: 6 and 7 arriving from a child mean activated and selected, while 6, 7 and 8 sent to
// the parent mean play ended, cancelled and playing. A number therefore has no meaning without
// knowing which side sent it.
enum : unsigned {
    CR_CREATE_FLAG_CANCELLED = 0x1,
    CR_CREATE_FLAG_PLAYING = 0x2,
    CR_CREATE_SOUND_CLICK = 175328,
    CR_CREATE_STR_CREATE = 447,
    CR_CREATE_STR_TITLE = 348,
    CR_CREATE_STR_HELP = 438,
    CR_CREATE_ART_HELP = 175120,
    // Counts the terminator, so a name has at most 19 characters. It must match the length of
    // CrCreatedRecord::name, because ReadName and OnCreated copy sizeof(m_record.name) bytes out
    // of local buffers of this size.
    CR_CREATE_NAME_CHARS = 20,
    CR_CREATE_NOTIFY_ACTIVATED = 6,
    CR_CREATE_NOTIFY_SELECTED = 7,
    CR_CREATE_NOTIFY_CANCELLED = 7,
    CR_CREATE_NOTIFY_PLAYING = 8,
    CR_CREATE_NOTIFY_PLAY_ENDED = 6,
    CR_CREATE_MSG_READ_NAME = 70,
    CR_CREATE_CHILD_HELP_TEXT = 0,
    CR_CREATE_CHILD_HELP_IMAGE = 1,
    CR_CREATE_CREATE_STYLES = CTL_BTN_STYLE_DEFAULT | CTL_BTN_STYLE_NO_BOX,
    CR_CREATE_TITLE_STYLES = 0x24000,
    CR_CREATE_PLAY_RESULT_ENDED = 1,
    CR_CREATE_ORDER_MAX = 64,
};

int CrCameraHelpProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// One row of the children table: what it is and in which states it shows.
struct CrCreateRow {
    const wchar_t* name;
    // A row with a null proc is skipped by CreateRow, which then returns 0.
    FRAMEPROC proc;
    unsigned states;            // bit per state
    // The pages sit on layer 0, the title on 1 and the buttons on 2.
    int layer;
    // Takes the focus each time its state is entered, and gets CtlDefDlgProc pushed when it is
    // created. Only Sex (state 2) and Name (state 5) set it, so no state has two rows competing
    // for the focus.
    bool focus;
    bool page;                  // gets the context as its create parameter
    unsigned styles;
};

// The pages of the appearance, body-scale, doll and colour rows are built
// in their own modules of this folder; until then their rows stay empty.
const CrCreateRow s_crCreateRows[CR_CHILDREN] = {
    {L"Appearance", CrAppearanceProc, 1u << 3, 0, false, true, 0},
    {L"BodyScale", CrBodyScaleProc, 1u << 4, 0, false, true, 0},
    {L"CameraHelp", CrCameraHelpProc, 1u << 5, 0, false, true, 0},
    {L"Chapter", CrChapterProc, 1u << 0, 0, false, true, 0},
    {L"Doll", CrAppearanceDollProc, (1u << 3) | (1u << 4) | (1u << 5), 0, false, true, 0},
    {L"ItemColor", CrItemColorProc, 1u << 4, 0, false, true, 0},
    {L"Name", CrNameProc, 1u << 5, 0, true, true, 0},
    {L"Profession", CrProfessionProc, 1u << 1, 0, false, true, 0},
    {L"Sex", CrSexProc, 1u << 2, 0, true, true, 0},
    {L"State", CrStateProc, 0x3F, 0, false, true, 0},
    {L"StateCancel", UiPageBtnPrevProc, 1u << 0, 2, false, false, 0},
    {L"StateCreate", UiCtlBtnProc, 1u << 5, 2, false, false, CR_CREATE_CREATE_STYLES},
    {L"StateNext", UiPageBtnNextProc, 0x1F, 2, false, false, 0},
    {L"StatePrev", UiPageBtnPrevProc, 0x3E, 2, false, false, 0},
    {L"StateTitle", UiCtlTitleProc, 0x3F, 1, false, false, CR_CREATE_TITLE_STYLES},
};

// What ShowState applies for a state besides the children: the form that lays the frame out and
// the text id of its title.
struct CrCreateStateInfo {
    const wchar_t* form;
    unsigned title;
};

// Indexed directly by the state number, so the order here must follow the bit numbers used in the
// states masks of s_crCreateRows.
const CrCreateStateInfo s_crCreateStates[CREATE_STATES] = {
    {L"CharCreate-StateChapterSelection", 362}, {L"CharCreate-StateProfession", 364},
    {L"CharCreate-StateSex", 366},              {L"CharCreate-StateAppearance", 360},
    {L"CharCreate-StateBody", 361},             {L"CharCreate-StateName", 365},
};

void CrCreatePlayClick() {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(CR_CREATE_SOUND_CLICK, path);
    UiPlaySound(path, false);
}

// Works as a state machine whose state lives in the context. Button and page notifications change
// the context through StepState, and the children follow when CR_MSG_STATE reaches OnClassMessage.
// The creation request leaves through SendCreate and comes back as OnCreated or OnRefused; after
// OnCreated the play answer arrives in OnPostedEvent.
class CCrCreate : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnDestroy() override;
    void OnChildNotify(uintptr_t param) override;
    void OnPostedEvent(uintptr_t param) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    unsigned Child(unsigned id) const { return FrameGetChild(m_frameId, id); }
    void ShowState(unsigned state);
    unsigned CreateRow(unsigned row);
    void EnableControls(bool on);
    void ReadName();
    void SendCreate();
    void OnCreated(const MissionCharCreatedRecord* made);
    void OnRefused(unsigned code);
    void StepState(int step);

    // Owned by the frame and lent to the page children as their create parameter. It is null
    // before OnCreate, after OnDestroy and when the allocation failed, which is why the message
    // handlers test it first.
    CharCreateContext* m_context = nullptr;
    // CANCELLED stays set once the player has cancelled. PLAYING is set by OnCreated and cleared
    // by the first matching answer in OnPostedEvent.
    uint32_t m_flags = 0;
    // Serves two phases: until the character is made only the name is filled, from the name page,
    // and a retry sends it again. OnCreated then overwrites the whole record with the server's
    // data, and the parent receives a pointer to it.
    CrCreatedRecord m_record = {};
};

// Messages the frame listens to for its whole life; each has a case in OnClassMessage.
// FRAME_MSG_CLIENT_EVENT is left out on purpose of this table's scope: it is registered only while
// a play request is in flight.
const unsigned s_crCreateMessages[] = {
    CR_MSG_STATE,       CR_MSG_READY,         FRAME_MSG_TIME_STEP,   0x10000030,
    CHAR_UI_PROFESSION, MISSION_UI_VALUE_401, MISSION_UI_CHAR_CREATED, ITEM_UI_ITEM_NEW,
    ITEM_UI_ITEM_GONE,  ITEM_UI_ITEM_SAME,    ITEM_UI_351,           CR_MSG_QUERY_CANCELLED,
    CR_MSG_QUERY_PLAY_PENDING,
};

void CCrCreate::OnCreate(uintptr_t param) {
    // Message 9 carries a pointer to the create-parameter slot.
    const CrCreateParam* create = param ? *reinterpret_cast<const CrCreateParam* const*>(param) : nullptr;
    const unsigned id = m_frameId;
    void* block = MemAlloc(sizeof(CharCreateContext), 0, __FILE__, __LINE__);
    if (!block)
        return;
    // The context must exist before any row is created, because CreateRow hands it to the pages
    // and reads IsReady from it. The player-versus-player mode is set before that too, so the
    // first page already sees it.
    m_context = new (block) CharCreateContext(create ? create->pregameFrame : 0);
    m_context->SetPvpMode(create && create->pvp);
    // The doll is the one row created ahead of its states (3, 4 and 5). If the starting state is
    // another one, the ShowState call below hides it again at once.
    CreateRow(CR_CHILD_DOLL);
    ShowState(m_context->GetState());
    for (unsigned msg : s_crCreateMessages)
        FrameRegisterMessage(id, msg);
}

void CCrCreate::OnDestroy() {
    CompositeReleaseAll();
    if (!m_context) {
        AssertFail("m_context", __FILE__, __LINE__);
        return;
    }
    // The context was built with placement new in a MemAlloc block, so its destructor has to be
    // called by hand before the block is freed; a plain delete would not match the allocation.
    m_context->~CharCreateContext();
    MemFree(m_context);
    m_context = nullptr;
}

// Brings the children in line with a state: rows outside it are hidden, rows inside it are shown
// or created on first use. For state 0 bit 0 selects Chapter, State, StateCancel, StateNext and
// StateTitle; StatePrev has mask 0x3E, without bit 0, so Cancel takes its place there. In state 5
// StateNext (0x1F) drops out and StateCreate appears instead.
void CCrCreate::ShowState(unsigned state) {
    if (!(state < CREATE_STATES))
        return;
    const unsigned id = m_frameId;
    for (unsigned row = 0; row < CR_CHILDREN; ++row) {
        const CrCreateRow& r = s_crCreateRows[row];
        unsigned child = Child(row);
        if (!((r.states >> state) & 1)) {
            // A row that was not needed so far has no child yet, and it is not created just to be
            // hidden.
            if (child)
                FrameShow(child, 0);
            continue;
        }
        if (child)
            FrameShow(child, 1);
        else
            child = CreateRow(row);
        if (child && r.focus)
            FrameSetFocus(child);
    }
    // Comes after the loop because the title child may have been created in it. CreateRow gives it
    // a general text, which this replaces with the one of the state.
    if (unsigned title = Child(CR_CHILD_TITLE))
        CtlTextSetCodedText(title, TextEncodeId(s_crCreateStates[state].title));
    // Applied last, when the children of this state exist, including those created in this pass.
    FrameApplyForm(id, s_crCreateStates[state].form);
}

// Creates the child of one table row with the row number as its child id, which is what lets
// Child(row) find it later. Returns 0 when the row has no proc or the frame could not be created.
unsigned CCrCreate::CreateRow(unsigned row) {
    const CrCreateRow& r = s_crCreateRows[row];
    if (!r.proc)
        return 0;
    unsigned styles = r.styles;
    // The Create button is first made on entering the name state, possibly before the context is
    // ready, so it starts disabled then; CR_MSG_READY updates it later.
    if (row == CR_CHILD_CREATE && !m_context->IsReady())
        styles |= FRAME_STYLE_DISABLED;
    const unsigned child = FrameCreate(m_frameId, styles, row, r.proc, r.page ? m_context : nullptr, r.name);
    if (!child)
        return 0;
    if (r.focus)
        FramePushClass(child, CtlDefDlgProc, 0);
    FrameSetLayer(child, r.layer);
    if (row == CR_CHILD_CREATE)
        CtlBtnSetCodedText(child, TextEncodeId(CR_CREATE_STR_CREATE));
    else if (row == CR_CHILD_TITLE)
        CtlTextSetCodedText(child, TextEncodeId(CR_CREATE_STR_TITLE));
    return child;
}

// Covers only the table rows, 0 to 14. The wait and error dialogs have ids from 16 up and stay
// usable while the rest is disabled. Switching on still leaves Create disabled as long as the
// context is not ready.
void CCrCreate::EnableControls(bool on) {
    for (unsigned row = 0; row < CR_CHILDREN; ++row)
        if (unsigned child = Child(row))
            FrameEnable(child, row == CR_CHILD_CREATE ? (on && m_context->IsReady()) : on);
}

// Moves one state forward for a positive step, otherwise one back. At the ends nothing happens,
// not even the click: from state 5 a forward step gives 5 + 1 >= 6 and returns, and from state 0 a
// backward step returns, which keeps state - 1 from wrapping around. The children are not touched
// here; ShowState does that on CR_MSG_STATE.
void CCrCreate::StepState(int step) {
    const unsigned state = m_context->GetState();
    if (step > 0 && state + 1 >= CREATE_STATES)
        return;
    if (step < 0 && state == 0)
        return;
    CrCreatePlayClick();
    m_context->SetState(step > 0 ? state + 1 : state - 1);
}

// Copies the name page's text into m_record.name. The buffer starts zeroed, so without a name page
// the result is an empty name, and the last character is forced to zero whatever the page wrote.
void CCrCreate::ReadName() {
    wchar_t name[CR_CREATE_NAME_CHARS] = {};
    if (unsigned page = Child(CR_CHILD_NAME))
        FrameSendMessage(page, CR_CREATE_MSG_READ_NAME, CR_CREATE_NAME_CHARS, (uintptr_t)name);
    name[CR_CREATE_NAME_CHARS - 1] = 0;
    memcpy(m_record.name, name, sizeof(m_record.name));
}

// Stores the new display order and then sends the request, using m_record.name as it stands.
// Callers must have filled it: the Create button calls ReadName first, and a retry from the error
// dialog relies on the ReadName in OnRefused.
void CCrCreate::SendCreate() {
    CrCreatePlayClick();
    const uint32_t appearance[2] = {m_context->GetAppearance(), 0};
    // Blocks a second Create while the server has not answered; OnRefused switches the controls
    // back on.
    EnableControls(false);

    // The new character joins the stored display order before the first
    // character whose name sorts after it.
    std::vector<GcCharSummary> characters;
    GcCharSummary summary;
    for (unsigned i = 0; GcGetCharSummaryAt(i, &summary); ++i) {
        // Skipped entries also do not count towards the insertion position worked out from the
        // names.
        if (summary.status != 0)
            continue;
        summary.name[GC_CHAR_NAME_CHARS - 1] = 0;
        characters.push_back(summary);
    }
    // Holds pointers into the elements of characters, so it may be filled only after the last
    // push_back there; a later reallocation would leave the pointers dangling.
    std::vector<const wchar_t*> names;
    for (const GcCharSummary& c : characters)
        names.push_back(c.name);
    // CrCharOrderInsert stops at the first name greater than the new one, so it needs the names
    // ascending by the same StrCmp.
    std::stable_sort(names.begin(), names.end(),
                     [](const wchar_t* a, const wchar_t* b) { return StrCmp(a, b) < 0; });
    // The scene writes the new character's slot through this pointer; without an answer it stays
    // 0.
    uint32_t slot = 0;
    FrameSendMessage(m_context->GetSceneFrame(), PREGAME_MSG_CREATION_SLOT, 0, (uintptr_t)&slot);
    TArray<uint8_t> stored;
    UiCharSelectSlotOrderRead(PrefGetString(PREF_STRING_SLOT_ORDER), &stored);
    uint8_t order[CR_CREATE_ORDER_MAX];
    unsigned count = CrCharOrderInsert(stored.Ptr(), stored.Count(), names.data(), (unsigned)names.size(), m_record.name,
                                       slot, order, CR_CREATE_ORDER_MAX);
    wchar_t text[PREF_STRING_CHARS];
    UiCharSelectSlotOrderWrite(order, count, text, PREF_STRING_CHARS);
    // Saved before the server has answered, so a refused attempt leaves its slot byte in the
    // stored order. CrCharOrderInsert removes that byte on the next attempt.
    PrefSetString(PREF_STRING_SLOT_ORDER, text);

    MissionCliSendMsg146(m_record.name, appearance);
}

// Takes over the server's answer and starts the play request. Only the first answer with a record
// counts, since SetCreated makes a later one return early. The controls stay disabled from here on
// and the wait dialog is shown until OnPostedEvent destroys it.
void CCrCreate::OnCreated(const MissionCharCreatedRecord* made) {
    const unsigned id = m_frameId;
    if (!made) {
        LogMsg(LOG_SEVERITY_WARNING, "CrCreate: creation answer without a record");
        return;
    }
    if (m_context->IsCreated()) {
        LogMsg(LOG_SEVERITY_WARNING, "CrCreate: second creation answer ignored");
        return;
    }
    // Zeroed and filled with at most 19 characters, so it is terminated even when wcsncpy cuts a
    // longer name. A null name gives an empty one.
    wchar_t name[CR_CREATE_NAME_CHARS] = {};
    if (made->name)
        wcsncpy(name, made->name, CR_CREATE_NAME_CHARS - 1);
    PrefSetString(PREF_STRING_SECURITY_CHARACTER_NAME, name);
    EnableControls(false);
    m_context->SetCreated();
    FrameCreate(id, 0, CR_CHILD_WAIT, UiNetCancelProc, nullptr, nullptr);
    const uint32_t status[2] = {0, 0};
    FrameBroadcastMessage(UI_MSG_CHAR_SELECT_PLAYING, 0, (uintptr_t)status);
    memcpy(m_record.words, made->words, sizeof(m_record.words));
    memcpy(m_record.name, name, sizeof(m_record.name));
    m_record.value = made->value;
    // The server's count may reach 1024; the record holds 64 bytes.
    unsigned bytes = made->bytes;
    if (bytes > NET_CHARACTER_SUMMARY_MAX) {
        LogMsg(LOG_SEVERITY_WARNING, "CrCreate: character summary of %u bytes cut to %u", bytes,
               (unsigned)NET_CHARACTER_SUMMARY_MAX);
        bytes = NET_CHARACTER_SUMMARY_MAX;
    }
    // Without data the count is 0 whatever the server stated, so the record never announces bytes
    // it does not hold. A count of 1024 with data ends up as 64.
    m_record.summaryBytes = made->data ? bytes : 0;
    memset(m_record.summary, 0, sizeof(m_record.summary));
    if (made->data)
        memcpy(m_record.summary, made->data, m_record.summaryBytes);
    // The listener and the PLAYING flag are both in place before the request goes out, because
    // OnPostedEvent drops any answer that arrives without the flag.
    FrameRegisterMessage(id, FRAME_MSG_CLIENT_EVENT);
    m_flags |= CR_CREATE_FLAG_PLAYING;
    GcCharacterRequest11(m_record.name);
}

// Reads the name again so that the error dialog shows, and a retry sends, what the name page holds
// now. An error dialog left from an earlier refusal is destroyed first, as the new one uses the
// same child id.
void CCrCreate::OnRefused(unsigned code) {
    EnableControls(true);
    ReadName();
    if (unsigned old = Child(CR_CHILD_CREATE_ERROR))
        FrameDestroy(old);
    UiErrorCreateCodeFrame(m_frameId, CR_CHILD_CREATE_ERROR, code, m_record.name);
}

// Handles the one answer to the play request. Other event codes, and answers when no request is
// pending, are ignored; unregistering and clearing the flag make sure a further answer is not
// handled twice.
void CCrCreate::OnPostedEvent(uintptr_t param) {
    const FramePostedRecord* posted = reinterpret_cast<const FramePostedRecord*>(param);
    if (!posted || posted->code != GC_CODE_CHAR_SELECT || !(m_flags & CR_CREATE_FLAG_PLAYING))
        return;
    const unsigned id = m_frameId;
    FrameUnregisterMessage(id, FRAME_MSG_CLIENT_EVENT);
    m_flags &= ~CR_CREATE_FLAG_PLAYING;
    if (unsigned wait = Child(CR_CHILD_WAIT))
        FrameDestroy(wait);
    // Starts as neither 0 nor 1, so an answer too short to hold a result ends in the error branch
    // below instead of passing for a success.
    uint32_t result = ~0u;
    if (posted->data && posted->bytes >= sizeof(result))
        memcpy(&result, posted->data, sizeof(result));
    else
        LogMsg(LOG_SEVERITY_WARNING, "CrCreate: play answer of %u bytes", posted->bytes);
    if (result == 0)
        FrameNotify(id, CR_CREATE_NOTIFY_PLAYING, (uintptr_t)&m_record, 0);
    else if (result == CR_CREATE_PLAY_RESULT_ENDED)
        FrameNotify(id, CR_CREATE_NOTIFY_PLAY_ENDED, 0, 0);
    else if (posted->data && posted->bytes >= sizeof(GcCharSelectResult))
        UiErrorShow(id, CR_CHILD_PLAY_ERROR, GC_CODE_CHAR_SELECT, posted->data);
    else
        UiErrorCreateFrame(id, CR_CHILD_PLAY_ERROR, result);
}

// Turns the children's notifications into steps, requests and notifications to the parent.
// Chapter, profession and sex pages advance on activation just like the Next button, while the
// appearance, body and name pages have no case here.
void CCrCreate::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n || !m_context)
        return;
    switch (n->childId) {
    case CR_CHILD_CHAPTER:
    case CR_CHILD_PROFESSION:
    case CR_CHILD_SEX:
    case CR_CHILD_NEXT:
        if (n->notifyId == CR_CREATE_NOTIFY_ACTIVATED)
            StepState(1);
        break;
    case CR_CHILD_PREV:
        if (n->notifyId == CR_CREATE_NOTIFY_ACTIVATED)
            StepState(-1);
        break;
    case CR_CHILD_CANCEL:
        if (n->notifyId == CR_CREATE_NOTIFY_ACTIVATED) {
            CrCreatePlayClick();
            m_flags |= CR_CREATE_FLAG_CANCELLED;
            // The flag is set before the parent is told, so a CR_MSG_QUERY_CANCELLED sent during
            // the notification already gets 1.
            FrameNotify(m_frameId, CR_CREATE_NOTIFY_CANCELLED, 0, 0);
        }
        break;
    case CR_CHILD_CREATE:
        if (n->notifyId == CR_CREATE_NOTIFY_ACTIVATED) {
            ReadName();
            SendCreate();
        }
        break;
    // Activated returns the player to the controls; selected sends the request again with the name
    // OnRefused read.
    case CR_CHILD_CREATE_ERROR:
        if (n->notifyId == CR_CREATE_NOTIFY_ACTIVATED)
            EnableControls(true);
        else if (n->notifyId == CR_CREATE_NOTIFY_SELECTED)
            SendCreate();
        break;
    // Both ways of closing this dialog end the frame's work with notification 6, the same as a
    // play answer of 1. There is no way back to the pages, since the character already exists.
    case CR_CHILD_PLAY_ERROR:
        if (n->notifyId == CR_CREATE_NOTIFY_ACTIVATED || n->notifyId == CR_CREATE_NOTIFY_SELECTED)
            FrameNotify(m_frameId, CR_CREATE_NOTIFY_PLAY_ENDED, 0, 0);
        break;
    default:
        break;
    }
}

// Dispatches the frame's own messages. Without a context nothing is handled, so the cases below
// may use it freely.
bool CCrCreate::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!m_context)
        return false;
    const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
    switch (hdr->msgId) {
    case CR_CREATE_MSG_GET_CONTEXT:
        if (CharCreateContext** out = reinterpret_cast<CharCreateContext**>(param2))
            *out = m_context;
        return true;
    case MISSION_UI_CHAR_CREATED:
        OnCreated(reinterpret_cast<const MissionCharCreatedRecord*>(param2));
        return true;
    case MISSION_UI_VALUE_401: {
        const uint32_t* code = reinterpret_cast<const uint32_t*>(param2);
        // A refusal without a code is reported as code 0.
        OnRefused(code ? *code : 0);
        return true;
    }
    case ITEM_UI_ITEM_NEW:
        if (words)
            m_context->OnItemAdded(words[0]);
        return true;
    case ITEM_UI_ITEM_GONE:
        if (words)
            m_context->OnItemRemoved(words[0]);
        return true;
    // Removed and added again under the same id, so the context takes the item in afresh.
    case ITEM_UI_351:
        if (words) {
            m_context->OnItemRemoved(words[0]);
            m_context->OnItemAdded(words[0]);
        }
        return true;
    case ITEM_UI_ITEM_SAME:
    case 0x10000030:
        return true;
    case CR_MSG_QUERY_CANCELLED:
        if (uint32_t* out = reinterpret_cast<uint32_t*>(param2))
            *out = (m_flags & CR_CREATE_FLAG_CANCELLED) ? 1 : 0;
        return false;
    case CR_MSG_QUERY_PLAY_PENDING:
        if (uint32_t* out = reinterpret_cast<uint32_t*>(param2))
            *out = (m_flags & CR_CREATE_FLAG_PLAYING) ? 1 : 0;
        return false;
    case CHAR_UI_PROFESSION: {
        const CharUiProfession* p = reinterpret_cast<const CharUiProfession*>(param1);
        // Other agents' professions arrive by the same message; only the one being created may
        // change the context.
        if (p && p->agent == CharCliGetCharCreateValue())
            m_context->SetProfessionFromServer(p->primary);
        return true;
    }
    case CR_MSG_READY:
        if (unsigned create = Child(CR_CHILD_CREATE))
            FrameEnable(create, m_context->IsReady() && !m_context->IsCreated());
        return true;
    case CR_MSG_STATE:
        // The state is read from the context, not from the message, so the children match the
        // current state even if it changed again in the meantime.
        ShowState(m_context->GetState());
        return true;
    case FRAME_MSG_TIME_STEP:
        m_context->Poll();
        return false;
    default:
        return false;
    }
}

// ---- camera help ----

int CrCameraHelpProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (unsigned text = FrameCreate(id, 0, CR_CREATE_CHILD_HELP_TEXT, CtlTextProc, nullptr, L"TxtHelp")) {
            CtlTextSetCodedText(text, TextEncodeId(CR_CREATE_STR_HELP));
            FrameSendMessage(text, CTLTEXT_MSG_SET_STYLE, 16, 0);
            FrameSendMessage(text, CTLTEXT_MSG_SET_COLOR, 0xFFFFFFFFu, 0);
        }
        if (unsigned image = FrameCreate(id, 0, CR_CREATE_CHILD_HELP_IMAGE, CtlImgProc, nullptr, L"ImgHelp")) {
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(CR_CREATE_ART_HELP, path);
            CtlImgImage art = {};
            art.texture = GrTextureCreateFromFile(path, FRAME_ART_TEXTURE_FLAGS);
            art.texSize = {1.0f, 1.0f};
            art.imageSize = {64.0f, 128.0f};
            // The image is passed by address of a local, and the texture handle opened here is
            // closed right after the call, so everything the control needs must be taken over
            // during the message.
            FrameSendMessage(image, CTL_IMG_MSG_SET_IMAGE, (uintptr_t)&art, 0);
            if (art.texture)
                HandleClose(art.texture);
        }
        FrameApplyForm(id, L"CharCreate-CameraHelp");
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

}  // namespace

int CrCreateProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CCrCreate>(hdr, param1, param2);
}

// Example: stored {3, 1}, names Anna and Cid, new name Bob in slot 1. Anna sorts before Bob, so k
// is 1 and the own byte is 1 + 1 = 2; the result is {3, 2, 1}. Running it again on {3, 2, 1} first
// drops the 2 and gives the same result.
unsigned CrCharOrderInsert(const uint8_t* stored, unsigned storedCount, const wchar_t* const* sortedNames,
                           unsigned count, const wchar_t* newName, unsigned newSlot, uint8_t* out,
                           unsigned capacity) {
    unsigned k = 0;
    // A name equal to the new one counts as before it, so the new character goes after its equals.
    // With no names k is 0 and the new byte comes first.
    while (k < count && StrCmp(sortedNames[k], newName) <= 0)
        ++k;
    // A byte of the new slot already stored comes from an earlier attempt
    // (a retry after the server refused the name): it is left out, or the
    // retry would list the slot twice and cut an older character off the
    // end of the order.
    const uint8_t own = (uint8_t)(newSlot + 1);
    // Filtered before anything is placed, because k is used as a position in this list and a
    // leftover own byte would shift the entries behind it.
    std::vector<uint8_t> kept;
    for (unsigned i = 0; i < storedCount; ++i)
        if (stored[i] != own)
            kept.push_back(stored[i]);
    unsigned n = 0;
    // If fewer bytes are stored than k, the new byte simply follows the last one kept.
    for (unsigned i = 0; i < k && i < kept.size() && n < capacity; ++i)
        out[n++] = kept[i];
    if (n < capacity)
        out[n++] = own;
    // Stops at count, so stored bytes beyond the number of characters fall away: with two names,
    // {3, 1, 5} loses the 5.
    for (unsigned i = k; i < count && i < kept.size() && n < capacity; ++i)
        out[n++] = kept[i];
    return n;
}
