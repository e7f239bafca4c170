// District picker: the compact drop-down and the selection dialog.
#include "qv/ui/uictldistrict.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctlsend.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "net/const/gamerules.h"
#include "net/gamelib/gcapi.h"
#include "qv/const/constmission.h"
#include "qv/lang/langapi.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uidistrictcountscontext.h"
#include "qv/ui/uigame.h"

namespace {

// Lets the player pick a district from a drop-down whose items are packed 32-bit words, or from a
// modal dialog behind the drop-down's last entry. A choice is reported to the owner or, with the
// request style, broadcast as a change request. DistrictState keeps the district set from outside,
// the one displayed and the pending waits, which disable the list until an answer or a timeout
// clears them. Opening a list may first need district counts, so it is closed, the counts are
// requested, and their arrival rebuilds and opens it. SelectState serves the dialog, whose lists
// depend on each other from region to language to number.
const uint32_t INTERNATIONAL = 0xFFFFFFFEu;   // territory -2
const unsigned DROPLIST_STYLES = 0x300;
const float DROPLIST_WIDTH = 150;
const unsigned STYLE_FULL_WIDTH = 0x1000;     // the drop-down takes the whole width

// Texts.
const unsigned STR_ENTRY = 68159;           // %str1% %str2%: place and detail
const unsigned STR_REGION_LANGUAGE = 68160; // %str1% %str2%: region and language
const unsigned STR_ANY = 68155;
const unsigned STR_NUMBERED = 68157;        // %num1%
const unsigned STR_MORE = 68165;
const unsigned STR_REGION_INTERNATIONAL = 68164;
const unsigned STR_LANGUAGE_INTERNATIONAL = 3;
const unsigned STR_CONFIRM = 1144;
const unsigned STR_YES = 25;
const unsigned STR_NO = 26;
const unsigned STR_OK = 35;
const unsigned STR_OK_REQUEST = 687;
const unsigned STR_CANCEL = 24;

const unsigned CONFIRM_STYLES = 0x254000;
const unsigned CONFIRM_NOTIFY_YES = DLG_MSG_NOTIFY_BTN_6;
const unsigned CONFIRM_NOTIFY_NO = DLG_MSG_NOTIFY_BTN_4;

// Region of each territory 0-6, and the region text of each region.
const unsigned s_regionOfTerritory[UI_DISTRICT_TERRITORIES] = {0, 3, 4, 3, 3, 2, 1};
// Regions 1 to 3 share one text id, so the region number stored as item data is what tells them
// apart.
const unsigned s_regionText[UI_DISTRICT_REGIONS] = {68161, 68162, 68162, 68162, 68163, STR_REGION_INTERNATIONAL};
// The language a territory's districts show instead of their own (none: 18).
const unsigned s_fixedLanguage[UI_DISTRICT_TERRITORIES] = {18, 1, 18, 6, 8, 7, 7};
// The dialog lists regions by walking this order; a region left out here would not appear even
// when it is reachable.
const unsigned s_regionOrder[UI_DISTRICT_REGIONS] = {0, 4, 3, 1, 2, 5};
// BuildEntries takes only a yes or no from this walk, so the order affects how soon it ends, not
// the outcome. A territory left out would not count as a place to go.
const uint32_t s_offerOrder[] = {0, 2, 1, 4, 3, 6, 5, INTERNATIONAL};

// Returns false so that a caller can report and leave in one statement; in a frame procedure this
// becomes message result 0. The text identifies the check, since file and line are those of this
// helper.
bool Fail(const char* what) {
    AssertFail(what, __FILE__, __LINE__);
    return false;
}

// Compares raw bytes, which works only while UiDistrict has no padding; padding bytes could make
// equal districts differ.
bool Same(const UiDistrict& a, const UiDistrict& b) { return memcmp(&a, &b, sizeof(a)) == 0; }

// Each field gets its own "none" value, so one field can be tested alone: BuildEntries looks at
// the mission, the dialog code at the territory.
UiDistrict NoDistrict() { return {MISSIONS, UI_DISTRICT_TERRITORIES, UI_DISTRICT_LANGUAGES, UI_DISTRICT_INSTANCE_NONE}; }

// Whether the home territory reaches a territory (-2: the international
// districts).
bool Reaches(unsigned home, uint32_t territory) {
    // The value -2 is no territory index and has to be translated before the match.
    return DistrictRegionMatches(home, territory == INTERNATIONAL ? DISTRICT_REGION_ANY : territory);
}

const unsigned* LanguagesOf(uint32_t territory, unsigned* count) {
    return GameLibDistrictRule(territory, count);
}

// With the table above, territory 3 shows language 6 whatever is passed, while territory 0 keeps
// the language given. International is a huge unsigned value, so the range check keeps it away
// from the table.
unsigned ShownLanguage(uint32_t territory, uint32_t language) {
    if (territory < UI_DISTRICT_TERRITORIES && s_fixedLanguage[territory] != UI_DISTRICT_LANGUAGES)
        return s_fixedLanguage[territory];
    return language;
}

// ---- texts ----

const wchar_t* PlaceText(uint32_t territory, uint32_t language) {
    unsigned region = UiDistrictRegionOf(territory);
    // An unknown territory yields a region past the table, which must be caught before
    // s_regionText is indexed.
    if (region >= UI_DISTRICT_REGIONS)
        return TextEncodeId(STR_ANY);
    // International districts have no language part, so the region text stands alone.
    if (region == 5)
        return TextEncodeId(s_regionText[region]);
    const wchar_t* regionText = TextEncodeId(s_regionText[region]);
    const wchar_t* languageText = TextEncodeId(LangGetTextId(ShownLanguage(territory, language)));
    return TextEncodeIdArgs(STR_REGION_LANGUAGE, TEXT_PARAM_CODED1, regionText, TEXT_PARAM_CODED1 + 1, languageText,
                            0);
}

const wchar_t* NumberText(unsigned number) { return TextEncodeIdArgs(STR_NUMBERED, TEXT_PARAM_NUM1, number, 0); }

// Builds the visible text from the packed word alone. The dialog word is handled first because its
// territory and language bits name no place; a numbered word shows its number, other kinds show
// the "any" text.
const wchar_t* EntryText(uint32_t word) {
    unsigned kind = UiDistrictWordKind(word);
    if (kind == UI_DISTRICT_KIND_DIALOG)
        return TextEncodeId(STR_MORE);
    const wchar_t* place = PlaceText(UiDistrictWordTerritory(word), UiDistrictWordLanguage(word));
    const wchar_t* detail =
        kind == UI_DISTRICT_KIND_NUMBERED ? NumberText(UiDistrictWordNumber(word)) : TextEncodeId(STR_ANY);
    return TextEncodeIdArgs(STR_ENTRY, TEXT_PARAM_CODED1, place, TEXT_PARAM_CODED1 + 1, detail, 0);
}

// The district as the state machine is asked for it: any copy where the
// counts are known and count none of its language.
UiDistrict RequestedDistrict(UiDistrict d) {
    // A count of 0 means something only when counts are known, so without them the number asked
    // for is kept. Any state but 0 will do here, while opening a list insists on state 1.
    if (d.language < DISTRICT_COUNT_LANGUAGES && DistrictCountsGet(d.mission, d.territory) != 0 &&
        DistrictCountsQuery(d.mission, d.territory, d.language) == 0)
        d.instance = 0;
    return d;
}

// ---- the compact control ----

struct DistrictState {
    unsigned frameId = 0;
    // Changed only by UI_DISTRICT_MSG_SET. The display falls back to it when a choice is
    // cancelled, refused or times out.
    UiDistrict current = NoDistrict();
    // The district last given to Show. It runs ahead of current while a choice is being confirmed
    // or carried out.
    UiDistrict shown = NoDistrict();
    // Set of wait bits; a single one is enough to disable the drop-down.
    unsigned waits = 0;
    // Start time of each wait, indexed by the position of its bit and meaningful only while that
    // bit is set.
    uint32_t waitSince[UI_DISTRICT_WAIT_TYPES] = {};
    // True only while the control itself opens the list, so that the resulting opened notification
    // is not taken for the user's and does not close the list again.
    bool reopening = false;
};

unsigned DropList(const DistrictState* s) { return FrameGetChild(s->frameId, UI_DISTRICT_CHILD_DROPLIST); }

// The list is usable only when the control is enabled and nothing is awaited, so this must run
// after a change to either.
void UpdateEnabled(DistrictState* s) {
    if (unsigned list = DropList(s))
        FrameEnable(list, FrameIsEnabled(s->frameId) && !s->waits);
}

// Gives the position of the lowest set bit: 1 gives 0, 2 gives 1, 4 gives 2. With no bit in range
// the result is UI_DISTRICT_WAIT_TYPES, which SetWait rejects.
unsigned WaitIndex(unsigned bit) {
    unsigned index = 0;
    while (index < UI_DISTRICT_WAIT_TYPES && !(bit & (1u << index)))
        ++index;
    return index;
}

// Starts a wait and disables the list. Setting a wait that is already pending restarts its time.
void SetWait(DistrictState* s, unsigned bit) {
    unsigned index = WaitIndex(bit);
    if (index >= UI_DISTRICT_WAIT_TYPES) {
        Fail("waitType < WAIT_TYPES");
        return;
    }
    s->waits |= bit;
    s->waitSince[index] = TimeGetMs();
    // Time steps are needed only for the two waits that can time out; the dialog and confirm waits
    // end with the user's answer.
    if (bit & (UI_DISTRICT_WAIT_COUNTS | UI_DISTRICT_WAIT_CHANGE))
        FrameRegisterMessage(s->frameId, FRAME_MSG_TIME_STEP);
    UpdateEnabled(s);
}

void ClearWait(DistrictState* s, unsigned bit) {
    s->waits &= ~bit;
    // The registration is shared by both timed waits, so it must stay while the other one is still
    // pending.
    if (!(s->waits & (UI_DISTRICT_WAIT_COUNTS | UI_DISTRICT_WAIT_CHANGE)))
        FrameUnregisterMessage(s->frameId, FRAME_MSG_TIME_STEP);
    UpdateEnabled(s);
}

// The word goes in as item data, so Chosen and Select can work from the item without a table of
// their own.
void Add(unsigned list, uint32_t word) { CtlDropListAddItem(list, EntryText(word), word); }

// Compares by the wanted word's kind. Kinds 0 and 1 both stand for a district without a number and
// compare only territory and language, so 0x02000000 matches 0x02001000; numbered words must be
// equal in full.
bool Matches(uint32_t entry, uint32_t wanted) {
    unsigned kind = UiDistrictWordKind(wanted), entryKind = UiDistrictWordKind(entry);
    switch (kind) {
        case UI_DISTRICT_KIND_DIALOG:
            return entryKind == UI_DISTRICT_KIND_DIALOG;
        case 0:
        case 1:
            return entryKind <= 1 && (entry & 0xFFFF0000u) == (wanted & 0xFFFF0000u);
        case UI_DISTRICT_KIND_NUMBERED:
            return entry == wanted;
        default:
            Fail("No valid case for switch variable 'kind'");
            return false;
    }
}

// Searches from the end, so the later of two matching entries is selected. An empty list ends the
// loop at once and returns false.
bool Select(unsigned list, uint32_t wanted) {
    for (unsigned i = CtlDropListGetCount(list); i-- > 0;) {
        if (Matches(CtlDropListGetItemData(list, i), wanted)) {
            CtlDropListSetSelection(list, i);
            return true;
        }
    }
    return false;
}

// Instance 0 and "none" both become the entry without a number.
uint32_t WordOf(const UiDistrict& d) {
    if (d.instance != 0 && d.instance != UI_DISTRICT_INSTANCE_NONE)
        return UiDistrictEntryWord(d.territory, d.language, UI_DISTRICT_KIND_NUMBERED, d.instance);
    return UiDistrictEntryWord(d.territory, d.language, UI_DISTRICT_KIND_DISTRICT, 0);
}

// Rebuilds the drop-down in this order: current's district without a number, its numbered copies,
// the shown district if not yet covered, other languages of the territory, one place elsewhere and
// the dialog entry. Afterwards the old selection is restored, or current's entry if the old one is
// gone.
void BuildEntries(DistrictState* s) {
    unsigned list = DropList(s);
    if (!list) {
        Fail("droplistFrameId");
        return;
    }
    const UiDistrict& c = s->current;
    const UiDistrict& shown = s->shown;
    const unsigned home = GcGetHomeTerritory();
    const unsigned textLanguage = TextGetLanguage();

    // The selection has to be read as a word before the clear, since indices mean nothing once the
    // list is rebuilt.
    bool remembered = false;
    uint32_t rememberedWord = 0;
    uint32_t selection = CtlDropListGetSelection(list);
    if (selection != CTL_DROPLIST_INDEX_NULL && selection < CtlDropListGetCount(list)) {
        remembered = true;
        rememberedWord = CtlDropListGetItemData(list, selection);
    }

    FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, 0, 0);
    Add(list, UiDistrictEntryWord(c.territory, c.language, UI_DISTRICT_KIND_DISTRICT, 0));
    // The count is at least 1, so copy 1 is listed even without known counts.
    unsigned n = UiDistrictCount(c.mission, c.territory, c.language);
    for (unsigned k = 1; k <= n; ++k)
        Add(list, UiDistrictEntryWord(c.territory, c.language, UI_DISTRICT_KIND_NUMBERED, k));
    // A current copy beyond the count still needs an entry, or the selection at the end could
    // fail: with n 3 and instance 5 the list gets 1, 2, 3 and 5.
    if (c.instance > n && c.instance != UI_DISTRICT_INSTANCE_NONE)
        Add(list, UiDistrictEntryWord(c.territory, c.language, UI_DISTRICT_KIND_NUMBERED, c.instance));

