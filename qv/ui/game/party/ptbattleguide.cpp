// The battle guide window.
//
// The list holds one row per battle the party client offers (types 8 and 9
// are never listed), ordered by the kind's sort code.  The order is strict:
// equal codes fall back to the battle id, so sorting never sees two rows
// as each going after the other.  The join button follows the selected
// battle's type; a battle of type 3 needs a party name, which is
// remembered per outpost type in the game-UI context, as is the type last
// chosen.  Tournament battles (type 7) ask first; the question goes when
// the battle list changes and no battle of its tournament is left.
//
// Each row shows its kind's icon (one of four pictures of one art, shared
// by the rows), the title over the description and the selection
// highlight; a double click on a row presses the join button.
//
// Battle types the tables do not know are logged and shown with a plain
// row and a disabled join button rather than trusted.
#include "qv/ui/game/party/ptbattleguide.h"

#include <initializer_list>
#include <new>
#include <vector>
#include <wchar.h>

#include "base/rtl/log.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/const/constmission.h"
#include "qv/const/constobserve.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/controls/gmctlselection.h"
#include "qv/ui/game/gmcontext.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {
namespace battle_guide {

// TYPES is the length of both tables below, so a type must be tested against it before it is used
// as an index. PT_BATTLE_TYPE_NONE has the same value, 11, and therefore matches none of the types
// 0 to 10 that the tables cover. The TOURN_WORD_ values are positions counted in 32-bit words, not
// byte offsets. The two NAME_CHARS_ limits leave out the terminator.
enum : unsigned {
    MSG_BATTLES = 0x10000114,
    MSG_TOURNAMENT_INFO = 0x10000187,
    MAP_TYPE_FIRST = 4,
    MAP_TYPE_SECOND = 15,
    NAME_CHARS_FIRST = 32,
    NAME_CHARS_SECOND = 20,
    TYPE_NAMED = 3,
    TYPE_TOURNAMENT = 7,
    TYPE_DISABLED = 10,
    TYPE_HIDDEN_A = 8,
    TYPE_HIDDEN_B = 9,
    TYPE_INFO_FIRST = 6,
    TYPE_INFO_LAST = 10,
    TYPES = 11,
    BUTTON_STYLE = 0x20100,
    EDIT_STYLE = 0x2C100,
    ROW_NOTIFY_PRESS = 7,
    ROW_NOTIFY_DOUBLE = 8,
    ICON_SIZE = 64,
    ICON_INDICES = 4,
    ROW_HEIGHT = 40,
    ROW_HEIGHT_BAND = 24,
    TEXT_CANCEL = 24,
    TEXT_INFO = 63141,
    TEXT_NO_SELECTION = 59780,
    TEXT_TITLE_FIRST = 61770,
    TEXT_TITLE_SECOND = 61771,
    TEXT_LABEL_FIRST = 59813,
    TEXT_LABEL_SECOND = 59814,
    TEXT_CONFIRM_FIRST = 63142,
    TEXT_CONFIRM_SECOND = 63143,
    TEXT_YES = 25,
    TEXT_NO = 26,
    TEXT_EMPTY = 3,
    CONFIRM_STYLES = 0x94000,
    TOURN_WORD_NAME = 2,
    TOURN_WORD_C = 17,
    TOURN_WORD_B = 18,
    TOURN_WORD_TICKET = 19,
};

// Indexed by battle type; a lower code comes earlier in the order. Read backwards, the types run
// 6, 7, 0, 1, 3, 2, 5, 4. Type 10 is listed too but lies past the end, so PtBattleSortCode logs it
// and gives it 0, level with type 6; the battle id then decides between the two.
const unsigned SORT_CODES[8] = {2, 3, 5, 4, 7, 6, 0, 1};

// Texts by battle type: map type 4 title, description; map type 15 title,
// description; icon.  0: not offered there.
const struct {
    // title15 doubles as the test for a known type: RowFill treats a row with 0 there (types 8 and
    // 9) as having no texts. Type 1 has texts for map type 15 alone, and RowFill falls back to
    // them. The icon is an index from 0 to 3 into the shared image list, so it must stay below
    // ICON_INDICES.
    unsigned title4, desc4, title15, desc15, icon;
} ROW_TEXTS[TYPES] = {
    {59785, 59786, 59787, 59788, 1}, {0, 0, 59892, 59893, 0},         {59807, 59808, 59811, 59812, 0},
    {59805, 59806, 59809, 59810, 0}, {59791, 59792, 59874, 59875, 0}, {59789, 59790, 59872, 59873, 0},
    {59795, 59796, 59801, 59802, 2}, {59797, 59798, 59803, 59804, 3}, {0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0},                 {63135, 63136, 63137, 63138, 2},
};

// A text of 0 marks a type that cannot be joined here, which Rules logs. The enabled flag is a
// starting value: Rules replaces it for type 3 by whether a name is typed and for type 7 by a look
// at the tournament. Type 10 has a text but stays disabled, so the button is labelled and cannot
// be pressed.
const struct {
    bool enabled;
    unsigned text;
} JOIN_RULES[TYPES] = {{true, 59871}, {true, 59871}, {true, 59871}, {true, 63140}, {true, 59871}, {true, 63140},
                       {true, 59783}, {true, 59784}, {false, 0},    {false, 0},    {false, 59783}};

// Gives 0 when the mission is not in the constant data; 0 is neither of the two outpost types, so
// Create logs it and the rest of the window acts as in the first outpost.
unsigned MapType() {
    const ConstMission* mission = ConstMissionGet(MissionCliGetContext()->missionId);
    return mission ? mission->type : 0;
}

// Every map type other than 15 counts as the first outpost, an unknown one included.
bool SecondOutpost() {
    return MapType() == MAP_TYPE_SECOND;
}

// The array belongs to the game-UI context, so callers change it in place and don't free it. Null
// means there is no context, in which case nothing is remembered or restored. The outposts keep
// separate names, as their length limits differ (32 and 20).
TArray<uint16_t>* RememberedName() {
    GmContext* context = GmContextGet();
    if (!context)
        return nullptr;
    return SecondOutpost() ? &context->battleNameWord15 : &context->battleNameWord4;
}

// The record is read as plain 32-bit words through the TOURN_WORD_ positions. It can be null for a
// key the mission client does not know, so each caller tests the result first.
const uint32_t* Tournament(const PartyBattle* battle) {
    return static_cast<const uint32_t*>(MissionCliGetTourn(battle->tournamentKey));
}

// ---- rows ----

struct BattleRow {
    // Needed by RowFill to reach the row's children, as it is handed this record and not the
    // message header.
    unsigned frameId;
    // The id is kept rather than a pointer to the battle, and RowFill looks the battle up with it.
    uint32_t battleId;
    // Stays 0 until RowFill finds texts for the battle; PT_BATTLE_ROW_MSG_ICON reports it.
    unsigned icon;
};

// The rows' icons, shared by every row: four 64 x 64 pictures of one art.
HFrameImageList sm_iconImageList;

// Turns the row's battle into texts and an icon. Each early return leaves the row in place with
// its texts unset and its icon hidden, as the create step left it, so an unknown battle still
// shows as a plain row. The row's children must exist before this is called, since they are
// fetched by child id.
void RowFill(BattleRow* r) {
    const PartyBattle* battle = PartyCliFindBattle(r->battleId);
    if (!battle)
        return;
    // The range test has to come first, because the second half indexes the table with the type.
    if (battle->type >= TYPES || !ROW_TEXTS[battle->type].title15) {
        LogMsg(LOG_SEVERITY_WARNING, "PartyBattle: battle %u of type %u has no texts", r->battleId, battle->type);
        return;
    }
    const auto& t = ROW_TEXTS[battle->type];
    const bool second = SecondOutpost();
    // In the first outpost a type without texts of its own borrows those of the second. Type 1
    // there has title4 0 and so shows 59892 over 59893.
    const unsigned title = second ? t.title15 : (t.title4 ? t.title4 : t.title15);
    const unsigned desc = second ? t.desc15 : (t.desc4 ? t.desc4 : t.desc15);
    // Set before the tournament lookup below, so a row whose tournament is unknown still reports
    // its type's icon index although it draws none.
    r->icon = t.icon;
    const wchar_t* codedTitle = nullptr;
    const wchar_t* codedDesc = nullptr;
    switch (battle->type) {
    case 2:
        // Each argument is a pair of parameter tag and value, and the closing 0 ends the list;
        // leaving it out would make the call read past its arguments.
        codedTitle = TextEncodeIdArgs(title, TEXT_PARAM_STR1, battle->name, 0);
        codedDesc = TextEncodeIdArgs(desc, TEXT_PARAM_STR1, battle->name, 0);
        break;
    case 4:
        codedTitle = TextEncodeIdArgs(title, TEXT_PARAM_STR1, battle->name, 0);
        codedDesc = TextEncodeIdArgs(desc, TEXT_PARAM_STR1, battle->name, TEXT_PARAM_NUM1,
                                     battle->valueF, 0);
        break;
    case 6:
    case 7: {
        const uint32_t* tourn = Tournament(battle);
        if (!tourn) {
            LogMsg(LOG_SEVERITY_WARNING, "PartyBattle: battle %u names no known tournament", r->battleId);
            return;
        }
        // The tournament's name is itself a text id, so it is encoded first and passed with the
        // CODED1 tag, whereas a battle's own name is plain characters and goes in with STR1.
        const wchar_t* name = TextEncodeId(tourn[TOURN_WORD_NAME]);
        codedTitle = TextEncodeIdArgs(title, TEXT_PARAM_CODED1, name, 0);
        // Type 6 fills two numbers and the ticket's name into its description; type 7 uses the
        // description text as it stands, without arguments.
        codedDesc = battle->type == 6
                        ? TextEncodeIdArgs(desc, TEXT_PARAM_NUM1, tourn[TOURN_WORD_B],
                                           TEXT_PARAM_CODED1,
                                           TextEncodeId(ConstTournamentGetTicketName(tourn[TOURN_WORD_TICKET])),
                                           TEXT_PARAM_NUM1 + 1, tourn[TOURN_WORD_C], 0)
                        : TextEncodeId(desc);
        break;
    }
    default:
        codedTitle = TextEncodeId(title);
        codedDesc = TextEncodeId(desc);
        break;
    }
    CtlTextSetCodedText(FrameGetChild(r->frameId, PT_BATTLE_ROW_CHILD_TITLE), codedTitle);
    CtlTextSetCodedText(FrameGetChild(r->frameId, PT_BATTLE_ROW_CHILD_DESCRIPTION), codedDesc);
    if (const unsigned icon = FrameGetChild(r->frameId, PT_BATTLE_ROW_CHILD_ICON)) {
        // The picture is set before the icon is shown. Without the shared list the icon stays
        // hidden instead of showing an empty control.
        if (sm_iconImageList)
            CtlImageListSetImage(icon, sm_iconImageList, (int)r->icon);
        FrameShow(icon, sm_iconImageList != nullptr);
    }
}

// ---- the window ----

unsigned ListOf(unsigned frameId) {
    return FrameGetChild(frameId, PT_BATTLE_CHILD_LIST);
}

// Null stands for two cases: no row is selected, or the selected row's battle is no longer known
// to the party client. Callers treat both as no selection.
const PartyBattle* Selected(unsigned frameId) {
    unsigned code = 0;
    return CtlFrameListGetSelection(ListOf(frameId), &code) ? PartyCliFindBattle(code) : nullptr;
}

// Fill adds each row with the battle id as its item code, so the child id of a row can be handed
// straight to the battle order. The result is 1 when A belongs after B and 0 otherwise, equality
// included.
int BattleSort(unsigned itemA, unsigned itemB) {
    return PtBattleGoesAfter(FrameGetChildId(itemA), FrameGetChildId(itemB)) ? 1 : 0;
}

// Rebuilds the list from scratch and carries the selection over by battle id, since the old row
// frames are gone after the clear. If the selected battle is no longer offered, nothing is
// selected again. Callers run Rules afterwards to bring the buttons in line.
void Fill(unsigned frameId) {
    const unsigned list = ListOf(frameId);
    unsigned kept = 0;
    const bool had = CtlFrameListGetSelection(list, &kept);
    FrameSendMessage(list, CTL_FRAMELIST_MSG_CLEAR, 0, 0);
    unsigned cursor = 0;
    while (const PartyBattle* battle = PartyCliEnumBattles(&cursor)) {
        if (battle->type == TYPE_HIDDEN_A || battle->type == TYPE_HIDDEN_B)
            continue;
        // The row takes its id through the create parameter and refuses 0, so such a battle would
        // give a row without a record.
        if (!battle->battleId)
            continue;
        CtlFrameListAddItem(list, 0, battle->battleId, PtBattleRowProc, (void*)(uintptr_t)battle->battleId);
    }
    // Asking for the item's frame first tells whether the earlier battle was listed again.
    if (had && CtlFrameListGetItemFrameId(list, kept))
        CtlFrameListSelectItem(list, kept);
}

// Brings the join button, the info button and the name field in line with the selection. It reads
// everything afresh and keeps no state, so it can be called after any change to the list, the
// selection or the typed name.
void Rules(unsigned frameId) {
    const PartyBattle* battle = Selected(frameId);
    const unsigned join = FrameGetChild(frameId, PT_BATTLE_CHILD_JOIN);
    const unsigned name = FrameGetChild(frameId, PT_BATTLE_CHILD_NAME);
    const unsigned label = FrameGetChild(frameId, PT_BATTLE_CHILD_LABEL);
    // These starting values also serve a type outside the rules: it keeps a disabled button with
    // the no-selection text.
    bool enabled = false;
    unsigned text = TEXT_NO_SELECTION;
    if (battle) {
        if (battle->type < TYPES && JOIN_RULES[battle->type].text) {
            enabled = JOIN_RULES[battle->type].enabled;
            text = JOIN_RULES[battle->type].text;
            if (battle->type == TYPE_NAMED) {
                // The length stays 0 if the name field does not answer, which leaves the button
                // disabled.
                uint32_t length = 0;
                FrameSendMessage(name, CTL_EDIT_MSG_GET_LENGTH, 0, (uintptr_t)&length);
                enabled = length != 0;
            } else if (battle->type == TYPE_TOURNAMENT) {
                const uint32_t* tourn = Tournament(battle);
                // A tournament that cannot be found disables joining, and so does one whose ticket
                // word is 1.
                enabled = tourn && tourn[TOURN_WORD_TICKET] != 1;
            }
        } else {
            LogMsg(LOG_SEVERITY_WARNING, "PartyBattle: battle type %u cannot be joined here", battle->type);
        }
    }
    CtlBtnSetCodedText(join, TextEncodeId(text));
    FrameEnable(join, enabled);
    // Shown for types 6 to 10 when one is selected. Battles of type 8 and 9 fall in the range but
    // never get a row, so in practice it is 6, 7 and 10.
    FrameShow(FrameGetChild(frameId, PT_BATTLE_CHILD_INFO),
              battle && battle->type >= TYPE_INFO_FIRST && battle->type <= TYPE_INFO_LAST);
    const bool named = battle && battle->type == TYPE_NAMED;
    CtlTextSetCodedText(label, TextEncodeId(named ? (SecondOutpost() ? TEXT_LABEL_SECOND : TEXT_LABEL_FIRST)
                                                  : TEXT_EMPTY));
    FrameShow(name, named);
    FrameShow(label, named);
    // Layout gives places to shown buttons and makes room for the name line only while it is
    // shown, so each change of visibility needs a new layout.
    FrameRelayout(frameId);
}

// Puts the question up and returns at once; the answer comes back through OnNotify as a
// notification of the confirm child.
void Confirm(unsigned frameId, const PartyBattle* battle) {
    // A second press of join replaces the open question, so two boxes never share the child id.
    if (const unsigned old = FrameGetChild(frameId, PT_BATTLE_CHILD_CONFIRM))
        FrameDestroy(old);
    const uint32_t* tourn = Tournament(battle);
    const wchar_t* text =
        TextEncodeIdArgs(SecondOutpost() ? TEXT_CONFIRM_SECOND : TEXT_CONFIRM_FIRST,
                         TEXT_PARAM_CODED1, TextEncodeId(tourn ? tourn[TOURN_WORD_NAME] : 1), 0);
    const unsigned box = FrameCreate(frameId, CONFIRM_STYLES, PT_BATTLE_CHILD_CONFIRM, UiMsgBoxProc, (void*)text,
                                     L"Confirm");
    if (!box)
        return;
    FramePushClass(box, UiCtlDlgProc, 0);
    // The box carries the tournament's key rather than the battle. The battle list can change
    // while the question is open, so both the answer and the list message look for a battle of
    // that tournament again.
    FrameSetUserData(box, battle->tournamentKey);
    // The yes label goes on button 6, and DLG_MSG_MSG_LABEL_6 has to stay paired with the
    // DLG_MSG_NOTIFY_BTN_6 that OnNotify waits for.
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_6, (uintptr_t)TextEncodeId(TEXT_YES), 0);
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_4, (uintptr_t)TextEncodeId(TEXT_NO), 0);
}

