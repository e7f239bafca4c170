// Salvage window (invsalvage.h).
//
// The window record (CInvSalvage) copies the create record; the option
// list holds one entry per option item (codes 0-2) and the materials entry
// (code 3).  Choosing an entry only changes what the chance text and the
// materials picture show; the salvage button sends the choice.  Every way
// out sends at most one of 127, 129 and 130: once a choice is sent the
// window waits (disabled) and neither button nor a close sends again.
//
// The create record is the server's offer: items it names that the item
// client does not hold are treated as absent (no option, no name) rather
// than asked about, and a record without a kit is logged.
#include "qv/ui/game/inventory/invsalvage.h"

#include <math.h>

#include <new>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctltextml.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/chardata.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/composite/composite.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclireq.h"
#include "qv/item/cli/itemname.h"
#include "qv/ui/game/controls/gmctlitemimage.h"
#include "qv/ui/game/gmtipitem.h"
#include "qv/ui/game/inventory/invbag.h"
#include "qv/ui/game/inventory/invslot.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uiicon.h"

namespace {

// Drives a window that offers what to salvage from an item, and the list entries inside it.
// GmSalvageProc builds a CInvSalvage from the create record, makes the child frames and fills the
// list with frames run by GmInvSalvageEntryProc. A click in an entry notifies the list, the list's
// selection reaches SvNotify and SvChoose, and the salvage button leads through SvConfirm to a
// request to the item client. Both procedures keep their record behind hdr->param from create to
// destroy and share image lists counted by live frames. SvLayout and SvEntryLayout each serve a
// measuring and a placing pass.
enum : unsigned {
    SALVAGE_BUTTON_STYLE_CANCEL = 0x20000,
    SALVAGE_BUTTON_STYLE = 0x20300,
    SALVAGE_TEXT_STYLE = 0x300,
    SALVAGE_LIST_STYLE = 0x18300,
    SALVAGE_ENTRY_STYLE = 0x200,
    SALVAGE_BOX_STYLE = 0x254030,
    SALVAGE_NAME_TEXT_STYLE = 7,
    SALVAGE_FLAG_NO_MATERIALS = 0x1100,
    SALVAGE_FLAG_SELF_MATERIALS = 0x80000,
    SALVAGE_NAME_FLAGS_MESSAGE = 255,
    SALVAGE_NAME_FLAGS_CHANCE = 1,
    SALVAGE_NAME_FLAGS_ENTRY = 1,
    SALVAGE_TIP_FLAGS = 255,
    SALVAGE_TIP_OWNER = 12,
    SALVAGE_TIP_MODE = 3,
    SALVAGE_ENTRY_NOTIFY_SELECT = 7,
    SALVAGE_TOOL_DEFAULT = 10,          // a kit without its tool value
    SV_ART_FORMAT = 17,
    SV_ART_TEX_OP = 7,
    SV_WINDOW_ART_FLAGS = 0,
    SV_ENTRY_ART_FLAGS = 18,
    SV_WINDOW_IMAGES = 3,
    SV_ENTRY_IMAGES = 11,
    SV_ENTRY_IMAGE_MATERIALS = 3,
    SV_WINDOW_IMAGE_MATERIALS = 0,
    SV_SLOT_IMAGE_FORMAT = 19,
    SV_SLOT_APPEARANCE_SLOT = 6,
    SV_ENTRY_SELECTED_BACKGROUND = 13,
    SV_ENTRY_BACK_LAYER = 0,
    SV_ENTRY_HIGHLIGHT_LAYER = 0,       // drawn over the background, in the same layer
};

// The entry picture measures 39 x 48, the size of the drag picture in invslot.cpp. SV_BUTTON_MIN_W
// is a floor for each button, so short labels still give two buttons of equal width.
constexpr float SV_BUTTON_MIN_W = 100.0f, SV_PICTURE = 32.0f, SV_ENTRY_PICTURE_W = 39.0f, SV_ENTRY_PICTURE_H = 48.0f;
// The chance text keeps room for 3.5 lines even when it is shorter, so the window height changes
// less as the player moves between entries.
constexpr float SV_CHANCE_MIN_LINES = 3.5f, SV_WINDOW_NATURAL_W = 320.0f;
// The factor each rank takes off, held in single precision on purpose:
// (double)0.03f lies just below 0.03, so 0.5 - n x factor stays just above
// the whole percent and each rank takes exactly 3 off after truncation.
constexpr float SALVAGE_RANK_FACTOR = 0.03f;

// The lists are shared by the live frames of their kind. The first frame created makes them and
// the last one destroyed releases them, so each count has to go up and down exactly once per
// record.
HFrameImageList s_windowImages = nullptr;
unsigned s_windowCount = 0;
HFrameImageList s_entrySlotImages = nullptr;
HFrameImageList s_entryImages = nullptr;
unsigned s_entryCount = 0;

// Guards the item table reads in this file: an id of 0 and an id the client does not hold both
// give false, so callers need no separate test for zero.
bool SvKnown(uint32_t item) {
    return item && ItemCliValidate(item);
}

void SvArtPath(unsigned file, wchar_t* path) {
    ArchiveFileIdToPath(file, path);
}

// Returns null after a warning when the art cannot be made. Callers keep the null, and the code
// that draws or picks an image tests the list first, so missing art costs a picture and not the
// window.
HFrameImageList SvMakeList(unsigned file, unsigned format, unsigned flags, unsigned w, unsigned h, unsigned artW,
                         unsigned artH, unsigned count) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    SvArtPath(file, path);
    HFrameImageList list = FrameImageListCreate(format, SV_ART_TEX_OP, flags, Coord2u{w, h}, Coord2u{artW, artH}, path,
                                                count);
    if (!list)
        LogMsg(LOG_SEVERITY_WARNING, "GmSalvage: no images from art %u", file);
    return list;
}

