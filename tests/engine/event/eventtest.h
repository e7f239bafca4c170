// Event engine tests: a context of the test's own thread, stepped by the
// test with millisecond times it chooses (never scheduled by the workers).
#pragma once
#include <gtest/gtest.h>

#include "base/rtl/prop.h"
#include "engine/event/eventint.h"

class EventTestContext {
public:
    // A started context whose clocks begin at startMs.
    explicit EventTestContext(unsigned startMs = 1000) {
        m_prop = PropContextCreate(PROP_CREATE_INTERACTIVE);
        m_context = EventContextFromProp(m_prop);
        PropContextSet(m_prop);
        EventQueueSetLive(&m_context->m_posted, true);
        m_context->m_lastStepMs = m_context->m_createMs = startMs;
        EventStartRecord start = {0x01D0000000000000ull, startMs, 0};
        EventContextDispatch(m_context, EVENT_START, sizeof(start), &start, false, true);
    }
    ~EventTestContext() {
        if (m_prop) {
            PropContextSet(m_prop);
            PropContextDestroy(m_prop);
        }
        PropContextSet(nullptr);
    }
    EventContext* operator->() const { return m_context; }
    EventContext* Get() const { return m_context; }

    // One step at the given time; false when the step ended the context.
    bool Step(unsigned nowMs) {
        if (!m_prop)
            return false;
        bool kept = EventContextStep(m_context, nowMs) != 0;
        if (!kept)
            m_prop = nullptr;       // destroyed by the step
        return kept;
    }

private:
    PropContext* m_prop;
    EventContext* m_context;
};