    // Show stores its district before calling here and then selects it, so it must be in the list.
    // It is added when territory or language differ from current's, or when its number is neither
    // within the counts nor current's own.
    if (shown.mission != MISSIONS && shown.instance != UI_DISTRICT_INSTANCE_NONE &&
        (shown.territory != c.territory || shown.language != c.language ||
         (shown.instance > n && shown.instance != c.instance)))
        Add(list, WordOf(shown));

    unsigned count = 0;
    const unsigned* languages = LanguagesOf(c.territory, &count);
    for (unsigned i = 0; i < count; ++i) {
        unsigned l = languages[i];
        // Besides current's language, only language 0 and the language of the texts are listed
        // directly; others of the territory are left to the dialog.
        if (l != c.language && (l == 0 || l == textLanguage))
            Add(list, UiDistrictEntryWord(c.territory, l, UI_DISTRICT_KIND_DISTRICT, 0));
    }

    // An out-of-range mission, such as the initial MISSIONS, is looked up as 0.
    const ConstMission* mission = ConstMissionGet(c.mission < MISSIONS ? c.mission : 0);
    // On such a mission no place elsewhere is listed, yet offer starts out true, so the dialog
    // entry is still added.
    bool noWayOut = mission && mission->type == MISSION_TYPE_INTERNATIONAL && Reaches(home, INTERNATIONAL);
    bool offer = noWayOut;
    if (!noWayOut) {
        for (uint32_t v : s_offerOrder) {
            if (!Reaches(home, v))
                continue;
            unsigned vc = 0;
            const unsigned* vl = LanguagesOf(v, &vc);
            // Anything differing from current in territory or language counts as elsewhere. With
            // current at territory 2, language 0, a territory 2 whose one language is 0 leaves
            // offer false, while any language of territory 0 sets it.
            for (unsigned i = 0; i < vc && !offer; ++i)
                offer = v != c.territory || vl[i] != c.language;
            if (offer)
                break;
        }
        if (offer) {
            if (c.territory == INTERNATIONAL) {
                // Two neighbouring preference values are used as a pair: the language first, the
                // territory right after it.
                uint32_t territory = PrefGetValue(PREF_VALUE_DISTRICT_LAST_VISITED_NON_INTL + 1);
                uint32_t language = PrefGetValue(PREF_VALUE_DISTRICT_LAST_VISITED_NON_INTL);
                // Stored values are used only if they are in range, reachable from home and
                // accepted unchanged by DistrictTypeAllowed; otherwise the home territory with a
                // language derived from that of the texts takes their place.
                if (!(territory < UI_DISTRICT_TERRITORIES && language < 11 && Reaches(home, territory) &&
                      DistrictTypeAllowed(territory, language) == language)) {
                    territory = home;
                    language = DistrictTypeAllowed(home, textLanguage);
                }
                Add(list, UiDistrictEntryWord(territory, language, UI_DISTRICT_KIND_DISTRICT, 0));
            } else if (Reaches(home, INTERNATIONAL)) {
                // From an ordinary territory the one place offered elsewhere is the international
                // district, provided home reaches it.
                Add(list, UiDistrictEntryWord(INTERNATIONAL, DistrictTypeAllowed(INTERNATIONAL, 0),
                                              UI_DISTRICT_KIND_DISTRICT, 0));
            }
        }
    }
    if (offer)
        Add(list, UI_DISTRICT_WORD_DIALOG);