// Returns the first tournament battle with this key, or null. Type 6 battles also refer to a
// tournament through the same field, hence the test of the type.
const PartyBattle* BattleOfTournament(uint32_t tournament) {
    unsigned cursor = 0;
    while (const PartyBattle* battle = PartyCliEnumBattles(&cursor))
        if (battle->type == TYPE_TOURNAMENT && battle->tournamentKey == tournament)
            return battle;
    return nullptr;
}

// Joins the selected battle and closes the window, except for a tournament battle, where the
// window stays open until the question is answered.
void Join(unsigned frameId) {
    const PartyBattle* battle = Selected(frameId);
    if (!battle) {
        LogMsg(LOG_SEVERITY_WARNING, "PartyBattle: join without a selection");
        return;
    }
    if (battle->type == TYPE_TOURNAMENT) {
        Confirm(frameId, battle);
        return;
    }
    // Sized for the longer of the two limits plus the terminator, 33 characters, so it holds a
    // name from either outpost. For types other than 3 it stays empty, and the empty text is what
    // gets sent.
    wchar_t text[NAME_CHARS_FIRST + 1] = {};
    if (battle->type == TYPE_NAMED)
        FrameSendMessage(FrameGetChild(frameId, PT_BATTLE_CHILD_NAME), CTL_EDIT_MSG_GET_TEXT, NAME_CHARS_FIRST + 1,
                         (uintptr_t)text);
    PartyCliSetBattleOption(battle->battleId, text);
    // Destroying the window directly leaves PartyCliCloseBattleSelection uncalled here; that call
    // belongs to cancelling and would withdraw what was just chosen.
    FrameDestroy(frameId);
}

