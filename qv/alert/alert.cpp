// The alert window and its two layouts.
#include "qv/alert/alert.h"

#include "base/services/url.h"
#include "engine/gr/grdev.h"
#include "qv/const/consttextemb.h"

namespace {

const uint32_t FACE = 0xFFECE9D8u;
const uint32_t BLACK = 0xFF000000u;
const uint32_t LINK_NORMAL = 0xFF003399u;
const uint32_t LINK_HOVER = 0xFFFF3300u;
const unsigned URL_CHARS = 260;

// Returns a link control even for URL_ID_NONE, so command() has to test the id again before it
// opens anything. The buffer can live on the stack because AlertCtl keeps its own copy of the
// text.
AlertCtl* MakeLink(unsigned urlId, int top, int bottom) {
    char url[URL_CHARS + 1];
    // Keeps the buffer terminated when UrlGet is skipped; the control measures this string when it
    // copies it.
    url[0] = 0;
    if (urlId != URL_ID_NONE)
        UrlGet(urlId, sizeof(url), url);
    return new AlertCtlLink(ALERT_ID_LINK, 16, top, 584, bottom, LINK_NORMAL, LINK_HOVER, 0, url);
}

} // namespace

AlertWindow::AlertWindow(unsigned urlId_)
    : AlertDialog(ConstTextEmbGet(52), ALERT_WIDTH, ALERT_HEIGHT), urlId(urlId_), answer(false) {}

void AlertWindow::command(unsigned id) {
    switch (id) {
    case ALERT_ID_LINK:
        // The game window would cover the browser.
        if (GrDeviceHasDefault()) {
            if (HWND game = GrDeviceGetWindow(nullptr))
                OsWindowMinimize(game);
        }
        if (urlId != URL_ID_NONE)
            UrlOpen(urlId);
        break;
    case ALERT_ID_OK:
    case ALERT_ID_NO:
        // release() still clears flags on the controls after this call returns, so the object has
        // to outlive its native window; AlertShow or AlertAsk deletes it once closed has ended the
        // loop in AlertRun.
        OsWindowDestroy(this);
        closed = true;
        answer = id == ALERT_ID_OK;
        break;
    default:
        break;
    }
}

AlertWindow* AlertCreateShow(const char* text, unsigned urlId) {
    AlertWindow* alert = new AlertWindow(urlId);
    // Drawing follows list order, so the panel comes first and the rest lands on it. The button is
    // the first tab stop and gets the initial focus. The cast gives the terminator the pointer
    // type that va_arg reads.
    AlertDialogAddControls(alert, new AlertCtlPanel(0, 0, 0, 600, 200, FACE),
                           new AlertCtlText(0, 16, 16, 584, 128, BLACK, OS_TEXT_WRAP, text),
                           new AlertCtlButton(ALERT_ID_OK, 262, 167, 338, 190, FACE, BLACK,
                                              ALERT_CTL_FALLBACK_DEFAULT, ConstTextEmbGet(55)),
                           MakeLink(urlId, 128, 144), (AlertCtl*)nullptr);
    return alert;
}

AlertWindow* AlertCreateAsk(const char* text1, const char* text2, unsigned urlId) {
    AlertWindow* alert = new AlertWindow(urlId);
    // Two 76-pixel buttons with a gap of 8 take 160 pixels, so they start at (600 - 160) / 2 =
    // 220. Yes precedes No in the list, so it has the first focus and Enter answers true.
    AlertDialogAddControls(alert, new AlertCtlPanel(0, 0, 0, 600, 200, FACE),
                           new AlertCtlText(0, 16, 16, 584, 96, BLACK, OS_TEXT_WRAP, text1),
                           new AlertCtlText(0, 16, 128, 584, 144, BLACK, OS_TEXT_WRAP, text2),
                           new AlertCtlButton(ALERT_ID_OK, 220, 167, 296, 190, FACE, BLACK,
                                              ALERT_CTL_FALLBACK_DEFAULT, ConstTextEmbGet(53)),
                           new AlertCtlButton(ALERT_ID_NO, 304, 167, 380, 190, FACE, BLACK, 0, ConstTextEmbGet(54)),
                           MakeLink(urlId, 96, 128), (AlertCtl*)nullptr);
    return alert;
}

void AlertRun(AlertWindow* alert) {
    // Another native window (a splash) may outlive this one: the loop also
    // ends when this window is gone.
    while (!alert->closed && OsWindowGetHandle(alert)) {
        if (!OsWindowPumpMessages(true))
            break;
    }
}

void AlertShow(const char* text, unsigned urlId) {
    AlertWindow* alert = AlertCreateShow(text, urlId);
    AlertRun(alert);
    delete alert;
}

bool AlertAsk(const char* text1, const char* text2, unsigned urlId) {
    AlertWindow* alert = AlertCreateAsk(text1, text2, urlId);
    AlertRun(alert);
    bool answer = alert->answer;
    delete alert;
    return answer;
}
