// A game entry of the observer game list: the event text of a special
// event, the title (the team names), an icon and the selection highlight.
// A press asks the category's list to select the entry (7), a double click
// observes (8).
#include "qv/ui/game/observe/obgamelist.h"

#include <string>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemouse.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/const/constmission.h"
#include "qv/const/constobserve.h"
#include "qv/mission/cli/missionobserve.h"
#include "qv/ui/game/controls/gmctlselection.h"
#include "qv/ui/game/observe/obgamecategory.h"

namespace {

// Runs the frame of one game in a category's list: it builds the texts and the icon from the game
// at creation, then reacts to selection, mouse and size messages. The game pointer is read during
// creation only; afterwards the frame is tied to its game by the key kept as user data. The icon
// images are shared by the entries and live as long as the frame class is registered. A press only
// raises a notification, and the highlight changes when the list answers with a selected or
// deselected message.
enum : unsigned {
    ENTRY_TEXT_STYLES = 0xA0000,
    ENTRY_TITLE_STYLES = 0x20000,
    ENTRY_TEXT_TITLE = 835,
    ENTRY_TEXT_ONE_TEAM = 834,
    ENTRY_TEXT_OTHER = 3,
    ENTRY_TEXT_STYLE = 7,
    ENTRY_COLOR = 0xFFF0F0F0,
    ENTRY_COLOR_SELECTED = 0xFFFFEAB8,
    ENTRY_IMAGES = 31,
    ENTRY_NOTIFY_DOUBLE = 8,
};

HFrameImageList s_entryImages;

// A missing name is encoded as an empty one. The index is not checked, so i must be below
// participantCount. The result lies in the text module's buffer and has to be copied before the
// next encode.
const wchar_t* TeamName(const MsnObservedGame* g, unsigned i) {
    const wchar_t* name = g->participants[i].name;
    return TextEncodeIdArgs(8, (unsigned)TEXT_PARAM_STR1, name ? name : L"", 0u);
}

// param1 points at the game pointer. Without a game the entry stays bare, with no key and no
// children.
void EntryCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    const unsigned id = hdr->frameId;
    const MsnObservedGame* game = param1 ? *reinterpret_cast<const MsnObservedGame* const*>(param1) : nullptr;
    if (!game)
        return;
    // CatCompare finds the game of an item through this key, so it has to be set before the list
    // is sorted.
    FrameSetUserData(id, game->gameKey);
    // Goes by the sub-kind alone, whatever the kind: 1 to 24 adds the event text and selects the
    // special event form below.
    const bool special = ObGameIsSpecialEvent(ObGameSubKind(game));
    if (special)
        if (const unsigned t = FrameCreate(id, ENTRY_TEXT_STYLES, OB_ENTRY_CHILD_EVENT, CtlTextProc,
                                           const_cast<wchar_t*>(TextEncodeId(
                                               ConstObserveGetCategoryText(ObGameSubKind(game)))),
                                           L"TxtEvent"))
            FrameSetTextStyle(t, ENTRY_TEXT_STYLE);
    std::wstring title;
    if (game->participantCount == 1) {
        // Copied into strings because the encode calls that follow reuse the text buffer. With a
        // single team, text 834 takes the place of the second name.
        const std::wstring first = TeamName(game, 0);
        const std::wstring none = TextEncodeId(ENTRY_TEXT_ONE_TEAM);
        const wchar_t* t = TextEncodeIdArgs(ENTRY_TEXT_TITLE, (unsigned)TEXT_PARAM_CODED1, first.c_str(),
                                            (unsigned)TEXT_PARAM_CODED1 + 1, none.c_str(), 0u);
        title = t ? t : TextEncodeId(ENTRY_TEXT_OTHER);
    } else if (game->participantCount == 2) {
        const std::wstring first = TeamName(game, 0);
        const std::wstring second = TeamName(game, 1);
        const wchar_t* t = TextEncodeIdArgs(ENTRY_TEXT_TITLE, (unsigned)TEXT_PARAM_CODED1, first.c_str(),
                                            (unsigned)TEXT_PARAM_CODED1 + 1, second.c_str(), 0u);
        title = t ? t : TextEncodeId(ENTRY_TEXT_OTHER);
    } else {
        // No team at all, or three and more, gets the same text as a failed encode.
        title = TextEncodeId(ENTRY_TEXT_OTHER);
    }
    if (const unsigned t = FrameCreate(id, special ? ENTRY_TEXT_STYLES : ENTRY_TITLE_STYLES, OB_ENTRY_CHILD_TITLE,
                                       CtlTextProc, const_cast<wchar_t*>(title.c_str()), L"TxtTitle")) {
        FrameSendMessage(t, CTLTEXT_MSG_SET_STYLE, 64, 0);
        CtlTextSetColor(t, ENTRY_COLOR);
    }
    const int icon = ObGameEntryIcon(game);
    // 0 is a valid icon, so the test is for a negative result.
    if (icon >= 0)
        if (const unsigned img = FrameCreate(id, 0, OB_ENTRY_CHILD_ICON, CtlImageListProc, nullptr, L"Icon"))
            CtlImageListSetImage(img, s_entryImages, icon);
    if (const unsigned sel = FrameCreate(id, 0, OB_ENTRY_CHILD_SELECT, GmCtlSelectionProc, nullptr, L"Select"))
        FrameSetLayer(sel, -2);
    // Applied once the children exist; the form name goes with whether the event text was asked
    // for.
    FrameApplyForm(id, special ? L"ObGameEntry-SpecialEvent" : L"ObGameEntry");
}

