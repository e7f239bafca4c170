// The download windows' dialog: a native window of 512 x 360 titled with
// the product name, on the alert window's dialog framework, with a state
// value and the operations the update flow and the disc installer drive.
#pragma once
#include <stdint.h>

#include "net/filecli/fcapi.h"
#include "qv/alert/alertctl.h"

enum : unsigned {
    DN_DIALOG_WIDTH = 512,
    DN_DIALOG_HEIGHT = 360,
};

class DnDialog : public AlertDialog {
public:
    // closable: the window has a close box.
    explicit DnDialog(bool closable);

    void message(const OsMsg& osMsg) override;
    // The platform reported that a device or medium arrived.
    virtual void deviceArrival() {}
    // One step of the update flow with the file client's state and
    // progress; false ends the flow.
    virtual bool update(unsigned fileCliState, const FileCliProgress& progress);
    // Whether the window is ready for the program file.
    virtual bool ready() { return false; }

    int state;      // the window's state, or its result
};

// Replaces the data of the control with that key (a text for the text
// kinds) and sets the redraw flag.
void DnDialogSetData(DnDialog* dialog, unsigned key, const void* data, unsigned size);
void DnDialogSetText(DnDialog* dialog, unsigned key, const char* text);
void DnDialogSetValue(DnDialog* dialog, unsigned key, uint32_t value);
// Destroys every control, last first.
void DnDialogClearControls(DnDialog* dialog);
// One pass of the native pump (waiting for a message when asked); false
// when the dialog's own window is gone (closed) or no native window is left.
bool DnDialogPump(DnDialog* dialog, bool wait);
