// The client's message box for times when the game's own interface cannot
// be used (before the graphics device exists, when it cannot be created,
// after a driver error): a small native window with a text, a web link and
// push buttons, run modally on the calling thread with its own pump.
#pragma once
#include "qv/alert/alertctl.h"

enum : unsigned {
    ALERT_WIDTH = 600,
    ALERT_HEIGHT = 200,
    ALERT_ID_LINK = 1,
    ALERT_ID_OK = 2,        // OK or Yes
    ALERT_ID_NO = 3,
};

// A message with an OK button and a link to the page of a URL id.
void AlertShow(const char* text, unsigned urlId);
// A question answered Yes (true) or No; false too when the window was closed
// otherwise.
bool AlertAsk(const char* text1, const char* text2, unsigned urlId);

// The alert window itself, for the two entry points above.
class AlertWindow : public AlertDialog {
public:
    explicit AlertWindow(unsigned urlId);
    void command(unsigned id) override;
    unsigned urlId;
    bool answer;
};

// Builds the window of AlertShow / AlertAsk with its controls.
AlertWindow* AlertCreateShow(const char* text, unsigned urlId);
AlertWindow* AlertCreateAsk(const char* text1, const char* text2, unsigned urlId);
// Pumps messages until the alert is closed or its window is gone.
void AlertRun(AlertWindow* alert);
