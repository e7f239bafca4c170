// The item windows' screen tests: the screen harness with the item client
// fed by the test game server over the client's real game connection (the
// player's own inventory made at setup), the strings the gold and item
// tips show, the gold art (file 122674: platinum left, gold right) and the
// forms of the development data set.
#pragma once
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "tests/engine/event/eventtest.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frameform.h"
#include "engine/text/text.h"
#include "tests/engine/event/eventtest.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclimsg.h"
#include "qv/ui/game/gmgold.h"
#include "support/screentest.h"
#include "tests/engine/event/eventtest.h"
#include "support/testgamesrv.h"
#include "support/testuidata.h"

class GmItemUiTest : public ScreenTest {
protected:
    enum : uint32_t { INV = 1 };
    static constexpr uint32_t PLATINUM_COLOUR = 0xFFC0C8D0u;
    static constexpr uint32_t GOLD_COLOUR = 0xFFE0B020u;

    GmItemUiTest() { m_stringsPerFile = 32768; }
    // A fixture's own words, written before the string file is made.
    virtual void AddStrings(std::vector<std::wstring>*) {}
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<std::wstring> strings(m_stringsPerFile);
        for (unsigned i = 0; i < strings.size(); ++i)
            strings[i] = L"Text " + std::to_wstring(i);
        strings[1] = L"";
        strings[4] = L"%num1%";
        strings[765] = L"Gold";
        strings[766] = L"Platinum";
        strings[1060] = L"%str1%: %num1% stacks of %num2%";
        strings[1061] = L"%str1%: less than a stack of %num1%";
        strings[31685] = L"gold";
        strings[2365] = L"%str1%";          // the name of a single item
        strings[5000] = L"Iron Sword";
        strings[5001] = L"A sword of plain iron, sharp on both edges and heavy in the hand.";
        strings[5002] = L"Bronze Shield";
        AddStrings(&strings);
        SetStrings(0, strings);
        ASSERT_TRUE(TestWriteCellArt(GM_GOLD_ART, 64, 32, 32, 32,
                                     [](unsigned cell) { return cell ? GOLD_COLOUR : PLATINUM_COLOUR; }));
        std::wstring forms = m_dir.file(L"goldforms.txt");
        std::wstring text = std::wstring(1, (wchar_t)0xFEFF) + TestUiGoldForms();
        HANDLE f = CreateFileW(forms.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD wrote = 0;
        WriteFile(f, text.data(), (DWORD)(text.size() * sizeof(wchar_t)), &wrote, nullptr);
        CloseHandle(f);
        FrameLoadFormFile(forms.c_str());
        ItemCliSetRecvHook(CountHook);
        m_session = new TestGameSession(m_context->Get(), m_server.Port());
        ASSERT_TRUE(m_session->Connect(m_server));
        Item([&] { m_server.SendInventory(INV); });
    }
    void TearDown() override {
        delete m_session;
        m_session = nullptr;
        ItemCliSetRecvHook(nullptr);
        ScreenTest::TearDown();
    }

    static unsigned& Seen() {
        static unsigned seen;
        return seen;
    }
    static int CountHook(const void*, void*) {
        ++Seen();
        return 1;
    }
    // An item message, waited for until the item client has handled it.
    void Item(const std::function<void()>& send) {
        const unsigned seen = Seen();
        send();
        ASSERT_TRUE(m_session->RunUntil([&] { return Seen() > seen; }));
    }
    // The carried and stored gold set to these amounts.
    void Gold(uint32_t carried, uint32_t stored) {
        const uint32_t c = ItemCliGetGold(), s = ItemCliGetGoldStorage();
        if (carried != c)
            Item([&] { carried > c ? m_server.SendGoldAdd(INV, carried - c) : m_server.SendGoldTake(INV, c - carried); });
        if (stored != s)
            Item([&] {
                stored > s ? m_server.SendGoldStorageAdd(INV, stored - s) : m_server.SendGoldStorageTake(INV, s - stored);
            });
        ASSERT_EQ(carried, ItemCliGetGold());
        ASSERT_EQ(stored, ItemCliGetGoldStorage());
    }
    // A coded string's words (for comparing coded texts).
    static std::wstring Coded(const wchar_t* coded) { return coded ? std::wstring(coded) : std::wstring(); }
    static std::wstring MlCodedOf(unsigned frameId) {
        TArray<wchar_t> text;
        CtlTextMlGetCodedText(frameId, &text);
        return text.Count() ? std::wstring(text.Ptr()) : std::wstring();
    }

    TestGameServer m_server;
    TestGameSession* m_session = nullptr;
};
