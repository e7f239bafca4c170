// The whole start on from the game view to the world map: the road of
// WholeStartGame.PlayEntersTheGameView up to the game view, then the start
// menu's "World map" item (the world map has no key in the default key
// map) opens the map over the view.  The picture ("world_map_whole.bmp")
// shows the map over the whole view (no ground, no character, no skill
// bar) with a location tag in its art's colour and the character's arrow.
//
// The test shares the folder's batch with mainstart_test.cpp, whose
// WholeStartGame fixture and picture helpers it uses (a test suite has one
// fixture class).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/gamelib/gcauth.h"
#include "net/gamelib/gcgame.h"
#include "net/msg/msgchannel.h"
#include "qv/ui/game/gmstartmenu.h"
#include "qv/ui/game/map/gmmapctllocationtag.h"
#include "support/testdevaccount.h"
#include "support/testdevdata.h"
#include "support/testdevgame.h"
#include "support/testloginsrv.h"
#include "support/testportal.h"
#include "support/testsupport.h"

namespace {

// The start menu's button (form "StartMenuBar=12,732,80,28,LB" of a
// 1024 x 768 view): its middle on a view of height h.
POINT MapStartMenuButton(unsigned h) { return POINT{12 + 40, (LONG)h - (768 - 732) + 14}; }

bool MapLabelPixel(uint32_t p) {
    return ((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) > 150 && (p & 0xFF) > 150;
}

// The rows of the open start menu's labels, bottom up: runs of picture
// rows above the button with label pixels in the list's width that the
// picture before the menu opened (before) did not have light (the chat
// beside it holds text of its own), each run at least 5 rows high (a
// separator's line is thinner).  The middles of the runs.
std::vector<LONG> MapStartMenuRows(const Shot& before, const Shot& open) {
    const POINT button = MapStartMenuButton(open.height);
    std::vector<LONG> rows;
    int runEnd = -1;
    for (int y = button.y - 14; y > 0; --y) {
        unsigned light = 0;
        for (unsigned x = 16; x < 200; ++x)
            light += MapLabelPixel(open.At(x, (unsigned)y)) && !MapLabelPixel(before.At(x, (unsigned)y));
        if (light >= 2) {
            if (runEnd < 0)
                runEnd = y;
        } else if (runEnd >= 0) {
            if (runEnd - y >= 5)
                rows.push_back((runEnd + y + 1) / 2);
            runEnd = -1;
        }
    }
    return rows;
}

// The world map over the view: the game view's ground no longer shows on
// the lower half, nor the character's tunic at the centre; some pixels
// carry the colour of a location tag's art (the development data set
// paints each tag sheet in a colour of its own) and the character's arrow
// stands at the centre.  why says what is missing.
bool MapWorldShown(const Shot& shot, std::wstring* why) {
    const unsigned w = shot.width, h = shot.height;
    if (w < 1024 || h < 768)
        return *why = L"no picture", false;
    unsigned ground = 0, count = 0;
    for (unsigned y = h / 2 + 40; y < h - 80; y += 4)
        for (unsigned x = 0; x < w; x += 4, ++count) {
            const uint32_t p = shot.At(x, y);
            const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            ground += g > 40 && g > r + 16 && g > b + 16;
        }
    if (ground * 100 > count * 10)
        return *why = L"ground on " + std::to_wstring(ground * 100 / (count ? count : 1)) + L"% of the lower half",
               false;
    unsigned tunic = 0;
    for (unsigned y = h * 35 / 100; y < h * 65 / 100; ++y)
        for (unsigned x = w * 45 / 100; x < w * 55 / 100; ++x)
            tunic += TestColourNear(shot.At(x, y), 0xC0A040, 24);
    if (tunic >= 200)
        return *why = L"the character shows through", false;
    std::vector<uint32_t> tagColours;
    for (unsigned list = 0; list < LOCATION_IMAGE_LISTS; ++list)
        if (const GmMapTagListDesc* desc = GmMapTagGetListDesc(list))
            for (unsigned cell = 0; cell < 2; ++cell)
                tagColours.push_back(TestDevDataArtColour(desc->artFileId, cell) & 0xFFFFFF);
    unsigned tag = 0;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            for (uint32_t c : tagColours)
                if (TestColourNear(shot.At(x, y), c, 6)) {
                    ++tag;
                    break;
                }
    if (tag < 40)
        return *why = L"no location tag (" + std::to_wstring(tag) + L" pixels)", false;
    // The character's arrow (its art white in the data set) where the
    // character stands: the map opens centred on it.
    unsigned arrow = 0;
    for (unsigned y = h * 40 / 100; y < h * 60 / 100; ++y)
        for (unsigned x = w * 40 / 100; x < w * 60 / 100; ++x)
            arrow += TestColourNear(shot.At(x, y), 0xFFFFFF, 8);
    if (arrow < 100)
        return *why = L"no arrow at the centre", false;
    return true;
}

}  // namespace

TEST_F(WholeStartGame, StartMenuOpensTheWorldMapOverTheView) {
    unsigned maxRecv = 0;
    if (MsgChannel* channel = MsgChannelAcquire(MSG_PROTOCOL_LOGIN, nullptr, &maxRecv))
        MsgChannelRelease(channel);
    else
        GcAuthInit();
    if (MsgChannel* channel = MsgChannelAcquire(MSG_PROTOCOL_GAME, nullptr, &maxRecv))
        MsgChannelRelease(channel);
    else
        GcGameInit();
    TestDevGameServer game(TestDevGameWorld(), GAME_HOST, m_server->Port());
    ASSERT_TRUE(game.Port()) << "127.0.0.250:" << m_server->Port() << " is taken";
    TestDevAccount account;
    TestDevAccountSetPassword(&account, kTypedPassword);
    account.gamePort = (uint16_t)game.Port();
    account.gameHost = GAME_HOST;
    TestLoginServer login;
    TestPortalServer portal(account);
    ASSERT_TRUE(login.Port() && portal.Port());
    TestDevAccountServe(&login, &portal, account);

    m_program = m_dir.file(L"Qv.exe");
    ASSERT_TRUE(CopyFileW(BuildFile(L"Qv.exe").c_str(), m_program.c_str(), FALSE));
    m_key.Register(m_program);
    ChildOptions options = Options(m_program);
    options.args.insert(options.args.end(), {L"-authsrv", login.Address(), L"-portal", portal.Address(), L"-nosound"});
    std::wstring dll = m_dir.file(L"RoRevodOrivoz.dll");
    ASSERT_TRUE(CopyFileW(BuildFile(L"tests\\RoRevodOrivoz.dll").c_str(), dll.c_str(), FALSE));
    options.environment.push_back(L"QV_PORTAL_SHA256=" + HashOf(dll));
    m_client.reset(new ChildProcess("Qv.exe", options));
    ASSERT_TRUE(WaitUntil([&] { return (m_window = FindProgramWindow(GAME_CLASS, 0, m_program)) != nullptr; },
                          START_MS));
    ASSERT_TRUE(WaitUntil([&] { return login.Has(2); }, START_MS));
    Shot picture;
    EXPECT_TRUE(ShotUntil(
        [](const Shot& s) { return TestColourNear(s.At(s.width / 20, s.height / 2), 0x283848, 24); }, 60000,
        &picture))
        << "no message of the day";
    SetForegroundWindow(m_window);
    TypeTo(m_window, kTestDevAccountName);
    PostKeyTo(m_window, VK_TAB);
    TypeTo(m_window, kTypedPassword);
    PostKeyTo(m_window, VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return login.Count(56) == 1; }, 60000)) << "accepted " << portal.Accepted();
    std::wstring why;
    ASSERT_TRUE(ShotUntil([&](const Shot& s) { return CharacterSelectShown(s, &why); }, 90000, &picture))
        << std::string(why.begin(), why.end());
    Sleep(3000);
    ASSERT_TRUE(ShotUntil([&](const Shot& s) { return CharacterSelectShown(s, &why); }, 30000, &picture));
    POINT play = {};
    ASSERT_TRUE(FindPlayButton(picture, &play)) << "no Play label at the bottom";
    DeleteFileW((ScreensFolder() + L"\\" + picture.name).c_str());
    PointTo(m_window, play.x, play.y);
    Press(m_window, play.x, play.y, true);
    Press(m_window, play.x, play.y, false);
    ASSERT_TRUE(WaitUntil([&] { return game.WorldsSent() == 1; }, START_MS)) << "entered " << game.Entered();
    ASSERT_TRUE(Logged(L"UiGame: game view made, UI state 8", START_MS));
    ASSERT_TRUE(ShotUntil([&](const Shot& s) { return GameViewShown(s, &why); }, 90000, &picture))
        << std::string(why.begin(), why.end());
    Sleep(2000);
    ASSERT_TRUE(ShotUntil([&](const Shot& s) { return GameViewShown(s, &why); }, 30000, &picture))
        << std::string(why.begin(), why.end());
    const Shot view = picture;
    DeleteFileW((ScreensFolder() + L"\\" + view.name).c_str());

    // The start menu opens on a click of its button, its list above it:
    // the list's bottom border (24) starts 15 below the button's top, and
    // its rows (24 high, a separator 8) stand from the bottom up:
    // Attributes, Inventory, the inventory aggregate, the deck builder, the
    // quest log, a separator, World map.
    const POINT button = MapStartMenuButton(view.height);
    PointTo(m_window, button.x, button.y);
    Press(m_window, button.x, button.y, true);
    Press(m_window, button.x, button.y, false);
    std::vector<LONG> rows;
    ASSERT_TRUE(ShotUntil([&](const Shot& s) { return !(rows = MapStartMenuRows(view, s)).empty(); }, 30000,
                          &picture))
        << "the start menu's list did not open";
    DeleteFileW((ScreensFolder() + L"\\" + picture.name).c_str());
    const LONG barTop = (LONG)view.height - (768 - 732);
    const LONG firstRow = barTop + 15 - 24 - GM_START_MENU_ITEM_HEIGHT / 2;
    const LONG item = firstRow - 5 * GM_START_MENU_ITEM_HEIGHT - GM_START_MENU_SEPARATOR_HEIGHT;
    std::string seen;
    for (LONG row : rows)
        seen += " " + std::to_string(row);
    PointTo(m_window, 60, item);
    Press(m_window, 60, item, true);
    Press(m_window, 60, item, false);

    // The map fades in over the view; its tags come once it has its size.
    ASSERT_TRUE(ShotUntil([&](const Shot& s) { return MapWorldShown(s, &why); }, 60000, &picture))
        << std::string(why.begin(), why.end()) << "; World map clicked at " << item << ", label rows at" << seen;
    EXPECT_FALSE(Logged(L"GmMapWorld: world", 0)) << "the world has no world map";
    KeepShot(picture.name, "world_map_whole.bmp");

    PostMessageW(m_window, WM_CLOSE, 0, 0);
    m_window = nullptr;
    ChildResult result;
    EXPECT_TRUE(m_client->Wait(60000, &result)) << result.output;
    EXPECT_EQ(0u, result.exitCode) << result.output;
    m_client.reset();
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(m_dir.file(L"Orvellis.log").c_str()));
}