// Clears the caller's pointer after closing the handle, so a second call does nothing and the next
// first frame starts from an empty list.
void SvReleaseList(HFrameImageList* list) {
    if (*list) {
        HandleClose(*list);
        *list = nullptr;
    }
}

// Returns the child frame or 0, and moves it only when place is set; the measuring pass runs
// through the same calls without moving anything.
unsigned SvPlace(unsigned parent, unsigned child, float x, float y, float w, float h, bool place) {
    const unsigned frame = FrameGetChild(parent, child);
    if (frame && place) {
        const FramePointF at = {x, y};
        // Widths are computed by subtraction and can go below zero: an entry 50 wide with g = 8
        // leaves 50 - 47 - 8 = -5 for its text, which becomes 0 here.
        const FrameSizeF size = {w > 0 ? w : 0, h > 0 ? h : 0};
        FrameSetPlacement(frame, &at, &size);
    }
    return frame;
}

// A missing or hidden child measures 0 x 0, so the layout closes up around it without a special
// case.
FrameSizeF SvMeasure(unsigned parent, unsigned child, float width) {
    const unsigned frame = FrameGetChild(parent, child);
    if (!frame || !FrameIsShown(frame))
        return FrameSizeF{0, 0};
    const FrameSizeF limits = {width > 0 ? width : 0, 0};
    return FrameCalcDims(frame, &limits);
}

// Passing null for coded makes an empty text frame, which the caller fills later through
// CtlTextMlSetCodedText.
unsigned SvCreateMarkup(unsigned parent, unsigned child, const wchar_t* coded, const wchar_t* name) {
    const unsigned text = FrameCreate(parent, SALVAGE_TEXT_STYLE, child, CtlTextMlProc, nullptr, name);
    if (text && coded)
        CtlTextMlSetCodedText(text, coded);
    return text;
}

// An item the server named before its details came is not named yet (the
// name composer needs them).
const wchar_t* SvNameOf(uint32_t item, unsigned flags) {
    const wchar_t* name = SvKnown(item) && ItemCliIsDetailHigh(item) ? ItemCliGetItemDetail(item, flags, 0) : nullptr;
    return name ? name : TextEncodeId(1);
}

void SvSendResize(unsigned frameId) {
    FrameRelayout(frameId);
}

// ---- the window ----

struct CInvSalvage {
    unsigned frameId;
    uint32_t firstItem;
    uint32_t salvaged;
    // Indexed by option code, with 0 for no option. SvCreate also zeroes ids the client does not
    // hold, so a non-zero value here was known when the window opened.
    uint32_t options[SALVAGE_OPTIONS];
    // The list code of the chosen entry: 0 to 2 index options, and 3 is the materials entry.
    unsigned chosen;
    // Taken once at creation and read again on destroy, where it decides whether the end of the
    // salvage is broadcast.
    bool stack;
    uint32_t toolId;
    bool materialsEntry;
    bool waiting;               // a choice went to the server
    // Written when an option is chosen and left alone when the materials are chosen, so it then
    // still holds the value of the last option.
    unsigned chance;
};

// Gives null before the create message has stored a record and after the destroy message has
// cleared it, so message handlers test the result.
CInvSalvage* SvWindowOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<CInvSalvage*>(*hdr->param) : nullptr;
}

bool SvAnyOption(const CInvSalvage* w) {
    for (uint32_t option : w->options)
        if (option)
            return true;
    return false;
}

// A kit the client does not hold counts as value 10. That differs from SALVAGE_TOOL_NO_CHANCE (6),
// so such a kit neither removes the materials entry nor forces the chance to 0.
unsigned SvToolValue(const CInvSalvage* w) {
    return SvKnown(w->toolId) ? ItemCliGetItemMod606(w->toolId) : (unsigned)SALVAGE_TOOL_DEFAULT;
}

// Decides whether the chance text frame is made at all. It is left out for an item with an
// equipment slot of 2 or higher that lies outside the local inventory; an unknown item, slots 0
// and 1 and items without a slot get it.
bool SvChanceTextWanted(uint32_t salvaged) {
    if (!SvKnown(salvaged))
        return true;
    const unsigned slot = ItemCliGetItemEquipSlot(salvaged);
    if (slot >= ITEM_EQUIP_SLOTS || slot <= 1)
        return true;
    return ItemCliHasLocalInventory() && ItemCliGetItemInventoryId(salvaged) == ItemCliGetLocalInventoryId();
}

