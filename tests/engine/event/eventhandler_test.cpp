// Handler chains: priorities, the stop word and the dispatch cursor.
#include <string>

#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

const unsigned TEST_ID = 20;

std::string s_calls;
// Counts handler calls across nested dispatches too, so an action can pick out one exact call.
int s_entries;
// Extra action of a case, run in every handler call after it is logged.
void (*s_action)(char letter, const EventHdr& hdr);

// The letter is logged and the call counted before the action runs. An outer handler's letter
// therefore precedes those of any dispatch its action starts, and the action sees a count that
// includes its own call.
void Log(char letter, const EventHdr& hdr) {
    s_calls += letter;
    ++s_entries;
    if (s_action)
        s_action(letter, hdr);
}
void HandlerA(const EventHdr& hdr, const void*) { Log('A', hdr); }
void HandlerB(const EventHdr& hdr, const void*) { Log('B', hdr); }
void HandlerC(const EventHdr& hdr, const void*) { Log('C', hdr); }
void HandlerD(const EventHdr& hdr, const void*) { Log('D', hdr); }
void HandlerE(const EventHdr& hdr, const void*) { Log('E', hdr); }

// One row of the table. The members are plain function pointers, so the lambdas in the rows cannot
// capture and work through the file's statics. A null action means the handlers just log.
struct ChainCase {
    const char* name;
    void (*setup)();
    void (*action)(char letter, const EventHdr& hdr);
    const char* expected;       // calls of one dispatch
};

// Registers on the active context, so a context must exist before a row's setup runs.
void Set(EventHandler h, int priority) { EventSetHandler(TEST_ID, h, priority); }

const ChainCase s_cases[] = {
    {"higher priority first, equal in registration order",
     [] { Set(HandlerA, 0); Set(HandlerB, 1); Set(HandlerC, 1); }, nullptr, "BCA"},
    {"negative priorities sort below zero",
     [] { Set(HandlerA, -5); Set(HandlerB, 0); Set(HandlerC, -1); }, nullptr, "BCA"},
    {"one procedure registered twice runs twice",
     [] { Set(HandlerA, 0); Set(HandlerA, 0); }, nullptr, "AA"},
    {"remove takes the first registration only",
     [] { Set(HandlerA, 0); Set(HandlerB, 0); Set(HandlerA, 0); EventRemoveHandler(TEST_ID, HandlerA); },
     nullptr, "BA"},
    {"removing a missing registration is no error",
     [] { Set(HandlerA, 0); EventRemoveHandler(TEST_ID, HandlerE); }, nullptr, "A"},
    {"stop word ends the dispatch",
     [] { Set(HandlerA, 1); Set(HandlerB, 0); },
     [](char letter, const EventHdr& hdr) { if (letter == 'A') *hdr.stop = 1; }, "A"},
    {"lower priority added during the dispatch runs in it",
     [] { Set(HandlerA, 1); },
     [](char letter, const EventHdr&) { if (letter == 'A') Set(HandlerD, 0); }, "AD"},
    {"higher priority added during the dispatch waits for the next",
     [] { Set(HandlerA, 0); },
     [](char letter, const EventHdr&) { if (letter == 'A') Set(HandlerD, 5); }, "A"},
    {"a handler removes itself and a later one",
     [] { Set(HandlerA, 0); Set(HandlerB, 0); Set(HandlerC, 0); },
     [](char letter, const EventHdr&) {
         // A is the handler running at this moment, and B would be next. The dispatch must survive
         // losing both nodes and go on with C, which gives "AC".
         if (letter == 'A') {
             EventRemoveHandler(TEST_ID, HandlerA);
             EventRemoveHandler(TEST_ID, HandlerB);
         }
     },
     "AC"},
    {"nested dispatch of the same id stops at the outer cursor",
     [] { Set(HandlerA, 0); Set(HandlerB, 0); Set(HandlerC, 0); },
     [](char letter, const EventHdr&) {
         // The count limits this to the second call, or B would dispatch without end. Trace: A, B,
         // then the nested dispatch runs A and B (calls 3 and 4) and stops at the outer cursor
         // behind B. The outer one resumes with C, so C runs once.
         if (letter == 'B' && s_entries == 2)
             EventDispatch(EventContextActive()->m_handler, 0, TEST_ID, 0, nullptr, nullptr);
     },
     "ABABC"},
    {"nested dispatch from the last handler runs the whole chain again",
     [] { Set(HandlerA, 0); Set(HandlerB, 0); },
     [](char letter, const EventHdr&) {
         // B is the last handler here, so nothing follows the outer cursor. The nested dispatch
         // runs A and B, the outer one finds no more handlers, and the result is "ABAB".
         if (letter == 'B' && s_entries == 2)
             EventDispatch(EventContextActive()->m_handler, 0, TEST_ID, 0, nullptr, nullptr);
     },
     "ABAB"},
};

}  // namespace