    // On the first build nothing is remembered and current's entry is selected.
    if (!(remembered && Select(list, rememberedWord)) && !Select(list, WordOf(c)))
        Fail("entryWasFound");
}

// Shows a district: the list is built again for a district not shown yet.
// Its entry is selected either way, so that the dialog entry, once chosen,
// does not stay selected (and cannot be chosen again) after the dialog.
void Show(DistrictState* s, const UiDistrict& d) {
    if (!Same(d, s->shown)) {
        // Must be stored before the rebuild, because BuildEntries reads shown to decide whether it
        // needs an extra entry.
        s->shown = d;
        BuildEntries(s);
    }
    if (unsigned list = DropList(s))
        if (!Select(list, WordOf(d)))
            Fail("entryWasFound");
}

// Broadcasts the request and starts the wait that a global message or CheckWaits ends. Receivers
// get the address of a local, so it is good only during the broadcast.
void RequestChange(DistrictState* s, const UiDistrict& d) {
    UiDistrict requested = RequestedDistrict(d);
    FrameBroadcastMessage(UI_MSG_CHANGE_DISTRICT, 0, reinterpret_cast<uintptr_t>(&requested));
    if (FrameIsValid(s->frameId))
        SetWait(s, UI_DISTRICT_WAIT_CHANGE);
}

// The owner gets a pointer to a local copy and must not keep it after the notification.
void NotifyOwner(DistrictState* s, const UiDistrict& d) {
    UiDistrict copy = d;
    FrameNotify(s->frameId, UI_DISTRICT_NOTIFY_CHOSEN, reinterpret_cast<uintptr_t>(&copy), 0);
}

// All four fields must agree. A choice without a number has instance 0, so it differs from a
// player standing in copy 3 and still leads to the question.
bool IsWherePlayerIs(const UiDistrict& d) {
    return d.mission == MissionCliGetMissionId() && d.territory == GcGetTerritory() &&
           d.language == MissionCliGetDistrictRegion() && d.instance == (uint32_t)MissionCliGetDistrictNumber();
}

