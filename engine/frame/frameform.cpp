// Form queries.  The form files and the control specs they hand out come
// later; until then a frame that somehow carries a spec is logged once and
// answered as one without.
#include "engine/frame/frameform.h"
#include "base/rtl/log.h"
#include "engine/frame/frameint.h"

static FormPair NoForm(const Frame* frame) {
    if (frame && (frame->m_ctlSpec != -1 || frame->m_formHash != 0xFFFFFFFFu))
        LogMsgOnceA(2, __FILE__, __LINE__, "Form: control specs are not built");
    return FormPair{0, 0};
}

FormPair FormGetDefSize(const Frame* frame) { return NoForm(frame); }
FormPair FormGetMinSize(const Frame* frame) { return NoForm(frame); }
FormPair FormGetSize(const Frame* frame, FormPair) { return NoForm(frame); }
FormPair FormGetPos(const Frame* frame, FormPair, FormPair, FormPair) { return NoForm(frame); }
