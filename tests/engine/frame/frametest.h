// Frame tests: message traces.  Test frames run TestProc, which appends
// "name:msg" or "name:msg:param" to a log (param: the notification id of
// 46 and 47, the code of 55, param1 of 2, 12, 31, 50 and messages from 70,
// the key or character of 3, 30 and 32) and
// then lets the frame's script handle the message or passes it down.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/frame/frameint.h"
#include "engine/frame/framereg.h"

extern std::vector<std::string> g_frameLog;

// Joins the log with spaces and clears it.
std::string FrameLogTake();

// Behaviour of one test frame; passed as the create parameter.
struct FrameScript {
    std::string name;
    // Returns true when it handled the message, with the result in *result.
    std::function<bool(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2, int* result)> handler;
    bool logBroadcasts = true;
};

int TestProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Log line of one message.
std::string FrameLogLine(const std::string& name, const FrameMsgHdr* hdr, uintptr_t param1);

// A root frame for every test; everything is destroyed afterwards and the
// ids are released, so each test starts with the root as id 1.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates a test frame named name under parent (0 = root).
    unsigned Make(const char* name, unsigned parent = 0, unsigned styles = 0, unsigned childId = 0,
                  const wchar_t* frameName = nullptr);
    FrameScript* Script(const char* name);
    // The next tick.
    void Tick() { FrameReleasePendingIds(); }

    unsigned m_root = 0;
    std::vector<std::unique_ptr<FrameScript>> m_scripts;
};