void EntrySelect(unsigned id, bool selected) {
    CtlTextSetColor(FrameGetChild(id, OB_ENTRY_CHILD_TITLE), selected ? ENTRY_COLOR_SELECTED : ENTRY_COLOR);
    FrameSendMessage(FrameGetChild(id, OB_ENTRY_CHILD_SELECT), 71, selected ? 1 : 0, 0);
}

}  // namespace

// The category, list and entry code reads the values array through these four accessors, so a
// change of its order is made here.
uint32_t ObGameMission(const MsnObservedGame* game) { return game->values[0]; }
uint32_t ObGameMinutes(const MsnObservedGame* game) { return game->values[1]; }
uint32_t ObGameKind(const MsnObservedGame* game) { return game->values[2]; }
uint32_t ObGameSubKind(const MsnObservedGame* game) { return game->values[3]; }

// The sub-kind decides first and the mission after it. Sub-kinds 4 to 12 are their own icon
// number, so 7 gives 7; 0 and anything from 15 up go on to the mission. Results run from -1 to 30.
int ObGameEntryIcon(const MsnObservedGame* game) {
    const uint32_t sub = ObGameSubKind(game);
    if (sub == 1)
        return 22;
    if (sub == 2)
        return 23;
    if (sub == 3)
        return 24;
    if (sub >= 4 && sub <= 12)
        return (int)sub;
    if (sub == 13)
        return 29;
    if (sub == 14)
        return 28;
    const uint32_t mission = ObGameMission(game);
    // The number is tested against MISSIONS before the lookup; out of range, the game has no icon.
    const ConstMission* m = mission < MISSIONS ? ConstMissionGet(mission) : nullptr;
    if (!m)
        return -1;
    // Read as 32-bit words, so the indices depend on the layout of ConstMission: word 28 lies at
    // byte 112. The order of the tests counts: a mission with 3 in word 3 gets icon 0 even when
    // its number is 75.
    const uint32_t* words = reinterpret_cast<const uint32_t*>(m);
    if (words[3] == 3)
        return 0;
    if (words[3] == 16)
        return 30;
    if (mission == 75)
        return 3;
    if (words[28] == 0)
        return -1;
    // 6 still gives icon 1, 7 gives icon 2.
    return words[28] <= 6 ? 1 : 2;
}

int ObGameEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Stands before the frameId test so that class messages are handled even when they come
    // without a frame.
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED: {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(OB_ENTRY_ART, path);
        s_entryImages = FrameImageListCreate(19, 7, 0, Coord2u{24, 24}, Coord2u{256, 128}, path, ENTRY_IMAGES);
        break;
    }
    case FRAME_MSG_CLASS_RELEASED:
        if (s_entryImages) {
            HandleClose(s_entryImages);
            // Cleared so that a further release finds nothing to close.
            s_entryImages = nullptr;
        }
        break;
    default:
        break;
    }
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        EntryCreate(hdr, param1);
        break;
    case CTL_FRAMELIST_ITEM_MSG_DESELECTED:
        EntrySelect(hdr->frameId, false);
        return 0;
    case CTL_FRAMELIST_ITEM_MSG_SELECTED:
        EntrySelect(hdr->frameId, true);
        return 0;
    case FRAME_MSG_BUTTON_DOWN:
        // Other buttons are ignored. Bit 0 of the flag turns the press into code 8, which
        // ObGameCategoryProc looks for in the item record; otherwise the press asks the list to
        // select this item.
        if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1))
            if (m->button == 0)
                FrameNotify(hdr->frameId, (m->flag & 1) ? (unsigned)ENTRY_NOTIFY_DOUBLE
                                                        : (unsigned)CTL_FRAMELIST_ITEM_NOTIFY_SELECT,
                            0, 0);
        break;
    case FRAME_MSG_MOUSE_OVER:
        FrameSendMessage(FrameGetChild(hdr->frameId, OB_ENTRY_CHILD_SELECT), 70, param1, 0);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (GmCtlSelectionRowSize(param1, 40))
            return 1;
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
