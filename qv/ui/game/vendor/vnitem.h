// The merchant item entry: the row that stands for one item in a merchant
// page's list and in the player inventory view, and, in its detail form,
// the panel that describes the item a page has selected.
//
// An entry shows the item's picture, its name and a selection highlight;
// the detail form adds the item's description in a scrolling view.  Its
// controller (VnItemEntry) is a class the pages derive from: they adjust
// the name flags, extend the refresh (a price, a quantity edit) or attach
// another tip, and create the same children with CreateChildren.  Pages
// pass items around by the item record {item id}.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "qv/ui/uictl.h"

// Item record: the create parameter of an entry (a pointer to it), the
// record of message 75 and what message 73 writes.
struct VnItemInfo {
    uint32_t itemId;
};

enum : unsigned {
    // Style bits of the entry's own frame.
    VN_ITEM_STYLE_DETAIL = 0x1000,      // the detail form: description, no hover highlight, no tip
    VN_ITEM_STYLE_FORM = 0x2000,        // apply "VnItem-Detail" or "VnItem" on create

    // Children.
    VN_ITEM_CHILD_IMAGE = 0,            // "ImgItem": the item picture
    VN_ITEM_CHILD_SELECTION = 1,        // "Selection": the selection highlight
    VN_ITEM_CHILD_DESC = 2,             // "TxtDesc": detail form only, a view of a mark-up text
    VN_ITEM_CHILD_NAME = 3,             // "TxtName": the name, mark-up text

    // Class messages (param1, param2).
    VN_ITEM_MSG_DESELECT = 70,
    VN_ITEM_MSG_SELECT = 71,
    VN_ITEM_MSG_FORGET = 72,            // the item id becomes 0; nothing redrawn
    VN_ITEM_MSG_GET_INFO = 73,          // param2 VnItemInfo*
    VN_ITEM_MSG_GET_ITEM = 74,          // param2 uint32_t*
    VN_ITEM_MSG_SET_ITEM = 75,          // param1 const VnItemInfo*
    VN_ITEM_MSG_SET_COUNT = 76,         // param1 display count (0 none)

    // Notifications raised to the parent (param1 0).
    VN_ITEM_NOTIFY_CLICKED = 7,
    VN_ITEM_NOTIFY_DOUBLE_CLICKED = 8,

    // Name-composer flags of the refresh: with a display count, without.
    VN_ITEM_NAME_FLAGS_COUNT = 0x4F,
    VN_ITEM_NAME_FLAGS = 0x4D,
    // Picture marks (the picture's message 73): plain, and an item worn or
    // in an equipment set.
    VN_ITEM_MARKS = 0x02,
    VN_ITEM_MARKS_EQUIPPED = 0x42,
    // The item tip's name-composer flags.
    VN_ITEM_TIP_FLAGS = 0xFF,
    // Format flags of the name (its message 80) and the text style of the
    // name in the detail form.
    VN_ITEM_NAME_FORMAT = 16,
    VN_ITEM_DETAIL_TEXT_STYLE = 7,
    // Text ids.
    VN_ITEM_TEXT_EMPTY = 1,             // a missing description
};

// The entry controller.  Derived entries override the virtual operations
// and call the base ones; their procedures use UiCtlInstance<Derived>.
class VnItemEntry : public CUiCtl {
public:
    virtual ~VnItemEntry() = default;
    // May change the name-composer flags before the name is composed.
    virtual void AdjustNameFlags(unsigned* flags);
    // The picture marks and the texts; derived entries extend it.
    virtual void Refresh(bool itemChanged);
    // Attaches the item tool tip (not in the detail form).
    virtual void AttachTip();

    // The children of the entry, in the order 0, 3, 1, 2 (2 only in the
    // detail form), and the form when the style asks for it.
    void CreateChildren();
    // Shows an item: the picture, the tip, a refresh.
    void SetItem(uint32_t itemId);
    // Sends the picture its marks.
    void UpdatePictureMarks();
    bool IsDetail() const;

    void OnCreate(uintptr_t createParam) override;
    void OnMouseDown(uintptr_t record) override;
    void OnMouseOver(uintptr_t over) override;
    void OnMoved(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    uint32_t m_itemId = 0;
    uint32_t m_displayCount = 0;
};

int VnItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Senders of the entry's messages with a result; the others go through the
// shared senders (ctlsend.h): CtlSend72 forgets the item, CtlSetValue75
// shows the item of a record, CtlSetValue76 sets the display count.
uint32_t VnItemGetItemId(unsigned entry);
void VnItemGetItemInfo(unsigned entry, VnItemInfo* info);
