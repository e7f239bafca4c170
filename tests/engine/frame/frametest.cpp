/*
 * Gives frame tests a text trace of message traffic plus scripted replies. Make hands a named
 * script to a new frame, TestProc keeps it in the frame's param slot, logs each message through it
 * and asks its handler before the default procedure. The log is one global shared by all frames,
 * so its order is the order of delivery across them.
 */
#include "frametest.h"

#include <memory>

std::vector<std::string> g_frameLog;

std::string FrameLogTake() {
    std::string text;
    for (const std::string& line : g_frameLog) {
        if (!text.empty())
            text += ' ';
        text += line;
    }
    g_frameLog.clear();
    return text;
}

std::string FrameLogLine(const std::string& name, const FrameMsgHdr* hdr, uintptr_t param1) {
    std::string line = name + ":" + std::to_string(hdr->msgId);
    switch (hdr->msgId) {
    case FRAME_MSG_NOTIFY_CHILD:
    case FRAME_MSG_NOTIFY_SELF:
        line += ":" + std::to_string(reinterpret_cast<const FrameNotifyRecord*>(param1)->notifyId);
        break;
    case FRAME_MSG_TIMER:
        line += ":" + std::to_string(reinterpret_cast<const FrameTimerRecord*>(param1)->code);
        break;
    case FRAME_MSG_CHAR:
    case FRAME_MSG_KEY_DOWN:
    case FRAME_MSG_KEY_UP:
        line += ":" + std::to_string(reinterpret_cast<const FrameKeyRecord*>(param1)->key);
        break;
    case FRAME_MSG_KEY_FOCUS:
    case FRAME_MSG_POPUP_ACTIVE:
    case FRAME_MSG_ENABLED:
    case FRAME_MSG_SHOWN:
        line += ":" + std::to_string((long long)(intptr_t)param1);
        break;
    default:
        // The signed cast makes a param1 of -1 print as "L:70:-1" rather than as a huge unsigned
        // number.
        if (hdr->msgId >= FRAME_MSG_EX)
            line += ":" + std::to_string((long long)(intptr_t)param1);
        break;
    }
    return line;
}

int TestProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return 0;                               // class-wide messages
    if (hdr->msgId == FRAME_MSG_CREATE)
        *hdr->param = *reinterpret_cast<void**>(param1);
    // Read before the destroy branch clears the slot, so the destroy message itself is still
    // logged and handled.
    FrameScript* script = static_cast<FrameScript*>(*hdr->param);
    if (hdr->msgId == FRAME_MSG_DESTROY)
        *hdr->param = nullptr;
    // Logging comes before the handler, so messages the handler sends appear after the one that
    // caused them. Ids 60 to 69 can be muted per script, yet still reach the handler.
    if (script && (hdr->msgId < 60 || hdr->msgId > 69 || script->logBroadcasts))
        g_frameLog.push_back(FrameLogLine(script->name, hdr, param1));
    int result = 0;
    if (script && script->handler && script->handler(hdr, param1, param2, &result))
        return result;
    return FrameDefProc(hdr, param1, param2);
}

void FrameTest::SetUp() {
    g_frameLog.clear();
    m_root = FrameCreateRoot();
    ASSERT_EQ(1u, m_root);
}

void FrameTest::TearDown() {
    // A test may have destroyed the root itself.
    if (FrameIsValid(m_root))
        FrameDestroy(m_root);
    FrameReleasePendingIds();
    EXPECT_EQ(0u, FrameClassFrameCount());
    g_frameLog.clear();
}

// Frames made under the same name share one script. Frames hold raw pointers to it, so it sits
// behind a unique_ptr and keeps its address when the vector grows.
FrameScript* FrameTest::Script(const char* name) {
    for (auto& script : m_scripts) {
        if (script->name == name)
            return script.get();
    }
    m_scripts.push_back(std::unique_ptr<FrameScript>(new FrameScript));
    m_scripts.back()->name = name;
    return m_scripts.back().get();
}

unsigned FrameTest::Make(const char* name, unsigned parent, unsigned styles, unsigned childId,
                         const wchar_t* frameName) {
    return FrameCreate(parent, styles, childId, TestProc, Script(name), frameName);
}