// Decodes the chosen item, displays it, and then opens the dialog, informs the owner or asks for
// confirmation, depending on the item's kind and the request style.
void Chosen(DistrictState* s, unsigned styles, unsigned index) {
    unsigned list = DropList(s);
    if (!list || index == CTL_DROPLIST_INDEX_NULL)
        return;
    uint32_t word = CtlDropListGetItemData(list, index);
    // The packed word carries no mission, so it comes from current.
    UiDistrict d = {s->current.mission, UiDistrictWordTerritory(word), UiDistrictWordLanguage(word), 0};
    bool dialog = false;
    switch (UiDistrictWordKind(word)) {
        case UI_DISTRICT_KIND_NUMBERED:
            d.instance = UiDistrictWordNumber(word);
            break;
        case UI_DISTRICT_KIND_DIALOG:
            // The dialog entry names no district, so the dialog starts from current's, with any
            // copy.
            d = s->current;
            d.instance = 0;
            dialog = true;
            break;
        default:
            break;
    }
    // Runs before the branches for two reasons: it moves the selection off the dialog entry, and
    // it stores the choice in shown, which is what a later yes requests.
    Show(s, d);
    if (dialog) {
        if (FrameGetChild(s->frameId, CHILD_SELECTION_DIALOG)) {
            Fail("!FrameGetChild(m_frameId, CHILD_SELECTION_DIALOG)");
            return;
        }
        // Passes the request style on to the dialog, where it selects a different text for the OK
        // button.
        unsigned dlgStyles = FRAME_STYLE_MODAL | ((styles & UI_DISTRICT_STYLE_REQUEST) ? 0x1000u : 0u);
        unsigned dlg =
            FrameCreate(s->frameId, dlgStyles, CHILD_SELECTION_DIALOG, UiCtlDistrictSelectDlgProc, nullptr, nullptr);
        if (!dlg)
            return;
        // The dialog's lists are empty until it receives this message.
        FrameSendMessage(dlg, UI_DISTRICT_MSG_SET, reinterpret_cast<uintptr_t>(&d), 0);
        SetWait(s, UI_DISTRICT_WAIT_DIALOG);
    } else if (!(styles & UI_DISTRICT_STYLE_REQUEST)) {
        // Without the request style the owner decides what happens, so no wait is started.
        NotifyOwner(s, d);
    } else if (!IsWherePlayerIs(d)) {
        unsigned box = FrameCreate(s->frameId, CONFIRM_STYLES, UI_DISTRICT_CHILD_CONFIRM, UiMsgBoxProc,
                                   const_cast<wchar_t*>(TextEncodeId(STR_CONFIRM)), nullptr);
        if (!box)
            return;
        // The dialog class is pushed onto the message box to give it the game window frame.
        FramePushClass(box, UiCtlDlgProc, 0);
        FrameSendMessage(box, DLG_MSG_MSG_LABEL_6, reinterpret_cast<uintptr_t>(TextEncodeId(STR_YES)), 0);
        FrameSendMessage(box, DLG_MSG_MSG_LABEL_4, reinterpret_cast<uintptr_t>(TextEncodeId(STR_NO)), 0);
        // Keeps the list disabled until yes or no arrives, so shown cannot be replaced by another
        // pick in between.
        SetWait(s, UI_DISTRICT_WAIT_CONFIRM);
    }
}

// Handles the drop-down, the selection dialog and the confirmation box, told apart by child id.
// The answers of the last two must clear their wait, or the drop-down would stay disabled.
void OnChildNotify(DistrictState* s, unsigned styles, const FrameNotifyRecord* n) {
    switch (n->childId) {
        case UI_DISTRICT_CHILD_DROPLIST:
            if (n->notifyId == CTL_DROPLIST_NOTIFY_OPENED && !s->reopening) {
                unsigned list = n->frameId;
                unsigned state = DistrictCountsGet(s->current.mission, s->current.territory);
                // The list the user opened may hold old numbers, so it is closed first. With
                // counts in state 1 it is rebuilt and opened again at once; otherwise they are
                // requested and their message does the same later.
                CtlDropListClose(list);
                if (state == 1) {
                    BuildEntries(s);
                    s->reopening = true;
                    CtlDropListOpen(list);
                    s->reopening = false;
                } else {
                    DistrictCountsRequest(s->current.mission, s->current.territory);
                    SetWait(s, UI_DISTRICT_WAIT_COUNTS);
                }
            } else if (n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED) {
                Chosen(s, styles, (unsigned)n->param1);
            }
            break;
        case CHILD_SELECTION_DIALOG: {
            const UiDistrict* d = reinterpret_cast<const UiDistrict*>(n->param1);
            if (n->notifyId == UI_DISTRICT_DLG_NOTIFY_OK && d) {
                UiDistrict chosen = *d;
                ClearWait(s, UI_DISTRICT_WAIT_DIALOG);
                if (styles & UI_DISTRICT_STYLE_REQUEST)
                    RequestChange(s, chosen);
                else
                    NotifyOwner(s, chosen);
            } else if (n->notifyId == UI_DISTRICT_DLG_NOTIFY_CANCEL) {
                ClearWait(s, UI_DISTRICT_WAIT_DIALOG);
                // The dialog's changes were already displayed as a preview, so cancelling has to
                // put current back.
                Show(s, s->current);
            } else if (n->notifyId == UI_DISTRICT_DLG_NOTIFY_CHANGED && d) {
                // Only a preview: the dialog wait stays set, and nothing is requested or reported
                // yet.
                Show(s, *d);
            }
            break;
        }
        case UI_DISTRICT_CHILD_CONFIRM:
            if (n->notifyId == CONFIRM_NOTIFY_YES) {
                ClearWait(s, UI_DISTRICT_WAIT_CONFIRM);
                // The box carries no district; shown has held the choice since Chosen displayed
                // it.
                RequestChange(s, s->shown);
            } else if (n->notifyId == CONFIRM_NOTIFY_NO) {
                ClearWait(s, UI_DISTRICT_WAIT_CONFIRM);
                Show(s, s->current);
            }
            break;
        default:
            break;
    }
}

// Counts that never came and changes never confirmed end by themselves.
void CheckWaits(DistrictState* s) {
    // Elapsed time is an unsigned difference, so it survives the clock wrapping: a start of
    // 0xFFFFFFF6 and a now of 5 give 15 ms.
    const uint32_t now = TimeGetMs();
    if ((s->waits & UI_DISTRICT_WAIT_COUNTS) &&
        now - s->waitSince[WaitIndex(UI_DISTRICT_WAIT_COUNTS)] >= UI_DISTRICT_WAIT_MS) {
        LogMsg(LOG_SEVERITY_WARNING, "District picker: no district counts for map %u after %u ms; the list opens",
               s->current.mission, (unsigned)UI_DISTRICT_WAIT_MS);
        ClearWait(s, UI_DISTRICT_WAIT_COUNTS);
        BuildEntries(s);
    }
    if ((s->waits & UI_DISTRICT_WAIT_CHANGE) &&
        now - s->waitSince[WaitIndex(UI_DISTRICT_WAIT_CHANGE)] >= UI_DISTRICT_WAIT_MS) {
        LogMsg(LOG_SEVERITY_WARNING, "District picker: the change of district was not confirmed after %u ms",
               (unsigned)UI_DISTRICT_WAIT_MS);
        ClearWait(s, UI_DISTRICT_WAIT_CHANGE);
        // With no confirmation the display returns to the district that is still current.
        Show(s, s->current);
    }
}

// The control registers for these when created; each needs its case in UiCtlDistrictProc.
const unsigned s_globalMessages[] = {UI_MSG_PARTY_DISTRICT_DONE, UI_MSG_DISTRICT_STATE, UI_MSG_DISTRICT_COUNTS,
                                     UI_MSG_PLAY_ENDED};

}  // namespace