// Runs on each change of the name field, so the remembered name matches what is typed even if the
// window is closed without joining.
void RememberName(unsigned frameId) {
    TArray<uint16_t>* remembered = RememberedName();
    if (!remembered)
        return;
    wchar_t text[NAME_CHARS_FIRST + 1] = {};
    FrameSendMessage(FrameGetChild(frameId, PT_BATTLE_CHILD_NAME), CTL_EDIT_MSG_GET_TEXT, NAME_CHARS_FIRST + 1,
                     (uintptr_t)text);
    remembered->SetCount(0);
    // The bound includes the terminator: "Red" is stored as four elements, and a cleared field as
    // a single 0. Create then restores the cleared field as an empty text.
    for (unsigned n = 0; n <= wcslen(text); ++n)
        remembered->Add((uint16_t)text[n]);
}

// Builds the children, fills the list, restores the last choice and then applies the rules. The
// order matters: the sort function is set before rows are added, and rows must exist before one
// can be selected.
void Create(unsigned frameId) {
    const bool second = SecondOutpost();
    // A wrong map type is logged and nothing more; the window opens with the texts and limits of
    // the first outpost.
    if (MapType() != MAP_TYPE_FIRST && !second)
        LogMsg(LOG_SEVERITY_WARNING, "PartyBattle: opened outside a battle outpost (map type %u)", MapType());
    FrameCreate(frameId, BUTTON_STYLE, PT_BATTLE_CHILD_JOIN, UiCtlBtnProc, nullptr, L"Join");
    if (const unsigned cancel = FrameCreate(frameId, BUTTON_STYLE, PT_BATTLE_CHILD_CANCEL, UiCtlBtnProc, nullptr,
                                            L"Cancel"))
        CtlBtnSetCodedText(cancel, TextEncodeId(TEXT_CANCEL));
    if (const unsigned info = FrameCreate(frameId, BUTTON_STYLE, PT_BATTLE_CHILD_INFO, UiCtlBtnProc, nullptr,
                                          L"Info"))
        CtlBtnSetCodedText(info, TextEncodeId(TEXT_INFO));
    if (const unsigned name = FrameCreate(frameId, 0x100, PT_BATTLE_CHILD_NAME, UiCtlEditProc, nullptr, L"Name")) {
        // The limit is passed with one added for the terminator: 33 in the first outpost, 21 in
        // the second.
        FrameSendMessage(name, CTL_EDIT_MSG_SET_MAX_CHARS, (second ? NAME_CHARS_SECOND : NAME_CHARS_FIRST) + 1, 0);
        if (TArray<uint16_t>* remembered = RememberedName())
            if (remembered->Count()) {
                // The name is stored as 16-bit units, so it is copied into wide characters first.
                // The extra 0 guarantees an end even if the stored copy had none.
                std::vector<wchar_t> text(remembered->Ptr(), remembered->Ptr() + remembered->Count());
                text.push_back(0);
                FrameSendMessage(name, CTL_EDIT_MSG_SET_TEXT, (uintptr_t)text.data(), 0);
            }
    }
    if (const unsigned list = FrameCreate(frameId, 0x300, PT_BATTLE_CHILD_LIST, CtlFrameListSelectableProc, nullptr,
                                          L"Battles"))
        CtlFrameListSetSortFunc(list, BattleSort);
    FrameCreate(frameId, 0x100, PT_BATTLE_CHILD_LABEL, CtlTextProc, nullptr, L"Label");
    Fill(frameId);
    // Selects the first listed battle of the type chosen last time. The check for an item frame
    // skips battles Fill left out, and a remembered PT_BATTLE_TYPE_NONE matches no type in the
    // tables.
    if (const GmContext* context = GmContextGet()) {
        unsigned cursor = 0;
        while (const PartyBattle* battle = PartyCliEnumBattles(&cursor))
            if (battle->type == context->partyBattleType &&
                CtlFrameListGetItemFrameId(ListOf(frameId), battle->battleId)) {
                CtlFrameListSelectItem(ListOf(frameId), battle->battleId);
                break;
            }
    }
    FrameSetTitle(frameId, TextEncodeId(second ? TEXT_TITLE_SECOND : TEXT_TITLE_FIRST));
    // Called even if nothing was selected above, since the join button has no text until this
    // runs.
    Rules(frameId);
    FrameRegisterMessage(frameId, MSG_BATTLES);
}

