// The download-error window.
#include "qv/download/dnerror.h"

#include "base/os/win32/exe/exe.h"
#include "qv/const/consttextemb.h"
#include "qv/download/dnctl.h"
#include "qv/download/dndlg.h"

namespace {

const unsigned DNERROR_TEXT_OK = 13;
const unsigned ID_OK = 1;
const unsigned DNERROR_PUMP_SLEEP_MS = 10;

class DnErrorWindow : public DnDialog {
public:
    DnErrorWindow() : DnDialog(true) {}
    // The button only sets the flag; the loop in DnErrorShow sees it after the pump returns and
    // ends.
    void command(unsigned id) override {
        if (id == ID_OK)
            closed = true;
    }
};

} // namespace

// Blocks the caller until the window is dismissed. The window lives on the stack, while its
// controls are allocated and handed over to it.
void DnErrorShow(const char* text) {
    DnErrorWindow window;
    AlertDialogAddControls(&window, DnCtlMakeBackground(), DnCtlMakeLogo(),
                           new AlertCtlPanel(0, 28, 154, 484, 296, 0xF0804040u),
                           new DnCtlFrame(28, 154, 484, 296, 0xFF404040u),
                           new AlertCtlText(0, 36, 162, 476, 290, 0xFFFFFFFFu, OS_TEXT_WRAP, text),
                           new AlertCtlButton(ID_OK, 388, 258, 468, 282, 0xFFD4D0C8u, 0xFF000000u,
                                              ALERT_CTL_FALLBACK_DEFAULT, ConstTextEmbGet(DNERROR_TEXT_OK)),
                           (AlertCtl*)nullptr);
    // Closing the window counts as OK.
    while (!window.closed && OsWindowGetHandle(&window)) {
        // The pump does not wait for messages, so the sleep below is what keeps this loop from
        // spinning. A false result ends the loop even if OK was never pressed.
        if (!OsWindowPumpMessages(false))
            break;
        ExeSleep(DNERROR_PUMP_SLEEP_MS);
    }
}