// Keeps the texts and the picture in step with the chosen entry. Codes that name no present option
// are ignored, so chosen cannot point at an empty option.
void SvChoose(CInvSalvage* w, unsigned entry) {
    if (entry != SALVAGE_ENTRY_MATERIALS && !(entry < SALVAGE_OPTIONS && w->options[entry]))
        return;
    w->chosen = entry;
    const unsigned chance = FrameGetChild(w->frameId, SALVAGE_CHILD_CHANCE);
    // The picture's visibility also drives the layout: SvLayout reserves its space only while it
    // is shown, hence the relayout at the end.
    if (const unsigned picture = FrameGetChild(w->frameId, SALVAGE_CHILD_MATERIALS))
        FrameShow(picture, entry == SALVAGE_ENTRY_MATERIALS);
    if (entry == SALVAGE_ENTRY_MATERIALS) {
        if (chance)
            CtlTextMlSetCodedText(chance, TextEncodeId(SALVAGE_TEXT_MATERIALS_CHANCE));
    } else {
        // Computed anew at each choice, so a change in the title ranks or the kit's value shows up
        // the next time an option is picked.
        w->chance = GmSalvageChance(GmSalvageTitleRanks(), SvToolValue(w));
        if (chance)
            CtlTextMlSetCodedText(chance, TextEncodeIdArgs(SALVAGE_TEXT_CHANCE, (unsigned)TEXT_PARAM_NUM1, w->chance,
                                                           (unsigned)TEXT_PARAM_CODED1,
                                                           SvNameOf(w->salvaged, SALVAGE_NAME_FLAGS_CHANCE), 0u));
    }
    // Needed even when the chance frame is missing, because showing or hiding the picture changes
    // the height by itself.
    SvSendResize(w->frameId);
}

// Destroying the frame leads to FRAME_MSG_DESTROY, which deletes w. Treat w as gone after this
// call; the callers here make it their last step.
void SvFinish(CInvSalvage* w) {
    FrameDestroy(w->frameId);
}

void SvCancel(CInvSalvage* w) {
    if (w->waiting) {
        // The choice already went: closing now only closes.
        SvFinish(w);
        return;
    }
    // Set before the request goes out, so a message that arrives in between finds the choice
    // already made and does not send a second one.
    w->waiting = true;
    ItemCliSendCmd127();
    SvFinish(w);
}

// Runs when the player takes the materials although options exist. The window is already disabled
// by SvConfirm and stays so until the box answers through SvNotify.
void SvAskBeforeLoss(CInvSalvage* w) {
    // The box has a fixed child code, so an old one is removed before the new one takes its place.
    if (unsigned old = FrameGetChild(w->frameId, SALVAGE_CHILD_CONFIRM))
        FrameDestroy(old);
    const unsigned box = FrameCreate(w->frameId, SALVAGE_BOX_STYLE, SALVAGE_CHILD_CONFIRM, UiMsgBoxProc,
                                     const_cast<wchar_t*>(TextEncodeId(SALVAGE_TEXT_CONFIRM)), L"SalvageConfirm");
    if (!box) {
        LogMsg(LOG_SEVERITY_WARNING, "GmSalvage: no confirmation box; the window is enabled again");
        // Without a box no answer can come, and the window would stay disabled; enabling it lets
        // the player try again or cancel.
        FrameEnable(w->frameId, 1);
        return;
    }
    FramePushClass(box, UiCtlDlgProc, 0);
    // Button 6 carries the yes text and button 4 the no text. SvNotify reads the same two numbers,
    // so they have to change together.
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_6, reinterpret_cast<uintptr_t>(TextEncodeId(SALVAGE_TEXT_YES)), 0);
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_4, reinterpret_cast<uintptr_t>(TextEncodeId(SALVAGE_TEXT_NO)), 0);
}

void SvTakeMaterials(CInvSalvage* w) {
    w->waiting = true;
    ItemCliSendCmd129();
    // The quantity is read live and not from w->stack. With more than one item left the window
    // stays open, disabled and waiting; with one, or with an item no longer held, it closes at
    // once.
    if (!(SvKnown(w->salvaged) && ItemCliGetItemQuantity(w->salvaged) > 1))
        SvFinish(w);
}

// Three ways out: a chosen option sends its code 0 to 2, the materials are taken at once when
// there is no option to lose, and otherwise the player is asked first.
void SvConfirm(CInvSalvage* w) {
    if (w->waiting)
        return;
    // Disabled before anything is sent, so no further click gets in; SvAskBeforeLoss and the box's
    // no button are the places that enable it again.
    FrameEnable(w->frameId, 0);
    if (w->chosen < SALVAGE_OPTIONS) {
        w->waiting = true;
        ItemCliSendMsg130(w->chosen);
        SvFinish(w);
    } else if (SvAnyOption(w)) {
        SvAskBeforeLoss(w);
    } else {
        SvTakeMaterials(w);
    }
}

// Handles what the children report. Several branches end in SvFinish, so the caller must not use w
// once this returns.
void SvNotify(CInvSalvage* w, const FrameNotifyRecord* n) {
    switch (n->childId) {
    case SALVAGE_CHILD_CONFIRM:
        if (n->notifyId == DLG_MSG_NOTIFY_BTN_6) {
            // A choice may already have gone out by the time the box is answered; then the yes
            // only closes the window.
            if (!w->waiting) {
                w->waiting = true;
                ItemCliSendCmd129();
            }
            SvFinish(w);
        } else if (n->notifyId == DLG_MSG_NOTIFY_BTN_4) {
            FrameEnable(w->frameId, 1);
        }
        break;
    case SALVAGE_CHILD_CANCEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            SvCancel(w);
        break;
    case SALVAGE_CHILD_SALVAGE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            SvConfirm(w);
        break;
    case SALVAGE_CHILD_LIST:
        // param1 is the code given to CtlFrameListAddItem: the option index, or 3 for the
        // materials.
        if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED)
            SvChoose(w, (unsigned)n->param1);
        break;
    default:
        break;
    }
}