// Routes the children's notifications by child id. Several branches destroy the window, so nothing
// may touch it after them; each one leaves the switch straight away.
void OnNotify(unsigned frameId, const FrameNotifyRecord* n) {
    switch (n->childId) {
    case PT_BATTLE_CHILD_JOIN:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Join(frameId);
        break;
    case PT_BATTLE_CHILD_CANCEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            // Cancelling tells the party client first, then removes the window; the close query in
            // GmPartyBattleProc makes the same call for the other way out.
            PartyCliCloseBattleSelection();
            FrameDestroy(frameId);
        }
        break;
    case PT_BATTLE_CHILD_INFO:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            if (const PartyBattle* battle = Selected(frameId)) {
                // The message carries the address of this local copy, which is gone once the block
                // ends, so a receiver has to copy the key and not keep the pointer.
                uint32_t tournament = battle->tournamentKey;
                FrameBroadcastMessage(MSG_TOURNAMENT_INFO, (uintptr_t)&tournament, 0);
            }
        break;
    case PT_BATTLE_CHILD_CONFIRM:
        if (n->notifyId == DLG_MSG_NOTIFY_BTN_6) {
            // Button 6 is yes. Other answers are not acted on here. The battle is searched by the
            // key stored in the box, so a change of selection behind the question does not alter
            // what is joined.
            const PartyBattle* battle = BattleOfTournament(FrameGetUserData(n->frameId));
            if (!battle) {
                LogMsg(LOG_SEVERITY_WARNING, "PartyBattle: the confirmed tournament has no battle");
                break;
            }
            PartyCliSetBattleOption(battle->battleId, L"");
            FrameDestroy(frameId);
        }
        break;
    case PT_BATTLE_CHILD_NAME:
        // The edit reports a changed text as its notification 6.
        if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
            // Both steps are needed: one stores the name for the next opening, the other enables
            // join once the length is above 0 and disables it when the field is emptied.
            RememberName(frameId);
            Rules(frameId);
        } else if (n->notifyId == CTL_EDIT_NOTIFY_ENTER) {
            const unsigned join = FrameGetChild(frameId, PT_BATTLE_CHILD_JOIN);
            // Enter and the double click below go round the button itself, so they have to test
            // its state or they could join a battle the rules forbid.
            if (FrameIsEnabled(join))
                Join(frameId);
        }
        break;
    case PT_BATTLE_CHILD_LIST:
        if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM) {
            // A row's double click presses the join button.
            const FrameNotifyRecord* inner = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
            if (inner && inner->notifyId == ROW_NOTIFY_DOUBLE &&
                FrameIsEnabled(FrameGetChild(frameId, PT_BATTLE_CHILD_JOIN)))
                Join(frameId);
        } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED || n->notifyId == CTL_FRAMELIST_NOTIFY_DESELECTED) {
            if (GmContext* context = GmContextGet()) {
                const PartyBattle* battle = Selected(frameId);
                // Deselecting stores PT_BATTLE_TYPE_NONE, so the next opening starts without a
                // selection.
                context->partyBattleType = battle ? battle->type : (uint32_t)PT_BATTLE_TYPE_NONE;
            }
            Rules(frameId);
        }
        break;
    default:
        break;
    }
}