// Packs territory into bits 24-31, language into 16-23, kind into 12-15 and number into 0-11.
// Territory 2, language 3, kind 1, number 5 give 0x02031005. Larger values are cut, so numbers
// above 4095 do not survive.
uint32_t UiDistrictEntryWord(uint32_t territory, uint32_t language, unsigned kind, unsigned number) {
    return (territory & 0xFFu) << 24 | (language & 0xFFu) << 16 | (kind & 0xFu) << 12 | (number & 0xFFFu);
}

// The signed cast restores negative values: byte 0xFE comes back as 0xFFFFFFFE, which is
// INTERNATIONAL, where a plain shift would give 254.
uint32_t UiDistrictWordTerritory(uint32_t word) { return (uint32_t)(int32_t)(int8_t)(word >> 24); }
// Sign-extended like the territory, so byte 0xFF comes back as 0xFFFFFFFF.
uint32_t UiDistrictWordLanguage(uint32_t word) { return (uint32_t)(int32_t)(int8_t)(word >> 16); }
unsigned UiDistrictWordKind(uint32_t word) { return (word >> 12) & 0xF; }
unsigned UiDistrictWordNumber(uint32_t word) { return word & 0xFFF; }

// Maps -2 to region 5 and territories 0-6 through the table; anything else gives
// UI_DISTRICT_REGIONS, which callers must check before indexing.
unsigned UiDistrictRegionOf(uint32_t territory) {
    if (territory == INTERNATIONAL)
        return 5;
    return territory < UI_DISTRICT_TERRITORIES ? s_regionOfTerritory[territory] : UI_DISTRICT_REGIONS;
}

// Does not return 0: unknown counts, a language beyond the counted ones and a count of 0 all give
// 1, so a list has at least copy 1 to offer.
unsigned UiDistrictCount(unsigned mission, uint32_t territory, uint32_t language) {
    if (DistrictCountsGet(mission, territory) == 0 || language >= DISTRICT_COUNT_LANGUAGES)
        return 1;
    unsigned count = DistrictCountsQuery(mission, territory, language);
    return count ? count : 1;
}

// The first switch creates and destroys the state, the second handles messages that need it.
// Messages that break out of the second still reach FrameDefProc; those that return are finished
// here.
int UiCtlDistrictProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    DistrictState* s = hdr->param ? static_cast<DistrictState*>(*hdr->param) : nullptr;
    const unsigned frameId = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            // Stored in the slot before the list is created, so a message arriving during that
            // creation finds the state.
            s = new DistrictState;
            s->frameId = frameId;
            *hdr->param = s;
            for (unsigned msg : s_globalMessages)
                FrameRegisterMessage(frameId, msg);
            FrameSetMouseFlags(frameId, 0, 0xFFFFFFFFu);
            unsigned list = FrameCreate(frameId, DROPLIST_STYLES, UI_DISTRICT_CHILD_DROPLIST, UiCtlDropListProc,
                                        nullptr, nullptr);
            if (list) {
                FrameSetWidth(list, DROPLIST_WIDTH);
                UpdateEnabled(s);
            }
            break;
        }
        case FRAME_MSG_DESTROY: {
            // The default procedure runs while the state still exists; only then is it deleted and
            // the slot cleared, so a later message takes the path without state.
            int result = FrameDefProc(hdr, param1, param2);
            delete s;
            *hdr->param = nullptr;
            return result;
        }
        default:
            break;
    }
    if (!s)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
        case FRAME_MSG_ENABLED:
            UpdateEnabled(s);
            break;
        case FRAME_MSG_TIME_STEP:
            CheckWaits(s);
            break;
        case FRAME_MSG_NOTIFY_CHILD:
            if (param1)
                OnChildNotify(s, hdr->styles, reinterpret_cast<const FrameNotifyRecord*>(param1));
            break;
        case FRAME_MSG_CLIENT_CHANGED: {
            const FrameClientChangedRecord* record = reinterpret_cast<const FrameClientChangedRecord*>(param1);
            unsigned list = DropList(s);
            if (record && list) {
                FrameSizeF limits = {record->clientWidth, record->clientHeight};
                FrameSizeF size = FrameCalcDims(list, &limits);
                // With this style the list is stretched to the client width; its height remains
                // the one it asked for.
                if (hdr->styles & STYLE_FULL_WIDTH)
                    size.w = record->clientWidth;
                FramePointF at = {0, 0};
                FrameSetPlacement(list, &at, &size);
            }
            break;
        }
        case FRAME_MSG_SIZE_QUERY: {
            const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
            unsigned list = DropList(s);
            if (query && query->result && list) {
                // The control is exactly as large as its list wants to be, and the query ends here
                // without the default procedure.
                FrameSizeF limits = {query->availWidth, query->availHeight};
                *query->result = FrameCalcDims(list, &limits);
                return 1;
            }
            break;
        }
        case UI_DISTRICT_MSG_SET: {
            const UiDistrict* d = reinterpret_cast<const UiDistrict*>(param1);
            if (!d)
                return Fail("district");
            // Setting the same district again does nothing, which also leaves an open list open.
            if (Same(*d, s->current))
                return 0;
            s->current = *d;
            if (unsigned list = DropList(s)) {
                CtlDropListClose(list);
                // Needed although Show can rebuild too: Show skips the rebuild when the district
                // is already shown, but the entries also depend on current, which has just
                // changed.
                BuildEntries(s);
                // During a wait the list is disabled, and the pending choice stays on display
                // until the wait ends.
                if (FrameIsEnabled(list))
                    Show(s, s->current);
            }
            return 0;
        }
        case UI_MSG_DISTRICT_COUNTS: {
            const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
            // Counts for another map or territory, or those nobody waits for here, must not make
            // the list pop open.
            if (words && words[0] == s->current.mission && words[1] == s->current.territory &&
                (s->waits & UI_DISTRICT_WAIT_COUNTS)) {
                ClearWait(s, UI_DISTRICT_WAIT_COUNTS);
                BuildEntries(s);
                if (unsigned list = DropList(s)) {
                    s->reopening = true;
                    CtlDropListOpen(list);
                    s->reopening = false;
                }
            }
            return 0;
        }
        case UI_MSG_DISTRICT_STATE: {
            const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
            // A first word other than 0 leaves the wait running; 0 is treated like the two
            // messages below.
            if (!words || words[0] != 0)
                return 0;
        }
            // fall through
        case UI_MSG_PARTY_DISTRICT_DONE:
        case UI_MSG_PLAY_ENDED:
            // Success and failure end alike: the display goes to current, which is the new
            // district if the owner has set it by now and the old one otherwise. Without a pending
            // wait the clearing changes no bits.
            ClearWait(s, UI_DISTRICT_WAIT_CHANGE);
            Show(s, s->current);
            return 0;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- the selection dialog ----

