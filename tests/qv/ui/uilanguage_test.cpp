// UI languages and the preferred district, with the preference store of a
// process of their own (it initialises once per process): availability by
// UI state, installation territory, game-master flag and the store; the
// start-up choice; setting, alternates and the key-held alternate; the
// string files handed to the text system; and where a mission's district
// picker starts.  The child prints a line per broken expectation.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdio.h>

#include <string>

#include "base/os/win32/install/osinstall.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framereg.h"
#include "engine/text/text.h"
#include "engine/text/textint.h"
#include "qv/const/consttext.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/uigame.h"
#include "qv/ui/uilanguage.h"
#include "support/testloginsrv.h"
#include "support/testregistry.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

const char* const kTexts[INSTR_COUNT] = {"a", "b", "c", "d", "e", "f", "g", "h",
                                         "i", "j", "k", "l", "m", "n", "o"};
const GUID kGameId = {0x51A2B3C4, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x77}};

// The installation's territory as the installer records it.
void SetTerritory(int territory) {
    DWORD value = (DWORD)territory;
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Orvellis\\Halcyra", L"Territory", REG_DWORD, &value,
                    sizeof(value));
}

unsigned s_broken;
uint32_t s_state = UI_STATE_NONE;

void Expect(bool ok, int line, const char* what, unsigned got, unsigned expected) {
    if (ok)
        return;
    ++s_broken;
    printf("FAIL line %d: %s: got %u, expected %u\n", line, what, got, expected);
    fflush(stdout);
}
#define EXPECT_IS(got, expected) \
    Expect((unsigned)(got) == (unsigned)(expected), __LINE__, #got, (unsigned)(got), (unsigned)(expected))

int GameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == UI_MSG_GET_STATE) {
        *reinterpret_cast<uint32_t*>(param2) = s_state;
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

void CheckAvailability() {
    struct {
        uint32_t state;
        int installTerritory;
        bool gameMaster;
        unsigned language, use;
        bool available;
        unsigned reason;
    } cases[] = {
        // Before the game screens: the installation's territory decides.
        {UI_STATE_NONE, 0, false, 3, LANGUAGE_USE_TEXT, true, (unsigned)LANGUAGE_REASON_NONE},
        {UI_STATE_NONE, 0, false, 7, LANGUAGE_USE_TEXT, false, LANGUAGE_REASON_NOT_USABLE},
        {UI_STATE_NONE, 0, false, 8, LANGUAGE_USE_AUDIO, false, LANGUAGE_REASON_NOT_USABLE},
        {UI_STATE_NONE, 0, false, 7, LANGUAGE_USE_AUDIO, true, LANGUAGE_REASON_NONE},
        {UI_STATE_NONE, 5, false, 0, LANGUAGE_USE_TEXT, false, LANGUAGE_REASON_TERRITORY_REQUIRES},
        {UI_STATE_NONE, 5, false, 0, LANGUAGE_USE_AUDIO, true, LANGUAGE_REASON_NONE},
        {UI_STATE_NONE, 5, false, 7, LANGUAGE_USE_AUDIO, true, LANGUAGE_REASON_NONE},
        {UI_STATE_PREGAME_LOGIN, 6, false, 3, LANGUAGE_USE_AUDIO, false, LANGUAGE_REASON_TERRITORY_REQUIRES},
        // In the game the account's home territory (0 here) decides.
        {UI_STATE_GAME, 5, false, 3, LANGUAGE_USE_TEXT, true, LANGUAGE_REASON_NONE},
        {UI_STATE_GAME, 0, false, 7, LANGUAGE_USE_AUDIO, false, LANGUAGE_REASON_HOME_TERRITORY_ONLY},
        {UI_STATE_GAME, 0, true, 7, LANGUAGE_USE_AUDIO, true, LANGUAGE_REASON_NONE},
        // The store refuses 6 and the languages above 10, except to game masters.
        {UI_STATE_STORE, 0, false, 6, LANGUAGE_USE_TEXT, false, LANGUAGE_REASON_STORE},
        {UI_STATE_STORE, 0, false, 17, LANGUAGE_USE_TEXT, false, LANGUAGE_REASON_STORE},
        {UI_STATE_STORE, 0, false, 10, LANGUAGE_USE_TEXT, true, LANGUAGE_REASON_NONE},
        {UI_STATE_STORE, 0, true, 6, LANGUAGE_USE_TEXT, true, LANGUAGE_REASON_NONE},
    };
    for (auto& k : cases) {
        s_state = k.state;
        SetTerritory(k.installTerritory);
        EXPECT_IS(InstallGetTerritory(), k.installTerritory);
        MissionCliGetContext()->playerFlags = k.gameMaster ? (uint32_t)PLAYER_FLAG_GAME_MASTER : 0u;
        unsigned reason = 99;
        bool available = UiLanguageIsAvailable(k.language, k.use, &reason);
        EXPECT_IS(available, k.available);
        EXPECT_IS(reason, k.reason);
    }
    MissionCliGetContext()->playerFlags = 0;
    s_state = UI_STATE_NONE;
    SetTerritory(0);
}

void CheckStartupAndSetting() {
    // Start-up from the preferences; audio follows the text language.
    PrefSetValue(PREF_VALUE_LANGUAGE, 2);
    UiLanguageInitialize();
    EXPECT_IS(UiGetLanguage(LANGUAGE_USE_TEXT), 2);
    EXPECT_IS(UiGetLanguage(LANGUAGE_USE_AUDIO), 2);
    EXPECT_IS(TextGetLanguage(), 2);
    EXPECT_IS(PrefGetValue(PREF_VALUE_LANGUAGE_AUDIO), 2);

    // Key held on French: English; the chosen language stays, and setting
    // it again keeps the alternate.
    UiLanguageBeginAlternate();
    EXPECT_IS(UiGetLanguageForUse(LANGUAGE_USE_TEXT), 0);
    EXPECT_IS(UiGetLanguage(LANGUAGE_USE_TEXT), 2);
    EXPECT_IS(TextGetLanguage(), 0);
    UiLanguageSet(2, LANGUAGE_USE_TEXT);
    EXPECT_IS(UiGetLanguageForUse(LANGUAGE_USE_TEXT), 0);
    UiLanguageEndAlternate();
    EXPECT_IS(UiGetLanguageForUse(LANGUAGE_USE_TEXT), 2);
    EXPECT_IS(TextGetLanguage(), 2);

    // Key held on English: the user's own language (English again when
    // that is the user's).
    UiLanguageSet(0, LANGUAGE_USE_TEXT);
    UiLanguageBeginAlternate();
    EXPECT_IS(UiGetLanguageForUse(LANGUAGE_USE_TEXT), UiLanguageGetDefault());
    UiLanguageEndAlternate();
    EXPECT_IS(UiGetLanguageForUse(LANGUAGE_USE_TEXT), 0);

    // A toggle goes to the primary language, then to the alternate one.
    UiLanguageSet(2, LANGUAGE_USE_TEXT);
    UiLanguageToggleAlternate(3, 4, LANGUAGE_USE_TEXT);
    EXPECT_IS(UiGetLanguageForUse(LANGUAGE_USE_TEXT), 3);
    UiLanguageToggleAlternate(3, 4, LANGUAGE_USE_TEXT);
    EXPECT_IS(UiGetLanguageForUse(LANGUAGE_USE_TEXT), 4);
    EXPECT_IS(PrefGetValue(PREF_VALUE_LANGUAGE), 2);
    // A new choice drops the alternate and reaches every part.
    UiLanguageSet(5, LANGUAGE_USE_TEXT);
    EXPECT_IS(UiGetLanguageForUse(LANGUAGE_USE_TEXT), 5);
    EXPECT_IS(TextGetLanguage(), 5);
    EXPECT_IS(PrefGetValue(PREF_VALUE_LANGUAGE), 5);
    UiLanguageSet(3, LANGUAGE_USE_AUDIO);
    EXPECT_IS(PrefGetValue(PREF_VALUE_LANGUAGE_AUDIO), 3);
    EXPECT_IS(MissionCliGetContext()->audioLanguage, 3);
    EXPECT_IS(MissionCliGetContext()->textLanguage, 5);

    // Installation territory 5 before the game screens: no text language is
    // available, so the start-up choice keeps the text language; audio
    // falls back to English.
    SetTerritory(5);
    UiLanguageInitialize();
    EXPECT_IS(UiGetLanguage(LANGUAGE_USE_TEXT), 5);
    EXPECT_IS(UiGetLanguage(LANGUAGE_USE_AUDIO), 0);
    unsigned reason = 0;
    EXPECT_IS(UiLanguageTrySet(3, LANGUAGE_USE_TEXT, &reason), false);
    EXPECT_IS(reason, LANGUAGE_REASON_TERRITORY_REQUIRES);
    SetTerritory(0);
}

void CheckStringFiles() {
    UiLanguageRegisterFiles();
    TextCache* cache = &TextGetContext()->cache;
    EXPECT_IS(cache->m_downloadFunc == UiTextFileLoader, true);
    EXPECT_IS(cache->m_stringsPerFile, 1024);
    for (unsigned language = 0; language < LANGUAGES; ++language) {
        bool registered = language <= 10 || language == 17;
        EXPECT_IS(cache->m_fileArray[language].Count(), registered ? (unsigned)CONST_TEXT_FILES : 0u);
        if (registered)
            EXPECT_IS(cache->m_fileArray[language][98]->path == ConstTextGetFileId(language)[98], true);
    }
}

void CheckPreferredDistrict() {
    struct {
        unsigned mission, territory, language, currentRegion;
        unsigned wantTerritory, wantLanguage;
    } cases[] = {
        {1, 2, 3, 18, 2, 3},                      // allowed as stored
        {1, 9, 3, 18, 0, 0},                      // no such territory: the current one (0), its language
        {1, 2, 7, 4, 2, 4},                       // not allowed: the district the player is in
        {1, 2, 7, 8, 2, 0},                       // neither allowed: the territory's language for it
        {19, 2, 3, 18, UI_TERRITORY_INTERNATIONAL, 0},   // international districts
    };
    for (auto& k : cases) {
        PrefSetValue(PREF_VALUE_DISTRICT_LAST_VISITED_LANGUAGE + 1, k.territory);
        PrefSetValue(PREF_VALUE_DISTRICT_LAST_VISITED_LANGUAGE, k.language);
        MissionCliGetContext()->districtRegion = k.currentRegion;
        unsigned territory = 99, language = 99;
        UiGetPreferredDistrict(k.mission, &territory, &language);
        EXPECT_IS(territory, k.wantTerritory);
        EXPECT_IS(language, k.wantLanguage);
    }
    MissionCliGetContext()->districtRegion = MISSION_DISTRICT_REGION_NONE;
}

}  // namespace

CHILD_SCENARIO(QvUiLanguageRun) {
    (void)argc;
    (void)argv;
    ChildDismissCrashDialog();
    RegistryRedirect registry(L"UiLanguage");
    InstallReset();
    InstallInit(kTexts, kGameId);
    SetTerritory(0);
    TestDefaultArchive archive;   // the machine profile's home
    PrefInitialize();             // the main thread, before the client context
    {
        EventTestContext context;
        unsigned root = FrameCreateRoot();
        unsigned game = FrameCreate(root, 0, 2, GameProc, nullptr, nullptr);
        FrameRegisterMessage(game, UI_MSG_GET_STATE);
        CheckAvailability();
        CheckStartupAndSetting();
        CheckStringFiles();
        CheckPreferredDistrict();
        FrameDestroy(root);
        FrameReleasePendingIds();
    }
    printf("done broken=%u\n", s_broken);
    fflush(stdout);
    return s_broken ? 1 : 0;
}

TEST(QvUiLanguage, AvailabilityChoiceAlternatesFilesAndPreferredDistrict) {
    ChildResult result = RunChild("QvUiLanguageRun");
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    EXPECT_NE(result.output.find("done broken=0"), std::string::npos) << result.output;
}