// Fills the record first, then makes the children, then the list entries, and selects last, since
// SvChoose looks up the chance and picture children by code. If the record cannot be allocated,
// *hdr->param stays null and later messages find no window record.
void SvCreate(const FrameMsgHdr* hdr, const GmSalvageCreate* create) {
    CInvSalvage* w = new (std::nothrow) CInvSalvage{};
    if (!w)
        return;
    *hdr->param = w;
    const unsigned id = hdr->frameId;
    w->frameId = id;
    // The default stands until the first present option replaces it below. With options 0, 7001,
    // 7002 the loop ends with chosen = 1.
    w->chosen = SALVAGE_ENTRY_MATERIALS;
    if (!create) {
        LogMsg(LOG_SEVERITY_WARNING, "GmSalvage: opened without a salvage record; nothing to choose");
    } else {
        w->firstItem = create->firstItem;
        w->salvaged = create->salvagedItem;
        w->toolId = create->kitItem;
        for (unsigned i = 0; i < SALVAGE_OPTIONS; ++i) {
            w->options[i] = create->options[i];
            if (w->options[i] && !SvKnown(w->options[i])) {
                LogMsg(LOG_SEVERITY_WARNING, "GmSalvage: option %u names item %u that is not known; left out", i,
                       w->options[i]);
                w->options[i] = 0;
            }
        }
    }
    w->stack = SvKnown(w->salvaged) && ItemCliGetItemQuantity(w->salvaged) > 1;
    if (!w->toolId)
        LogMsg(LOG_SEVERITY_WARNING, "GmSalvage: the salvage record names no kit");
    // Counted only after the record exists, to match the destroy branch, which counts down only
    // for a window that has a record. The count goes up even if making the list fails.
    if (s_windowCount++ == 0)
        s_windowImages = SvMakeList(SALVAGE_ART_WINDOW, SV_ART_FORMAT, SV_WINDOW_ART_FLAGS, 64, 64, 256, 64, SV_WINDOW_IMAGES);

    // Made without text; SvChoose fills it. The other code treats this child as optional and looks
    // it up each time.
    if (SvChanceTextWanted(w->salvaged))
        SvCreateMarkup(id, SALVAGE_CHILD_CHANCE, nullptr, L"Chance");
    if (unsigned cancel =
            FrameCreate(id, SALVAGE_BUTTON_STYLE_CANCEL, SALVAGE_CHILD_CANCEL, UiCtlBtnProc, nullptr, L"Cancel"))
        CtlBtnSetCodedText(cancel, TextEncodeId(SALVAGE_TEXT_CANCEL));
    if (unsigned salvage =
            FrameCreate(id, SALVAGE_BUTTON_STYLE, SALVAGE_CHILD_SALVAGE, UiCtlBtnProc, nullptr, L"Salvage"))
        CtlBtnSetCodedText(salvage, TextEncodeId(SALVAGE_TEXT_SALVAGE));
    {
        CtlImgImage image = {nullptr, {1, 1}, {0, 0}, {SV_PICTURE, SV_PICTURE}};
        if (s_windowImages)
            image.texture =
                FrameImageListGetDims(s_windowImages, SV_WINDOW_IMAGE_MATERIALS, &image.texSize, &image.texOrigin);
        // Created hidden, because an option is chosen first when there is one; SvChoose shows it
        // for the materials entry.
        if (unsigned picture = FrameCreate(id, 0, SALVAGE_CHILD_MATERIALS, CtlImgProc, &image, L"Materials"))
            FrameShow(picture, 0);
    }
    const unsigned list =
        FrameCreate(id, SALVAGE_LIST_STYLE, SALVAGE_CHILD_LIST, CtlFrameListSelectableProc, nullptr, L"Options");
    bool first = true;
    for (unsigned i = 0; i < SALVAGE_OPTIONS && list; ++i) {
        if (!w->options[i])
            continue;
        // The item id itself travels in the pointer-sized create parameter, and no memory is
        // passed. The entry reads it back as a uintptr_t.
        CtlFrameListAddItem(list, SALVAGE_ENTRY_STYLE, i, GmInvSalvageEntryProc, (void*)(uintptr_t)w->options[i]);
        if (first) {
            w->chosen = i;
            first = false;
        }
    }
    // The materials are offered only if the first item is known, has none of the 0x1100 flags, has
    // a formula, and the kit's value is not 6. SalvageResult in invslot.cpp tests the same
    // formula, value and flags for a drop.
    const bool noMaterials = !SvKnown(w->firstItem) ||
                             (ItemCliGetData(w->firstItem).flags & SALVAGE_FLAG_NO_MATERIALS) ||
                             ItemCliGetItemFormula(w->firstItem) == INV_ITEM_FORMULA_NONE ||
                             SvToolValue(w) == SALVAGE_TOOL_NO_CHANCE;
    if (!noMaterials && list) {
        // With flag 0x80000 the entry shows the salvaged item's own picture and tip, while
        // SvEntryFill still gives it the materials name. Otherwise 0 makes a plain materials
        // entry.
        const uint32_t self =
            SvKnown(w->salvaged) && (ItemCliGetData(w->salvaged).flags & SALVAGE_FLAG_SELF_MATERIALS) ? w->salvaged : 0;
        CtlFrameListAddItem(list, SALVAGE_ENTRY_STYLE, SALVAGE_ENTRY_MATERIALS, GmInvSalvageEntryProc,
                            (void*)(uintptr_t)self);
        w->materialsEntry = true;
    }
    // A stack takes precedence over the options: a stack of five items with one option still gets
    // the stack message.
    const unsigned message = w->stack ? SALVAGE_TEXT_STACK : SvAnyOption(w) ? SALVAGE_TEXT_OPTIONS : SALVAGE_TEXT_NO_OPTIONS;
    SvCreateMarkup(id, SALVAGE_CHILD_MESSAGE,
                 TextEncodeIdArgs(message, (unsigned)TEXT_PARAM_CODED1, SvNameOf(w->firstItem, SALVAGE_NAME_FLAGS_MESSAGE),
                                  0u),
                 L"Message");
    // Lets the window close itself when the kit leaves the client's item table.
    FrameRegisterMessage(id, ITEM_UI_ITEM_REMOVED);
    if (list && (w->chosen < SALVAGE_OPTIONS || w->materialsEntry)) {
        CtlFrameListSelectItem(list, w->chosen);
        // Called directly as well, so that the texts and the picture are right without relying on
        // the list to notify its parent about a selection made by code.
        SvChoose(w, w->chosen);
    }
}