namespace {

const unsigned OK_STYLES = 0x24300;
const unsigned DLG_STYLE_REQUEST = 0x1000;    // made by a control that requests changes
const unsigned CANCEL_STYLES = 0x22300;
const unsigned BTN_CLASS_FLAGS = UI_CTL_BTN_WIDTH_100;
const unsigned LIST_COUNT = 3;
// The positions here also index SelectState::widths and give the order from left to right.
const unsigned s_listIds[LIST_COUNT] = {UI_DISTRICT_DLG_REGION, UI_DISTRICT_DLG_LANGUAGE, UI_DISTRICT_DLG_NUMBER};

struct SelectState {
    unsigned frameId = 0;
    float widths[LIST_COUNT] = {};         // widest each list has asked for
    // No list carries the mission, so it is kept here from UI_DISTRICT_MSG_SET.
    uint32_t mission = MISSIONS;
    // While true, all three lists are disabled and opening the number list does not request counts
    // again.
    bool m_waitingForDistrictCountUpdate = false;
    uint32_t waitSince = 0;
};

unsigned Child(const SelectState* s, unsigned id) { return FrameGetChild(s->frameId, id); }

// Returns 0 when nothing is selected, but 0 is also a real value (region 0, any copy), so callers
// that care must look at found.
uint32_t SelectedData(unsigned list, bool* found) {
    uint32_t index = list ? CtlDropListGetSelection(list) : CTL_DROPLIST_INDEX_NULL;
    *found = index != CTL_DROPLIST_INDEX_NULL && index < CtlDropListGetCount(list);
    return *found ? CtlDropListGetItemData(list, index) : 0;
}

// Leaves the selection alone when the value is missing, so the caller can fall back to another.
bool SelectData(unsigned list, uint32_t data) {
    for (unsigned i = 0; i < CtlDropListGetCount(list); ++i) {
        if (CtlDropListGetItemData(list, i) == data) {
            CtlDropListSetSelection(list, i);
            return true;
        }
    }
    return false;
}

// The reverse of s_regionOfTerritory. Only region 3 holds several territories, and there the fixed
// language decides: 1 gives territory 1, 6 gives 3, 8 gives 4. The tables and this switch have to
// change together.
uint32_t TerritoryOf(unsigned region, unsigned language) {
    switch (region) {
        case 0: return 0;
        case 1: return 6;
        case 2: return 5;
        case 3: return language == 1 ? 1u : language == 6 ? 3u : language == 8 ? 4u : (uint32_t)UI_DISTRICT_TERRITORIES;
        case 4: return 2;
        case 5: return INTERNATIONAL;
        default: return UI_DISTRICT_TERRITORIES;
    }
}

// The district the lists show (fields none where nothing is chosen).
UiDistrict ChosenDistrict(const SelectState* s) {
    UiDistrict d = NoDistrict();
    d.mission = s->mission;
    bool haveRegion, haveLanguage, haveNumber;
    uint32_t region = SelectedData(Child(s, UI_DISTRICT_DLG_REGION), &haveRegion);
    uint32_t language = SelectedData(Child(s, UI_DISTRICT_DLG_LANGUAGE), &haveLanguage);
    uint32_t number = SelectedData(Child(s, UI_DISTRICT_DLG_NUMBER), &haveNumber);
    // Region and language are both needed to find a territory, while a missing number simply means
    // any copy.
    if (!haveRegion || !haveLanguage)
        return d;
    d.territory = TerritoryOf(region, language);
    if (d.territory == UI_DISTRICT_TERRITORIES)
        return d;
    // The list may show a territory's fixed language instead of one of its own, so the value goes
    // through DistrictTypeAllowed first.
    d.language = DistrictTypeAllowed(d.territory, language);
    d.instance = haveNumber ? number : 0;
    return d;
}

void UpdateLists(SelectState* s) {
    // A list with fewer than two items offers no choice and is disabled. This must run again after
    // a refill or a change of the waiting flag.
    for (unsigned id : s_listIds)
        if (unsigned list = Child(s, id))
            FrameEnable(list, CtlDropListGetCount(list) >= 2 && !s->m_waitingForDistrictCountUpdate);
}

void FillRegions(SelectState* s, uint32_t territory) {
    unsigned list = Child(s, UI_DISTRICT_DLG_REGION);
    const unsigned home = GcGetHomeTerritory();
    bool marked[UI_DISTRICT_REGIONS] = {};
    // Territories are collected as region flags so that a region with several reachable ones, such
    // as region 3, is listed once.
    for (unsigned t = UI_DISTRICT_TERRITORIES; t-- > 0;)
        if (Reaches(home, t))
            marked[s_regionOfTerritory[t]] = true;
    if (Reaches(home, INTERNATIONAL))
        marked[5] = true;
    FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, 0, 0);
    for (unsigned region : s_regionOrder)
        if (marked[region])
            CtlDropListAddItem(list, TextEncodeId(s_regionText[region]), region);
    // If the wanted region is not reachable, the region of the player's own territory is tried
    // instead.
    if (!SelectData(list, UiDistrictRegionOf(territory)) && !SelectData(list, UiDistrictRegionOf(GcGetTerritory())))
        Fail("entryWasFound");
}

void FillLanguages(SelectState* s, uint32_t language) {
    unsigned list = Child(s, UI_DISTRICT_DLG_LANGUAGE);
    bool haveRegion;
    // Depends on the region list's selection, so that list has to be filled first.
    uint32_t region = SelectedData(Child(s, UI_DISTRICT_DLG_REGION), &haveRegion);
    FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, 0, 0);
    if (!haveRegion || region >= UI_DISTRICT_REGIONS) {
        Fail("DISTRICT_REGIONS != selectedRegion");
        return;
    }
    // International has a single language item. The list is hidden further down, but the item is
    // still selected because ChosenDistrict needs it.
    if (region == 5) {
        CtlDropListAddItem(list, TextEncodeId(STR_LANGUAGE_INTERNATIONAL), DistrictTypeAllowed(INTERNATIONAL, 0));
    } else {
        const unsigned home = GcGetHomeTerritory();
        bool marked[UI_DISTRICT_LANGUAGES] = {};
        unsigned marks = 0;
        for (uint32_t t = 0; t < UI_DISTRICT_TERRITORIES; ++t) {
            if (s_regionOfTerritory[t] != region || !Reaches(home, t))
                continue;
            // A fixed language replaces the territory's own list: with territories 1, 3 and 4 all
            // reachable, region 3 lists languages 1, 6 and 8.
            if (s_fixedLanguage[t] != UI_DISTRICT_LANGUAGES) {
                marked[s_fixedLanguage[t]] = true;
                ++marks;
                continue;
            }
            unsigned count = 0;
            const unsigned* languages = LanguagesOf(t, &count);
            for (unsigned i = 0; i < count; ++i)
                if (languages[i] < UI_DISTRICT_LANGUAGES) {
                    marked[languages[i]] = true;
                    ++marks;
                }
        }
        if (!marks) {
            Fail("outpostLanguageCount");
            return;
        }
        for (unsigned l = 0; l < UI_DISTRICT_LANGUAGES; ++l)
            if (marked[l])
                CtlDropListAddItem(list, TextEncodeId(LangGetTextId(l)), l);
    }
    // A language the region lacks falls back to the first item; a change of region relies on this
    // by passing a value that matches nothing.
    if (!SelectData(list, language) && CtlDropListGetCount(list))
        CtlDropListSetSelection(list, 0);
    FrameShow(list, region != 5);
}