// Works upwards from the bottom edge: the button strip, then the name line if shown, then the list
// in what is left. With a height of 300 the strip starts at 276, the name line at 249, and the
// list is 246 high, or 270 without the name line.
void Layout(unsigned frameId, float width, float height) {
    auto place = [](unsigned frame, float x, float y, float w, float h) {
        const FramePointF at = {x, y};
        // Negative sizes become 0, which happens when the window is narrower than the 155 before
        // the name field or too low for the list.
        const FrameSizeF size = {w > 0 ? w : 0, h > 0 ? h : 0};
        FrameSetPlacement(frame, &at, &size);
    };
    const float buttons = height - ROW_HEIGHT_BAND;
    float right = width;
    // Placed from the right edge inwards, 100 wide with a gap of 4. At a width of 400 cancel sits
    // at 300, join at 196 and info at 92; a hidden button takes no room.
    for (unsigned child : {PT_BATTLE_CHILD_CANCEL, PT_BATTLE_CHILD_JOIN, PT_BATTLE_CHILD_INFO}) {
        const unsigned frame = FrameGetChild(frameId, child);
        if (frame && FrameIsShown(frame)) {
            right -= 100;
            place(frame, right, buttons, 100, ROW_HEIGHT_BAND);
            right -= 4;
        }
    }
    float bottom = buttons - 3;
    const unsigned name = FrameGetChild(frameId, PT_BATTLE_CHILD_NAME);
    if (name && FrameIsShown(name)) {
        bottom -= ROW_HEIGHT_BAND;
        place(FrameGetChild(frameId, PT_BATTLE_CHILD_LABEL), 0, bottom, 150, ROW_HEIGHT_BAND);
        place(name, 155, bottom, width - 155, ROW_HEIGHT_BAND);
    }
    place(ListOf(frameId), 0, 0, width, bottom - 3);
}

}  // namespace battle_guide
}  // namespace
using namespace battle_guide;