// Lays the children out on width x height (place) or measures the height
// they occupy on that width.
float SvLayout(CInvSalvage* w, float width, float height, bool place) {
    const unsigned id = w->frameId;
    // The spacing follows the font: g is half a line. With f = 16, a message 32 high, a list of
    // 64, no picture, a short chance text and buttons of 24, y runs 40, 112, 168, 176 and the
    // result is 200.
    const float f = FrameGetFontHeight(id);
    const float g = f / 2;
    const FrameSizeF message = SvMeasure(id, SALVAGE_CHILD_MESSAGE, width);
    SvPlace(id, SALVAGE_CHILD_MESSAGE, 0, 0, width, message.h, place);
    float y = message.h + g;
    FrameSizeF cancel = SvMeasure(id, SALVAGE_CHILD_CANCEL, width);
    FrameSizeF salvage = SvMeasure(id, SALVAGE_CHILD_SALVAGE, width);
    // Raised to at least 100 each. On a width of 320 with short labels, cancel starts at 220 and
    // salvage at 120, to its left.
    cancel.w = cancel.w > SV_BUTTON_MIN_W ? cancel.w : SV_BUTTON_MIN_W;
    salvage.w = salvage.w > SV_BUTTON_MIN_W ? salvage.w : SV_BUTTON_MIN_W;
    const float buttons = cancel.h > salvage.h ? cancel.h : salvage.h;
    const FrameSizeF list = SvMeasure(id, SALVAGE_CHILD_LIST, width);
    SvPlace(id, SALVAGE_CHILD_LIST, 0, y, width, list.h, place);
    y += list.h + g;
    const unsigned picture = FrameGetChild(id, SALVAGE_CHILD_MATERIALS);
    // A shown picture adds g + 32 + g, which is 48 for g = 8. While hidden it takes no room, not
    // even the gaps.
    if (picture && FrameIsShown(picture)) {
        y += g;
        SvPlace(id, SALVAGE_CHILD_MATERIALS, 0, y, SV_PICTURE, SV_PICTURE, place);
        y += SV_PICTURE + g;
    }
    if (FrameGetChild(id, SALVAGE_CHILD_CHANCE)) {
        const FrameSizeF chance = SvMeasure(id, SALVAGE_CHILD_CHANCE, width);
        const float h = chance.h > SV_CHANCE_MIN_LINES * f ? chance.h : SV_CHANCE_MIN_LINES * f;
        SvPlace(id, SALVAGE_CHILD_CHANCE, 0, y, width, h, place);
        y += h;
    }
    y += g;
    // When placing, the buttons sit at the bottom of the real height, even if that is more than
    // the content needs. When measuring there is no height yet, so they follow the content.
    const float top = place ? height : y + buttons;
    SvPlace(id, SALVAGE_CHILD_CANCEL, width - cancel.w, top - buttons, cancel.w, buttons, place);
    SvPlace(id, SALVAGE_CHILD_SALVAGE, width - cancel.w - salvage.w, top - buttons, salvage.w, buttons, place);
    return y + buttons;
}

// ---- entries ----

struct CInvSalvageEntry {
    unsigned frameId;
    uint32_t item;
    bool selected;
    bool over;
};

CInvSalvageEntry* SvEntryOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<CInvSalvageEntry*>(*hdr->param) : nullptr;
}

