// The download windows' dialog.
#include "qv/download/dndlg.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "qv/const/consttextemb.h"
#include "qv/download/dnctl.h"

namespace {

const unsigned TEXT_PRODUCT_NAME = 27;

// The first match wins. Controls made with id 0, such as the background and the frame, share that
// key, so a control to be updated needs an id of its own.
AlertCtl* FindKey(DnDialog* dialog, unsigned key) {
    for (AlertCtl* control : dialog->controls)
        if (control->id == key)
            return control;
    return nullptr;
}

} // namespace

DnDialog::DnDialog(bool closable)
    : AlertDialog(ConstTextEmbGet(TEXT_PRODUCT_NAME), DN_DIALOG_WIDTH, DN_DIALOG_HEIGHT, closable), state(0) {}

void DnDialog::message(const OsMsg& osMsg) {
    // An event with value 0 still goes to the base class.
    if (osMsg.type == OS_MSG_DEVICE_CHANGE && osMsg.value) {
        deviceArrival();
        return;
    }
    AlertDialog::message(osMsg);
}

// The base version ignores both arguments and lets the flow run for as long as the window exists.
bool DnDialog::update(unsigned fileCliState, const FileCliProgress& progress) {
    (void)fileCliState;
    (void)progress;
    return DnDialogPump(this, false);
}

void DnDialogSetData(DnDialog* dialog, unsigned key, const void* data, unsigned size) {
    AlertCtl* control = FindKey(dialog, key);
    ASSERT(control);
    if (!control)
        return;
    if (DnCtl* dnCtl = dynamic_cast<DnCtl*>(control)) {
        dnCtl->setData(data, size);
    } else {
        // The text kinds keep their data as a zero-terminated text.
        char* text = new char[size + 1];
        // A null text arrives here with size 0 and becomes an empty string.
        if (size)
            memcpy(text, data, size);
        text[size] = 0;
        // The old text is freed only after the copy, so data may point into it. The control owns
        // its text as an array from new[].
        delete[] control->text;
        control->text = text;
    }
    dialog->redraw = true;
}

void DnDialogSetText(DnDialog* dialog, unsigned key, const char* text) {
    DnDialogSetData(dialog, key, text, text ? (unsigned)strlen(text) : 0);
}

void DnDialogSetValue(DnDialog* dialog, unsigned key, uint32_t value) {
    DnDialogSetData(dialog, key, &value, sizeof(value));
}

void DnDialogClearControls(DnDialog* dialog) {
    for (unsigned i = dialog->controls.Count(); i-- > 0;)
        delete dialog->controls[i];
    dialog->controls.Clear();
    dialog->redraw = true;
}

bool DnDialogPump(DnDialog* dialog, bool wait) {
    if (!OsWindowGetHandle(dialog))
        return false;
    if (!OsWindowPumpMessages(wait))
        return false;
    // The handle is checked again because a message handled by the pump may have closed the
    // window.
    return OsWindowGetHandle(dialog) != nullptr;
}