// Sorting calls this for both rows in each comparison, so an unknown type may be logged many times
// for one list.
unsigned PtBattleSortCode(unsigned type) {
    if (type < sizeof(SORT_CODES) / sizeof(SORT_CODES[0]))
        return SORT_CODES[type];
    LogMsg(LOG_SEVERITY_WARNING, "Battle type %u is not being handled by the battle order", type);
    return 0;
}

// A battle that cannot be found goes after nothing, so its row's place is left to the sort.
bool PtBattleGoesAfter(uint32_t battleA, uint32_t battleB) {
    const PartyBattle* a = PartyCliFindBattle(battleA);
    const PartyBattle* b = PartyCliFindBattle(battleB);
    if (!a || !b) {
        LogMsg(LOG_SEVERITY_WARNING, "PartyBattle: battle %u or %u to order is unknown", battleA, battleB);
        return false;
    }
    const unsigned ca = PtBattleSortCode(a->type), cb = PtBattleSortCode(b->type);
    // Type 7 (code 1) goes after type 6 (code 0) whatever their ids; of two battles of one type,
    // id 12 goes after id 9. A battle compared with itself gives false.
    return ca != cb ? ca > cb : a->battleId > b->battleId;
}

// The row's record hangs on the frame's parameter slot from create to destroy. It is null before
// and after, and stays null if creation was refused, so handlers that use it test it first.
int PtBattleRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    BattleRow* r = hdr->param ? static_cast<BattleRow*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (!hdr->param)
            return 0;
        // The create parameter is the battle id itself cast to a pointer, not an address, and must
        // not be dereferenced further.
        const uint32_t battleId = (uint32_t)reinterpret_cast<uintptr_t>(param1 ? *(void**)param1 : nullptr);
        if (!battleId) {
            LogMsg(LOG_SEVERITY_WARNING, "PartyBattle: a row without a battle");
            return 0;
        }
        r = new (std::nothrow) BattleRow{hdr->frameId, battleId, 0};
        if (!r)
            return 0;
        *hdr->param = r;
        if (const unsigned icon =
                FrameCreate(hdr->frameId, 0x300, PT_BATTLE_ROW_CHILD_ICON, CtlImageListProc, nullptr, L"Icon")) {
            // The children give up all their mouse flags, so hovering and presses are handled by
            // the row and not by whichever child lies under the pointer.
            FrameSetMouseFlags(icon, 0, ~0u);
            FrameShow(icon, 0);
        }
        if (const unsigned highlight = FrameCreate(hdr->frameId, 0x300, PT_BATTLE_ROW_CHILD_HIGHLIGHT,
                                                   GmCtlSelectionProc, nullptr, L"Selection")) {
            // One layer below the row's other children, so the texts and the icon stay readable on
            // top of it.
            FrameSetLayer(highlight, -1);
            FrameSetMouseFlags(highlight, 0, ~0u);
        }
        for (unsigned child : {PT_BATTLE_ROW_CHILD_DESCRIPTION, PT_BATTLE_ROW_CHILD_TITLE})
            FrameSetMouseFlags(FrameCreate(hdr->frameId, child == PT_BATTLE_ROW_CHILD_TITLE ? 0x80300u : 0x300u,
                                           child, CtlTextProc, nullptr, nullptr),
                               0, ~0u);
        // Last, as it looks up the title, description and icon frames created above.
        RowFill(r);
        return 0;
    }
    case FRAME_MSG_DESTROY:
        delete r;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case PT_BATTLE_ROW_MSG_ICON:
        if (unsigned* out = reinterpret_cast<unsigned*>(param2))
            *out = r ? r->icon : 0;
        return 0;
    case FRAME_MSG_CLASS_REGISTERED:
        // The list is made once for the class and closed when the class is released, so the rows
        // borrow it and must not close it.
        if (!sm_iconImageList) {
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(PT_BATTLE_ART_ICONS, path);
            sm_iconImageList = FrameImageListCreate(19, 7, 18, Coord2u{ICON_SIZE, ICON_SIZE}, Coord2u{128, 128},
                                                    path, ICON_INDICES);
        }
        return 0;
    case FRAME_MSG_CLASS_RELEASED:
        if (sm_iconImageList)
            HandleClose(sm_iconImageList);
        sm_iconImageList = nullptr;
        return 0;
    case FRAME_MSG_MOUSE_OVER:
        FrameSendMessage(FrameGetChild(hdr->frameId, PT_BATTLE_ROW_CHILD_HIGHLIGHT), GM_CTL_SELECTION_MSG_HOVER,
                         param1, 0);
        break;
    case CTL_FRAMELIST_ITEM_MSG_DESELECTED:
    case CTL_FRAMELIST_ITEM_MSG_SELECTED:
        // Two messages share one handler; the highlight gets 1 for selected and 0 for deselected.
        FrameSendMessage(FrameGetChild(hdr->frameId, PT_BATTLE_ROW_CHILD_HIGHLIGHT), GM_CTL_SELECTION_MSG_SELECTED,
                         hdr->msgId == CTL_FRAMELIST_ITEM_MSG_SELECTED ? 1 : 0, 0);
        return 0;
    case FRAME_MSG_BUTTON_DOWN:
        // A left press selects; a double click (the press's flag) joins.
        GmCtlSelectionRowButtonDown(hdr->frameId, param1, ROW_NOTIFY_PRESS, ROW_NOTIFY_DOUBLE);
        return 0;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            // The highlight under the whole row, the icon at its left.
            const float icon = (float)ICON_SIZE, iconTop = c->clientHeight - icon - 4;
            const FramePointF rowAt = {0, 0}, iconAt = {2, iconTop > 0 ? iconTop : 0};
            const FrameSizeF rowSize = {c->clientWidth, c->clientHeight}, iconSize = {icon, icon};
            FrameSetPlacement(FrameGetChild(hdr->frameId, PT_BATTLE_ROW_CHILD_HIGHLIGHT), &rowAt, &rowSize);
            FrameSetPlacement(FrameGetChild(hdr->frameId, PT_BATTLE_ROW_CHILD_ICON), &iconAt, &iconSize);
            // Right of the icon, the title at the top and the description
            // under it (positions count up from the bottom edge).
            const float textTop = c->clientHeight > 20 ? c->clientHeight - 20 : 0;
            const FramePointF titleAt = {72, textTop}, descAt = {72, 2};
            const FrameSizeF titleSize = {c->clientWidth > 72 ? c->clientWidth - 72 : 0, 18},
                             descSize = {titleSize.w, textTop > 4 ? textTop - 4 : 0};
            FrameSetPlacement(FrameGetChild(hdr->frameId, PT_BATTLE_ROW_CHILD_TITLE), &titleAt, &titleSize);
            FrameSetPlacement(FrameGetChild(hdr->frameId, PT_BATTLE_ROW_CHILD_DESCRIPTION), &descAt, &descSize);
        }
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = FrameSizeF{q->availWidth, (float)ROW_HEIGHT + 32};
                return 0;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmPartyBattleProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        Create(hdr->frameId);
        return 0;
    case FRAME_MSG_CLOSE_QUERY:
        // Tells the party client the selection is over, then leaves the closing itself to the
        // default handling.
        PartyCliCloseBattleSelection();
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            OnNotify(hdr->frameId, n);
            return 0;
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            Layout(hdr->frameId, c->clientWidth, c->clientHeight);
        break;
    case MSG_BATTLES: {
        // The list is refilled before the rules run, because they read the selection, which the
        // refill may have dropped.
        Fill(hdr->frameId);
        // The question outlives a change of the list as long as some battle of its tournament is
        // still offered, even under another battle id.
        if (const unsigned box = FrameGetChild(hdr->frameId, PT_BATTLE_CHILD_CONFIRM))
            if (!BattleOfTournament(FrameGetUserData(box)))
                FrameDestroy(box);
        Rules(hdr->frameId);
        return 0;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