// Rebuilds the entry for its item, both at creation and when the item is replaced. Old children go
// first because the child codes are reused and because a materials entry has no description.
void SvEntryFill(CInvSalvageEntry* e) {
    const unsigned id = e->frameId;
    for (unsigned child : {SALVAGE_ENTRY_CHILD_IMAGE, SALVAGE_ENTRY_CHILD_DESCRIPTION, SALVAGE_ENTRY_CHILD_NAME})
        if (unsigned old = FrameGetChild(id, child))
            FrameDestroy(old);
    const bool item = SvKnown(e->item);
    if (unsigned name = SvCreateMarkup(id, SALVAGE_ENTRY_CHILD_NAME, nullptr, L"Name")) {
        FrameSetTextStyle(name, SALVAGE_NAME_TEXT_STYLE);
        // Mouse flags are cleared on each child, so that a click lands on the entry frame, which
        // reports it to the list.
        FrameSetMouseFlags(name, 0, ~0u);
    }
    if (item) {
        GmCtlItemCreate create = {0, 0, e->item, 0};
        if (unsigned image = FrameCreate(id, 0, SALVAGE_ENTRY_CHILD_IMAGE, GmCtlItemImageProc, &create, L"Item"))
            FrameSetMouseFlags(image, 0, ~0u);
    } else {
        CtlImgImage image = {nullptr, {1, 1}, {0, 0}, {64, 64}};
        if (s_entryImages)
            image.texture = FrameImageListGetDims(s_entryImages, SV_ENTRY_IMAGE_MATERIALS, &image.texSize, &image.texOrigin);
        if (unsigned picture = FrameCreate(id, 0, SALVAGE_ENTRY_CHILD_IMAGE, CtlImgProc, &image, L"Materials"))
            FrameSetMouseFlags(picture, 0, ~0u);
    }
    const unsigned name = FrameGetChild(id, SALVAGE_ENTRY_CHILD_NAME);
    // The materials name is used for an entry without an item and for an item that is itself the
    // material. Neither gets a description, and SvEntryLayout takes the missing child as the sign
    // to place the name at the bottom.
    if (!item || (ItemCliGetData(e->item).flags & SALVAGE_FLAG_SELF_MATERIALS)) {
        if (name)
            CtlTextMlSetCodedText(name, TextEncodeId(SALVAGE_TEXT_MATERIALS));
    } else {
        const unsigned description = SvCreateMarkup(id, SALVAGE_ENTRY_CHILD_DESCRIPTION, nullptr, L"Description");
        if (description)
            FrameSetMouseFlags(description, 0, ~0u);
        const wchar_t* itemName = nullptr;
        const wchar_t* itemDescription = nullptr;
        // Name and description need the item's details. Without them both pointers stay null and
        // the texts stay empty.
        if (ItemCliIsDetailHigh(e->item))
            ItemCliGetItemName2(e->item, SALVAGE_NAME_FLAGS_ENTRY, 0, &itemName, &itemDescription);
        if (name && itemName)
            CtlTextMlSetCodedText(name, itemName);
        if (description && itemDescription)
            CtlTextMlSetCodedText(description, itemDescription);
    }
    // The tip is set or cleared on each fill, so an entry changed from an item to the materials
    // does not keep the old tip.
    if (item) {
        const GmTipItemCreate tip = {e->item, SALVAGE_TIP_FLAGS};
        FrameSetTip(id, 0, GmTipItemProc, &tip, sizeof(tip));
        FrameSetTipPlacement(id, SALVAGE_TIP_OWNER, SALVAGE_TIP_MODE, 0, 0);
    } else {
        FrameClearTip(id);
    }
    FrameRelayout(id);
}

void SvEntryCreateImages() {
    CompositeSummary summary = {};
    CompositeGetSummary(nullptr, &summary);
    // Picks one of two background sheets from a value in the local appearance, the same test
    // CreateBackground makes for the inventory slots, so both show matching art.
    const unsigned art =
        CharDataGetSlotValue(SV_SLOT_APPEARANCE_SLOT, summary.appearance) ? INV_SLOT_ART_BACK_A : INV_SLOT_ART_BACK_B;
    s_entrySlotImages = SvMakeList(art, SV_SLOT_IMAGE_FORMAT, 0, 52, 64, 260, 256, INV_SLOT_IMAGES);
    s_entryImages = SvMakeList(SALVAGE_ART_ENTRY, SV_ART_FORMAT, SV_ENTRY_ART_FLAGS, 64, 64, 256, 256, SV_ENTRY_IMAGES);
}

// Draws the background first and the highlight second. They share layer 0, so the order of these
// calls decides which is on top.
void SvEntryDraw(CInvSalvageEntry* e, const FrameContentRecord* record) {
    if (!record)
        return;
    const float g = FrameGetFontHeight(e->frameId) / 2;
    const float h = record->height;
    // Drawn only if the record's mask asks for this layer and the slot art was made. The rectangle
    // is 39 x 48 and ends g before y0 + h: with h = 64 and g = 8 it spans 8 to 56.
    if (e->selected && s_entrySlotImages && (record->layerMask & (1u << SV_ENTRY_BACK_LAYER))) {
        const FrameRectF rect = {record->frameRect.x0, record->frameRect.y0 + h - g - SV_ENTRY_PICTURE_H,
                                 record->frameRect.x0 + SV_ENTRY_PICTURE_W, record->frameRect.y0 + h - g};
        FrameAddContentModel(e->frameId, &rect, s_entrySlotImages, SV_ENTRY_SELECTED_BACKGROUND, SV_ENTRY_BACK_LAYER,
                             nullptr);
    }
    if (record->layerMask & (1u << SV_ENTRY_HIGHLIGHT_LAYER))
        UiArtDrawHighlight(e->frameId, &record->frameRect, SV_ENTRY_HIGHLIGHT_LAYER, e->selected, e->over, nullptr);
}