TEST(EventHandlerChain, DispatchCases) {
    for (const ChainCase& c : s_cases) {
        SCOPED_TRACE(c.name);
        // A fresh context for each row, so no registration carries over to the next.
        EventTestContext context;
        s_action = nullptr;
        c.setup();
        // The log and the count start at zero right before the dispatch, since the nested rows
        // depend on B being call number 2.
        s_calls.clear();
        s_entries = 0;
        s_action = c.action;
        EventDispatch(context->m_handler, 0, TEST_ID, 0, nullptr, nullptr);
        s_action = nullptr;
        EXPECT_EQ(s_calls, c.expected);
        // No cursor is left behind: every node of the chain is a handler.
        for (EventHandlerNode* n = context->m_handler[TEST_ID].Head(); n;
             n = context->m_handler[TEST_ID].Next(n))
            EXPECT_EQ(n->cursor, 0u);
    }
}

TEST(EventHandlerChain, HeaderCarriesEventAndFlags) {
    EventTestContext context;
    // Static, because a lambda that becomes a plain handler pointer cannot capture locals.
    static EventHdr seen;
    static unsigned value;
    EventSetHandler(TEST_ID, [](const EventHdr& hdr, const void* data) {
        // The header is copied inside the handler, as the reference need not outlive the call.
        seen = hdr;
        value = *(const unsigned*)data;
    }, 0);
    unsigned data = 1234;
    EventContextDispatch(context.Get(), TEST_ID, sizeof(data), &data, true, true);
    EXPECT_EQ(seen.id, TEST_ID);
    EXPECT_EQ(seen.bytes, sizeof(data));
    EXPECT_EQ(seen.flags, EVENT_HDR_FLAG_REPLAYED | EVENT_HDR_FLAG_LIVE);
    EXPECT_EQ(seen.extra, nullptr);
    EXPECT_EQ(value, 1234u);
    // The replayed and live marks belong to one dispatch and must be gone from the context when it
    // returns.
    EXPECT_EQ(context->m_flags & (CONTEXT_FLAG_REPLAYED | CONTEXT_FLAG_LIVE), 0u);
}

TEST(EventHandlerChain, MisuseAsserts) {
    {
        // The inner scope ends this context, which leaves none active for the last check below.
        EventTestContext context;
        AssertCapture capture;
        EventSetHandler(EVENT_TIMER, HandlerA, 0);
        EXPECT_TRUE(capture.saw("id != EVENT_TIMER"));
        // EVENTS is one past the last valid id. EVENT_TIMER above is a valid index into the
        // handler table but is refused all the same.
        EventSetHandler(EVENTS, HandlerA, 0);
        EXPECT_TRUE(capture.saw("id < EVENTS"));
        EventSetHandler(TEST_ID, nullptr, 0);
        EXPECT_TRUE(capture.saw("handler"));
        // A refused registration must leave the chain untouched, not just assert.
        EXPECT_TRUE(context->m_handler[TEST_ID].IsEmpty());
        EXPECT_TRUE(context->m_handler[EVENT_TIMER].IsEmpty());
    }
    AssertCapture capture;
    EventSetHandler(TEST_ID, HandlerA, 0);      // no active context
    EXPECT_TRUE(capture.saw("context"));
}