void FillNumbers(SelectState* s, uint32_t number) {
    unsigned list = Child(s, UI_DISTRICT_DLG_NUMBER);
    // Reads the region and language selections, so both lists must be filled before this one.
    UiDistrict d = ChosenDistrict(s);
    FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, 0, 0);
    CtlDropListAddItem(list, TextEncodeId(STR_ANY), 0);
    // Without a resolved territory there is nothing to count, and just copy 1 is listed.
    unsigned n = d.territory == UI_DISTRICT_TERRITORIES ? 1 : UiDistrictCount(d.mission, d.territory, d.language);
    for (unsigned k = 1; k <= n; ++k)
        CtlDropListAddItem(list, NumberText(k), k);
    // A number beyond the count is kept as an extra item: n 2 and number 7 give any, 1, 2 and 7.
    if (number > n && number != UI_DISTRICT_INSTANCE_NONE)
        CtlDropListAddItem(list, NumberText(number), number);
    // Item 0 is "any", so an unknown or absent number ends up there.
    if (!SelectData(list, number))
        CtlDropListSetSelection(list, 0);
}

// Sends the new choice to the picker, which only displays it; nothing is committed until OK.
void Changed(SelectState* s) {
    UpdateLists(s);
    UiDistrict d = ChosenDistrict(s);
    FrameNotify(s->frameId, UI_DISTRICT_DLG_NOTIFY_CHANGED, reinterpret_cast<uintptr_t>(&d), 0);
}

void Finish(SelectState* s, unsigned notifyId) {
    UiDistrict d = ChosenDistrict(s);
    // The owner may destroy the dialog while being notified, which deletes s. The id is therefore
    // copied first, and the frame is destroyed only if it is still valid.
    unsigned frameId = s->frameId;
    FrameNotify(frameId, notifyId, notifyId == UI_DISTRICT_DLG_NOTIFY_OK ? reinterpret_cast<uintptr_t>(&d) : 0, 0);
    if (FrameIsValid(frameId))
        FrameDestroy(frameId);
}

// Keeps the flag, the time-step registration and the enabled state of the lists in step, so the
// flag should not be set directly.
void SetWaiting(SelectState* s, bool waiting) {
    s->m_waitingForDistrictCountUpdate = waiting;
    s->waitSince = TimeGetMs();
    if (waiting)
        FrameRegisterMessage(s->frameId, FRAME_MSG_TIME_STEP);
    else
        FrameUnregisterMessage(s->frameId, FRAME_MSG_TIME_STEP);
    UpdateLists(s);
}

void OpenNumbers(SelectState* s) {
    unsigned list = Child(s, UI_DISTRICT_DLG_NUMBER);
    bool haveNumber;
    uint32_t number = SelectedData(list, &haveNumber);
    // The refill clears the list, so the number read before it is passed in to be selected again;
    // with none selected, 0 selects "any".
    FillNumbers(s, number);
    UpdateLists(s);
    CtlDropListOpen(list);
}

void SelectChildNotify(SelectState* s, const FrameNotifyRecord* n) {
    switch (n->childId) {
        case UI_DISTRICT_DLG_OK:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                Finish(s, UI_DISTRICT_DLG_NOTIFY_OK);
            break;
        case UI_DISTRICT_DLG_CANCEL:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                Finish(s, UI_DISTRICT_DLG_NOTIFY_CANCEL);
            break;
        case UI_DISTRICT_DLG_REGION:
            if (n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED) {
                // A new region makes language and number meaningless: the first language and any
                // copy are selected, in that order because the numbers depend on the language. The
                // relayout follows because the language list may have appeared or gone.
                FillLanguages(s, UI_DISTRICT_LANGUAGES);
                FillNumbers(s, 0);
                FrameRelayout(s->frameId);
                Changed(s);
            }
            break;
        case UI_DISTRICT_DLG_LANGUAGE:
            if (n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED) {
                // In region 3 a new language can mean a new territory, so the numbers are filled
                // again and start at any copy.
                FillNumbers(s, 0);
                Changed(s);
            }
            break;
        case UI_DISTRICT_DLG_NUMBER:
            if (n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED) {
                Changed(s);
            } else if (n->notifyId == CTL_DROPLIST_NOTIFY_OPENED && !s->m_waitingForDistrictCountUpdate) {
                UiDistrict d = ChosenDistrict(s);
                // Without a resolved territory there are no counts to ask for, and the list stays
                // open as it is.
                if (d.territory == UI_DISTRICT_TERRITORIES)
                    break;
                if (DistrictCountsGet(d.mission, d.territory) == 1) {
                    CtlDropListClose(n->frameId);
                    OpenNumbers(s);
                } else {
                    CtlDropListClose(n->frameId);
                    DistrictCountsRequest(d.mission, d.territory);
                    SetWaiting(s, true);
                }
            }
            break;
        default:
            break;
    }
}