// Places the children or returns the height they need. With g = 8 and a width of 320 the text
// starts at 47 and is 320 - 47 - 8 = 265 wide.
float SvEntryLayout(CInvSalvageEntry* e, float width, float height, bool place) {
    const unsigned id = e->frameId;
    const float g = FrameGetFontHeight(id) / 2;
    const float textX = SV_ENTRY_PICTURE_W + g, textW = width - textX - g;
    SvPlace(id, SALVAGE_ENTRY_CHILD_IMAGE, 0, g, SV_ENTRY_PICTURE_W, SV_ENTRY_PICTURE_H, place);
    const FrameSizeF name = SvMeasure(id, SALVAGE_ENTRY_CHILD_NAME, textW);
    float used = g;
    if (FrameGetChild(id, SALVAGE_ENTRY_CHILD_DESCRIPTION)) {
        SvPlace(id, SALVAGE_ENTRY_CHILD_NAME, textX, g, textW, name.h, place);
        const FrameSizeF description = SvMeasure(id, SALVAGE_ENTRY_CHILD_DESCRIPTION, textW);
        SvPlace(id, SALVAGE_ENTRY_CHILD_DESCRIPTION, textX, g + name.h + g, textW, description.h, place);
        used += name.h + g + description.h;
    } else {
        // Aligns the lone name with the bottom of the picture: for height 64, g = 8 and a name 16
        // high, top is 40 and the name ends at 56, as the picture does.
        const float top = place ? height - g - name.h : g;
        SvPlace(id, SALVAGE_ENTRY_CHILD_NAME, textX, top, textW, name.h, place);
        used += name.h;
    }
    used += g;
    // An entry is at least as high as its picture with a gap on both sides. With g = 8 that is 64;
    // a name of 16 and a description of 32 need 72 and win.
    const float least = 2 * g + SV_ENTRY_PICTURE_H;
    return used > least ? used : least;
}

// Writes the size only if the query has a place for it; on false the callers fall back to the
// default procedure.
bool SvAnswerSize(uintptr_t param1, float width, float height) {
    const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
    if (!q || !q->result)
        return false;
    *q->result = FrameSizeF{width, height};
    return true;
}

}  // namespace

unsigned GmSalvageChance(unsigned ranks, unsigned toolValue) {
    if (toolValue == SALVAGE_TOOL_NO_CHANCE)
        return 0;
    // Worked through: 0 ranks give 50, 1 gives 47, 5 give 35 and 16 give 2. With 17 the value is
    // about -1, and the test below turns it into 0 before the conversion to unsigned.
    const double chance = (0.5 - (double)SALVAGE_RANK_FACTOR * ranks) * 100;
    // Many ranks would give a negative chance: none is shown as 0.
    return chance > 0 ? (unsigned)trunc(chance) : 0u;
}

// Adds the ranks of both tracks, so ranks 3 and 2 count as 5. A track without a value, or beyond
// the titles held, adds nothing.
unsigned GmSalvageTitleRanks() {
    const CharClientContext* context = CharCliGetContext();
    unsigned ranks = 0;
    for (unsigned track : {(unsigned)SALVAGE_TITLE_TRACK_A, (unsigned)SALVAGE_TITLE_TRACK_B}) {
        if (!CharCliGetTitleValue(track) || track >= context->titles.size())
            continue;
        // The title's first word is an index into titleTiers, so it is checked against the table's
        // size before use.
        const uint32_t tier = context->titles[track].words[0];
        if (tier >= context->titleTiers.size()) {
            LogMsg(LOG_SEVERITY_WARNING, "GmSalvage: title %u names tier %u that is not known; rank 0", track, tier);
            continue;
        }
        ranks += context->titleTiers[tier].rank;
    }
    return ranks;
}

// Returns true only if a live window filled the state. The class check keeps the private message
// from reaching a frame of another kind, which could read the pointer differently.
bool GmSalvageGetState(unsigned frameId, GmSalvageState* out) {
    if (!out || !frameId || !FrameIsValid(frameId) || !FrameHasClass(frameId, GmSalvageProc))
        return false;
    *out = {};
    return FrameSendMessage(frameId, SALVAGE_MSG_STATE, (uintptr_t)out, 0) == 1;
}

int GmSalvageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    CInvSalvage* w = SvWindowOf(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // param1 points to the create parameter, which is itself a pointer to the record. Either
        // may be null, and SvCreate then opens an empty window. A repeated create message keeps
        // the first record.
        if (!w)
            SvCreate(hdr, param1 ? *reinterpret_cast<const GmSalvageCreate* const*>(param1) : nullptr);
        break;
    case SALVAGE_MSG_STATE:
        if (GmSalvageState* out = reinterpret_cast<GmSalvageState*>(param1))
            if (w) {
                *out = {w->chosen, w->stack, w->materialsEntry, w->chance};
                return 1;
            }
        return 0;
    case FRAME_MSG_CLOSE_QUERY:
        // A close is a cancel: the cancel button says so to the server.
        if (int* veto = reinterpret_cast<int*>(param2))
            *veto = 1;
        // Goes through the button so that a close takes the same path as a click, via SvNotify to
        // SvCancel. The window may be gone afterwards, so nothing below uses w.
        if (unsigned cancel = FrameGetChild(hdr->frameId, SALVAGE_CHILD_CANCEL))
            FrameSendMessage(cancel, CTL_BTN_MSG_CLICK, 0, 0);
        return 0;
    case ITEM_UI_ITEM_REMOVED:
        // The second word names the item that left. If it is the kit, the window closes without
        // sending a request.
        if (const uint32_t* words = reinterpret_cast<const uint32_t*>(param1)) {
            if (w && !w->toolId)
                LogMsg(LOG_SEVERITY_WARNING, "GmSalvage: an item left while no kit is set");
            else if (w && words[1] == w->toolId)
                FrameDestroy(hdr->frameId);
        }
        return 0;
    case FRAME_MSG_DESTROY:
        if (w) {
            // Saved before the delete, because the broadcast below still needs it.
            const bool stack = w->stack;
            delete w;
            *hdr->param = nullptr;
            if (s_windowCount && --s_windowCount == 0)
                SvReleaseList(&s_windowImages);
            if (!stack) {
                // A slot's salvage drop sends this same message id with an item and a kit; two
                // zeros name neither and mark the end. For a stack nothing is sent.
                const uint32_t ended[2] = {0, 0};
                FrameBroadcastMessage(SALVAGE_BROADCAST_ENDED, (uintptr_t)ended, 0);
            }
        }
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (w) {
                SvNotify(w, n);
                return 1;
            }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (w && r->clientWidth > 0 && r->clientHeight > 0)
                SvLayout(w, r->clientWidth, r->clientHeight, true);
        return 1;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (!w)
                break;
            // Uses the offered width up to 320: 200 stays 200, while 500 and 0 both become 320.
            const float width = q->availWidth > 0 && q->availWidth < SV_WINDOW_NATURAL_W ? q->availWidth
                                                                                         : SV_WINDOW_NATURAL_W;
            if (SvAnswerSize(param1, width, SvLayout(w, width, 0, false)))
                return 1;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmInvSalvageEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    CInvSalvageEntry* e = SvEntryOf(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (!e) {
            e = new (std::nothrow) CInvSalvageEntry{};
            if (!e)
                return 0;
            e->frameId = hdr->frameId;
            // The parameter holds the item id itself, not a pointer to a record as the window's
            // does.
            e->item = param1 ? (uint32_t)*reinterpret_cast<const uintptr_t*>(param1) : 0;
            *hdr->param = e;
            if (s_entryCount++ == 0)
                SvEntryCreateImages();
            FrameRegisterMessage(hdr->frameId, UI_MSG_ITEM_ICON_DROPPED);
            SvEntryFill(e);
        }
        break;
    case FRAME_MSG_DESTROY:
        if (e) {
            delete e;
            *hdr->param = nullptr;
            if (s_entryCount && --s_entryCount == 0) {
                SvReleaseList(&s_entrySlotImages);
                SvReleaseList(&s_entryImages);
            }
        }
        break;
    case FRAME_MSG_CONTENT:
        if (e)
            SvEntryDraw(e, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_BUTTON_DOWN:
        // The entry does not mark itself selected. It reports the press to the list, and its look
        // changes when the list sends back the selected or deselected message.
        if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1))
            if (m->button == 0)
                FrameNotify(hdr->frameId, SALVAGE_ENTRY_NOTIFY_SELECT, 0, 0);
        return 1;
    case FRAME_MSG_MOUSE_OVER:
        if (e) {
            e->over = param1 != 0;
            FrameInvalidate(hdr->frameId);
        }
        break;
    case CTL_FRAMELIST_ITEM_MSG_DESELECTED:
    case CTL_FRAMELIST_ITEM_MSG_SELECTED:
        if (e) {
            e->selected = hdr->msgId == CTL_FRAMELIST_ITEM_MSG_SELECTED;
            FrameInvalidate(hdr->frameId);
        }
        return 1;
    case SALVAGE_ENTRY_MSG_SET_ITEM:
        if (e) {
            e->item = (uint32_t)param1;
            SvEntryFill(e);
        }
        return 1;
    case UI_MSG_ITEM_ICON_DROPPED:
        // Redraws only the entry that shows this item; an entry without an item ignores the
        // message even when param1 is 0.
        if (e && e->item && (uint32_t)param1 == e->item)
            FrameInvalidate(hdr->frameId);
        return 0;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (e && r->clientWidth > 0)
                SvEntryLayout(e, r->clientWidth, r->clientHeight, true);
        return 1;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (!e)
                break;
            // An entry takes the full offered width, with no cap, and falls back to 320 when none
            // is offered.
            const float width = q->availWidth > 0 ? q->availWidth : SV_WINDOW_NATURAL_W;
            if (SvAnswerSize(param1, width, SvEntryLayout(e, width, 0, false)))
                return 1;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
