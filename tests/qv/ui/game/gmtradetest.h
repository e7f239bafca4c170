// The trade windows' screen tests: the item windows' harness with the
// trade and split dialogs' forms, the player's bag 0 holding single items
// and a stack, a test frame standing for the bag window (a press starts a
// drag of kind 6 with the item kept in its user value), and recorders of
// the chat output and the interface sounds.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/rtl/file.h"
#include "engine/frame/framemouse.h"
#include "qv/comm/commcli.h"
#include "qv/ui/uiapi.h"
#include "qv/pref/prapi.h"
#include "tests/engine/event/eventtest.h"
#include "tests/qv/ui/game/gmitemuitest.h"

class GmTradeUiTest : public GmItemUiTest {
protected:
    enum : uint32_t { BAG = 900, STORAGE = 901, STACK = 70, FIRST_SINGLE = 100, SINGLES = 9, LOCKED = 90,
                      STORED = 91, PARTNER = 7, PARTNER_ITEM = 80, PARTNER_GOLD = 340 };
    // The texts that name the partner, the separator of an offer's list.
    void AddStrings(std::vector<std::wstring>* strings) override {
        const std::pair<unsigned, const wchar_t*> words[] = {
            {9, L", "}, {2729, L"%str1%"}, {1099, L"Trade with %str1%"}, {1100, L"%str1% gave: %str2%"},
            {1104, L"%str1% offers:"}, {1108, L"%str1% invites you to trade."}};
        for (const auto& w : words)
            (*strings)[w.first] = w.second;
    }
    void SetUp() override {
        GmItemUiTest::SetUp();
        if (HasFatalFailure())
            return;
        PrefInitialize();
        ASSERT_TRUE(TestLoadForms(m_dir.file(L"tradeforms.txt"), TestUiTradeForms()));
        Item([&] { m_server.SendBag(INV, ITEM_BAG_TYPE_BASIC, 0, BAG, 20); });
        Item([&] { m_server.SendBag(INV, ITEM_BAG_TYPE_STORAGE, 8, STORAGE, 5); });
        Item([&] { m_server.SendItemDetail(STACK, 2, 20); });
        Item([&] { m_server.SendItemPlace(INV, STACK, BAG, 0); });
        for (uint32_t i = 0; i < SINGLES; ++i) {
            Item([&] { m_server.SendItemDetail(FIRST_SINGLE + i, 2, 1); });
            Item([&] { m_server.SendItemPlace(INV, FIRST_SINGLE + i, BAG, 1 + i); });
        }
        Item([&] { m_server.SendItemDetail(LOCKED, 2, 1, L"", 0x100); });
        Item([&] { m_server.SendItemPlace(INV, LOCKED, BAG, 15); });
        Item([&] { m_server.SendItemDetail(STORED, 2, 1); });
        Item([&] { m_server.SendItemPlace(INV, STORED, STORAGE, 0); });
        Item([&] { m_server.SendItemDetail(PARTNER_ITEM, 2, 1); });
        m_source = Create("bags", SourceProc, {700, 100, 760, 160});
        s_chat.clear();
        s_sounds.clear();
        UiSetPlaySoundHook(SoundHook);
        const unsigned chat = Create("chat", ChatProc, {0, 0, 1, 1});
        FrameRegisterMessage(chat, COMM_MSG_CHAT_OUTPUT);
    }
    void TearDown() override {
        UiSetPlaySoundHook(nullptr);
        GmItemUiTest::TearDown();
        PrefShutdown();
    }

    // A real drag of kind 6 from the test's bag frame onto a frame.
    void Drag(uint32_t item, unsigned target) {
        FrameSetUserData(m_source, item);
        const FramePointF from = CentreOf(m_source), to = CentreOf(target);
        MouseDown(0, from.x, from.y);
        MouseMove((from.x + to.x) / 2, (from.y + to.y) / 2);
        MouseMove(to.x, to.y);
        MouseUp(0, to.x, to.y);
        Step();
    }
    // The notifications of a kind raised by a frame since the last Clear.
    std::vector<std::pair<uintptr_t, uintptr_t>> Heard(unsigned frame, unsigned notify) const {
        std::vector<std::pair<uintptr_t, uintptr_t>> out;
        for (const auto& n : m_notifications)
            if (n.frameId == frame && n.notifyId == notify)
                out.push_back({n.value1, n.value2});
        return out;
    }
    static bool Played(unsigned fileId) {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(fileId, path);
        for (const auto& s : s_sounds)
            if (s == path)
                return true;
        return false;
    }

    static int SourceProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
        if (hdr->frameId && hdr->msgId == FRAME_MSG_BUTTON_DOWN) {
            const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1);
            if (m && m->button == 0 && FrameGetUserData(hdr->frameId)) {
                FrameDragStart(hdr->frameId, 0, 0, 6, (void*)(uintptr_t)FrameGetUserData(hdr->frameId), 0);
                return 0;
            }
        }
        return FrameDefProc(hdr, param1, param2);
    }
    static int ChatProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
        if (hdr->frameId && hdr->msgId == COMM_MSG_CHAT_OUTPUT && param1) {
            const CommChatOutput* out = reinterpret_cast<const CommChatOutput*>(param1);
            s_chat.push_back({out->commType, out->codedText ? out->codedText : L""});
            return 0;
        }
        return FrameDefProc(hdr, param1, param2);
    }
    static void SoundHook(const wchar_t* name, bool) { s_sounds.push_back(name ? name : L""); }

    unsigned m_source = 0;
    static inline std::vector<std::pair<unsigned, std::wstring>> s_chat;
    static inline std::vector<std::wstring> s_sounds;
};
