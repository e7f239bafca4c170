// Drop menu: a pop-up menu behind a button.
//
// The owner creates the menu with a button of its choice.  When the user
// opens the button the menu creates its entry list (child CTL_LIST_ENTRIES,
// present only while open) anchored at the menu and asks the owner to fill
// it (notification 6); clicking an entry closes the list and reports the
// entry's value (notification 7).  The owner fills the list anew on every
// opening.  Closing locks the button for one frame, so the click that
// closed the list never reopens it.
//
// UiCtlDropMenuButtonProc is the toggle button most owners give the menu;
// game windows also use it as a base class.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "qv/ui/uictl.h"

// Children of the menu.
enum : unsigned {
    CTL_DROPMENU_BUTTON = 0,
    CTL_LIST_ENTRIES = 1,
};

// Control messages of the menu.
enum : unsigned {
    UI_DROPMENU_MSG_ADD = 70,            // param1 const UiDropMenuEntry* (list open)
    UI_DROPMENU_MSG_ADD_DISABLED = 71,   // param1 const UiDropMenuEntry* (list open)
    UI_DROPMENU_MSG_ADD_CUSTOM = 72,     // param2 item procedure, 0 = the divider (list open)
    UI_DROPMENU_MSG_GET_BUTTON = 73,     // param2 unsigned* button frame
    UI_DROPMENU_MSG_REFILL = 74,         // while open: empties the list and asks for entries again
    UI_DROPMENU_MSG_BUTTON_VALUE = 75,   // param1 forwarded to the button as its message 71
};

// Notifications of the menu to its owner.
enum : unsigned {
    UI_DROPMENU_NOTIFY_FILL = 6,         // the list is open and empty: add the entries now
    UI_DROPMENU_NOTIFY_CHOSEN = 7,       // value 1 = the chosen entry's value
};

// Control messages and notifications of the button.
enum : unsigned {
    UI_DROPMENU_BTN_MSG_HIGHLIGHT = 70,  // param1 boolean
    UI_DROPMENU_BTN_MSG_VALUE = 71,      // param1 value
    UI_DROPMENU_BTN_MSG_OPEN = 72,       // param1 boolean
    UI_DROPMENU_BTN_NOTIFY_CLOSED = 6,   // closed by a click
    UI_DROPMENU_BTN_NOTIFY_OPENED = 7,   // opened by a click
    UI_DROPMENU_BTN_SIZE_MAX = 24,       // the button is a square of at most this side
};

// Notification of an entry: the left button was released on it.
enum : unsigned { UI_DROPMENU_ENTRY_NOTIFY_CHOSEN = 6 };

// Item code of a custom item of the list (entries have code 0).
enum : unsigned { UI_DROPMENU_ITEM_CUSTOM = 1 };

// Create parameter of the menu.
struct UiDropMenuCreate {
    FRAMEPROC buttonProc;
    void* buttonCreateParam;             // the button's first word is its value
};

// Create parameter of an entry (the entry record from its second word on).
struct UiDropMenuEntryCreate {
    FRAMEPROC entryProc;                 // null: UiCtlDropMenuEntryProc
    FRAMEPROC iconProc;                  // null: no icon
    void* iconCreateParam;
    const wchar_t* label;                // coded text; null: no label
};

// Messages 70 and 71.
struct UiDropMenuEntry {
    uint32_t value;                      // kept as the entry frame's user value
    UiDropMenuEntryCreate create;
};

int UiCtlDropMenuProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlDropMenuEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The toggle button: flags (highlighted, open) and a value, drawn as
// standard elements 1-5 that the frame's other classes render (a derived
// window, or the frame system's default elements).  Its frame user value
// is the menu's one-frame lock.
class UiCtlDropMenuButton : public CUiCtl {
public:
    enum : uint32_t { FLAG_HIGHLIGHTED = 0x1, FLAG_OPEN = 0x2 };
    // Standard elements and the layers they are drawn on.
    enum : unsigned {
        ELEMENT_OPEN_BACK = 1,
        ELEMENT_CLOSED_BACK = 2,
        ELEMENT_HIGHLIGHT = 3,
        ELEMENT_OPEN_VALUE = 4,
        ELEMENT_CLOSED_VALUE = 5,
    };

    void OnCreate(uintptr_t param1) override;
    void OnMouseDown(uintptr_t param1) override;
    void OnMouseOver(uintptr_t param1) override;
    void OnBuildContent(uintptr_t param1) override;
    void OnSizeQuery(uintptr_t param1) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    uint32_t m_flags = 0;
    uint32_t m_value = 0;

protected:
    void SetFlag(uint32_t flag, bool on);
};

int UiCtlDropMenuButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