// The lists side by side (region, language when shown, number), the
// buttons under them, right-aligned.
void SelectLayout(SelectState* s, FrameSizeF* measure, float clientHeight) {
    // Serves two callers: with measure set it only reports the wanted size, otherwise it places
    // the children. Both paths compute the same sizes, so the two stay consistent.
    float x = 0, listHeight = 0, buttonsWidth = 0, buttonHeight = 0;
    FrameSizeF sizes[LIST_COUNT];
    for (unsigned i = 0; i < LIST_COUNT; ++i) {
        unsigned list = Child(s, s_listIds[i]);
        FrameSizeF limits = {1000, 1000};
        sizes[i] = list ? FrameCalcDims(list, &limits) : FrameSizeF{0, 0};
        // Widths only grow, so the dialog does not shrink or shift when a refill brings shorter
        // texts.
        if (sizes[i].w > s->widths[i])
            s->widths[i] = sizes[i].w;
        if (sizes[i].h > listHeight)
            listHeight = sizes[i].h;
    }
    FrameSizeF buttons[2];
    for (unsigned b = 0; b < 2; ++b) {
        // The loop index is used as the child id, so this relies on the two buttons having ids 0
        // and 1.
        unsigned button = Child(s, b);
        FrameSizeF limits = {1000, 1000};
        buttons[b] = button ? FrameCalcDims(button, &limits) : FrameSizeF{0, 0};
        buttonsWidth += buttons[b].w;
        if (buttons[b].h > buttonHeight)
            buttonHeight = buttons[b].h;
    }
    float listsWidth = s->widths[0] + s->widths[1] + s->widths[2];
    // A hidden language list still counts in the width, which keeps the dialog's size the same
    // when international is chosen.
    if (measure) {
        *measure = {listsWidth > buttonsWidth ? listsWidth : buttonsWidth, listHeight + buttonHeight};
        return;
    }
    for (unsigned i = 0; i < LIST_COUNT; ++i) {
        unsigned list = Child(s, s_listIds[i]);
        // A hidden list takes no space in the row, so the number list moves left into its place.
        if (!list || !FrameIsShown(list))
            continue;
        // y grows upwards here: with a client height of 80, lists 24 high and buttons 30 high, the
        // lists start at 56 and the buttons below them at 26.
        FramePointF at = {x, clientHeight - listHeight};
        FrameSizeF size = {s->widths[i], listHeight};
        FrameSetPlacement(list, &at, &size);
        x += s->widths[i];
    }
    // Lists 270 wide and buttons 200 wide together start the first button at 70; when the buttons
    // are wider, they start at 0.
    float bx = (listsWidth > buttonsWidth ? listsWidth : buttonsWidth) - buttonsWidth;
    for (unsigned b = 0; b < 2; ++b) {
        if (unsigned button = Child(s, b)) {
            FramePointF at = {bx, clientHeight - listHeight - buttonHeight};
            FrameSetPlacement(button, &at, &buttons[b]);
            bx += buttons[b].w;
        }
    }
}

}  // namespace

// Works like UiCtlDistrictProc: creation and destruction manage the state, and the second switch
// runs only when there is one.
int UiCtlDistrictSelectDlgProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    SelectState* s = hdr->param ? static_cast<SelectState*>(*hdr->param) : nullptr;
    const unsigned frameId = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_QUERY: {
            FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1);
            if (query) {
                // Makes the game window frame the base class. The query is answered without the
                // state, so it does not depend on the create message having come first.
                query->baseProc = UiCtlDlgProc;
                query->baseFlags = 0;
                if (query->styles)
                    *query->styles |= FRAME_STYLE_POPUP;
            }
            return 0;
        }
        case FRAME_MSG_CREATE: {
            s = new SelectState;
            s->frameId = frameId;
            *hdr->param = s;
            unsigned ok = FrameCreate(frameId, OK_STYLES, UI_DISTRICT_DLG_OK, UiCtlBtnProc, nullptr, nullptr);
            unsigned cancel =
                FrameCreate(frameId, CANCEL_STYLES, UI_DISTRICT_DLG_CANCEL, UiCtlBtnProc, nullptr, nullptr);
            if (ok) {
                FrameSetSubclassFlags(ok, UiCtlBtnProc, BTN_CLASS_FLAGS, 0);
                unsigned text = (hdr->styles & DLG_STYLE_REQUEST) ? STR_OK_REQUEST : STR_OK;
                FrameSendMessage(ok, CTL_BTN_MSG_SET_CODED_TEXT, reinterpret_cast<uintptr_t>(TextEncodeId(text)), 0);
            }
            if (cancel) {
                FrameSetSubclassFlags(cancel, UiCtlBtnProc, BTN_CLASS_FLAGS, 0);
                FrameSendMessage(cancel, CTL_BTN_MSG_SET_CODED_TEXT,
                                 reinterpret_cast<uintptr_t>(TextEncodeId(STR_CANCEL)), 0);
            }
            const unsigned lists[] = {UI_DISTRICT_DLG_NUMBER, UI_DISTRICT_DLG_LANGUAGE, UI_DISTRICT_DLG_REGION};
            // The lists start empty and stay so until UI_DISTRICT_MSG_SET, which the creator has
            // to send.
            for (unsigned id : lists)
                FrameCreate(frameId, DROPLIST_STYLES, id, UiCtlDropListProc, nullptr, nullptr);
            FrameRegisterMessage(frameId, UI_MSG_DISTRICT_COUNTS);
            break;
        }
        case FRAME_MSG_DESTROY: {
            // As in the picker, the state outlives the default handling and is deleted after it.
            int result = FrameDefProc(hdr, param1, param2);
            delete s;
            *hdr->param = nullptr;
            return result;
        }
        default:
            break;
    }
    if (!s)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
        case FRAME_MSG_NOTIFY_CHILD:
            if (param1)
                SelectChildNotify(s, reinterpret_cast<const FrameNotifyRecord*>(param1));
            break;
        case FRAME_MSG_TIME_STEP:
            if (s->m_waitingForDistrictCountUpdate && TimeGetMs() - s->waitSince >= UI_DISTRICT_WAIT_MS) {
                LogMsg(LOG_SEVERITY_WARNING, "District picker: no district counts for map %u after %u ms",
                       s->mission, (unsigned)UI_DISTRICT_WAIT_MS);
                // Waiting ends first so that the lists can be enabled again. The numbers are then
                // filled from whatever counts are known, at least copy 1, keeping the selected
                // number; the list is not opened.
                SetWaiting(s, false);
                bool haveNumber;
                FillNumbers(s, SelectedData(Child(s, UI_DISTRICT_DLG_NUMBER), &haveNumber));
                UpdateLists(s);
            }
            break;
        case FRAME_MSG_CLIENT_CHANGED: {
            const FrameClientChangedRecord* record = reinterpret_cast<const FrameClientChangedRecord*>(param1);
            if (record)
                SelectLayout(s, nullptr, record->clientHeight);
            break;
        }
        case FRAME_MSG_SIZE_QUERY: {
            const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
            if (query && query->result) {
                // The height is not used when measuring, so 0 will do.
                SelectLayout(s, query->result, 0);
                return 1;
            }
            break;
        }
        case UI_DISTRICT_MSG_SET: {
            const UiDistrict* d = reinterpret_cast<const UiDistrict*>(param1);
            if (!d)
                return Fail("district");
            s->mission = d->mission;
            // The order matters: languages are read from the selected region, and numbers from
            // both.
            FillRegions(s, d->territory);
            // The language list holds the shown languages, so a district of territory 3 has to be
            // looked up as language 6.
            FillLanguages(s, ShownLanguage(d->territory, d->language));
            FillNumbers(s, d->instance);
            UpdateLists(s);
            FrameRelayout(frameId);
            return 0;
        }
        case UI_MSG_DISTRICT_COUNTS: {
            const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
            UiDistrict d = ChosenDistrict(s);
            // Counts are taken only for the district the lists show now, and only while waiting,
            // so an unrelated answer does not open the number list.
            if (words && words[0] == s->mission && words[1] == d.territory && s->m_waitingForDistrictCountUpdate) {
                // Must come before OpenNumbers, because the lists are disabled while the flag is
                // set.
                SetWaiting(s, false);
                OpenNumbers(s);
            }
            return 0;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
