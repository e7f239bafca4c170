// UI language selection.
//
// The client keeps a chosen language per use: text (what the interface
// shows) and audio (what the characters speak).  The chosen text language
// is the one every dependent part knows: the preferences, the text system,
// the client API, the web links, the mission client and the frame system;
// UiLanguageSet tells them all.  An alternate language overrides the
// chosen one for a while (key action 187 held, or a toggle) and reaches
// only the text and frame systems, so that letting go of it restores the
// chosen language without touching the preferences.
//
// Availability depends on where the player is: before the game screens
// exist (UI states 1 and 10) the installation's territory decides, later
// the account's home territory does; home territories 5 and 6 are served
// in one language only (7 for text, 7 or English for audio), and language 7
// is theirs alone.  Game masters may use any usable language.  While the
// store is shown, language 6 and the languages above 10 are refused.
#include "qv/ui/uilanguage.h"

#include <stdint.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/install/osinstall.h"
#include "base/os/win32/ossysteminfo.h"
#include "base/services/url.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "net/gamelib/gcapi.h"
#include "qv/const/consttext.h"
#include "qv/download/dnapi.h"
#include "qv/lang/langapi.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/uigame.h"

namespace {

const unsigned LANGUAGE_LOCALE_LAST = 10;
const unsigned LANGUAGE_HOME_ONLY = 7;      // never a text language outside 5 and 6
const unsigned STRINGS_PER_FILE = 1024;
const unsigned s_registerOrder[] = {0, 1, 2, 3, 4, 5, 6, 8, 17, 7, 9, 10};

unsigned s_chosen[LANGUAGE_USES];
unsigned s_alternate[LANGUAGE_USES] = {LANGUAGE_NONE, LANGUAGE_NONE};
// The languages UiLanguageApplyDefault replaced, until UiLanguageValidate
// can give them back.
unsigned s_replaced[LANGUAGE_USES] = {LANGUAGE_NONE, LANGUAGE_NONE};

bool ValidateLanguage(unsigned language) { return language <= LANGUAGE_LAST; }

bool ValidateUse(unsigned use) {
    if (use < LANGUAGE_USES)
        return true;
    AssertFail("(unsigned)use < LANGUAGE_USES", __FILE__, __LINE__);
    return false;
}

bool IsUsable(unsigned language, unsigned use) {
    if (use == LANGUAGE_USE_TEXT)
        return language != LANGUAGE_HOME_ONLY;
    return LangIsValid(language) != 0;
}

bool IsHomeOnlyTerritory(int territory) { return territory == 5 || territory == 6; }

bool Refuse(unsigned* reason, unsigned why) {
    if (reason)
        *reason = why;
    return false;
}

bool Accept(unsigned* reason) {
    if (reason)
        *reason = LANGUAGE_REASON_NONE;
    return true;
}

// The text and frame systems show a language other than the chosen one.
void ShowTextLanguage(unsigned language, unsigned frameMode) {
    TextSetLanguage(language);
    FrameSetLanguage(language, frameMode);
}

}  // namespace

unsigned UiGetLanguage(unsigned use) {
    if (!ValidateUse(use))
        return 0;
    return s_chosen[use];
}

unsigned UiGetLanguageForUse(unsigned use) {
    if (!ValidateUse(use))
        return 0;
    return s_alternate[use] != LANGUAGE_NONE ? s_alternate[use] : s_chosen[use];
}

bool UiLanguageIsAvailable(unsigned language, unsigned use, unsigned* reason) {
    if (!ValidateUse(use))
        return Refuse(reason, LANGUAGE_REASON_NOT_USABLE);
    if (!IsUsable(language, use))
        return Refuse(reason, LANGUAGE_REASON_NOT_USABLE);
    unsigned state = UiGetState();
    if (state == UI_STATE_PREGAME_LOGIN || state == UI_STATE_NONE) {
        if (!IsHomeOnlyTerritory(InstallGetTerritory()))
            return Accept(reason);
        if (use == LANGUAGE_USE_AUDIO && (language == LANGUAGE_HOME_ONLY || language == 0))
            return Accept(reason);
        return Refuse(reason, LANGUAGE_REASON_TERRITORY_REQUIRES);
    }
    if (MissionCliIsGameMaster())
        return Accept(reason);
    if (state == UI_STATE_STORE && (language > LANGUAGE_LOCALE_LAST || language == 6))
        return Refuse(reason, LANGUAGE_REASON_STORE);
    if (!IsHomeOnlyTerritory((int)GcGetHomeTerritory())) {
        if (language == LANGUAGE_HOME_ONLY)
            return Refuse(reason, LANGUAGE_REASON_HOME_TERRITORY_ONLY);
        return Accept(reason);
    }
    if (language == LANGUAGE_HOME_ONLY || (language == 0 && use == LANGUAGE_USE_AUDIO))
        return Accept(reason);
    return Refuse(reason, LANGUAGE_REASON_TERRITORY_REQUIRES);
}

void UiLanguageSet(unsigned language, unsigned use) {
    if (!ValidateLanguage(language)) {
        AssertFail("ValidateLanguage(language)", __FILE__, __LINE__);
        return;
    }
    if (!ValidateUse(use) || language == s_chosen[use])
        return;
    s_chosen[use] = language;
    s_alternate[use] = LANGUAGE_NONE;
    if (use == LANGUAGE_USE_TEXT) {
        PrefSetValue(PREF_VALUE_LANGUAGE, language);
        TextSetLanguage(language);
        GcSetLanguage(language);
        UrlSetLanguage((int)language);
        MissionCliSetTextLanguage(language);
        FrameSetLanguage(language, 0);
    } else {
        MissionCliSetAudioLanguage(language);
        PrefSetValue(PREF_VALUE_LANGUAGE_AUDIO, language);
    }
}

bool UiLanguageTrySet(unsigned language, unsigned use, unsigned* reason) {
    if (!UiLanguageIsAvailable(language, use, reason))
        return false;
    UiLanguageSet(language, use);
    return true;
}

unsigned UiLanguageGetDefault() {
    unsigned locale = OsGetUserLanguage();
    if (UiLanguageIsAvailable(locale, LANGUAGE_USE_TEXT, nullptr))
        return locale;
    for (unsigned language = 0; language <= LANGUAGE_LOCALE_LAST; ++language) {
        if (UiLanguageIsAvailable(language, LANGUAGE_USE_TEXT, nullptr))
            return language;
    }
    return locale;
}

void UiLanguageApplyDefault() {
    unsigned language = UiLanguageGetDefault();
    if (!ValidateLanguage(language)) {
        AssertFail("ValidateLanguage(language)", __FILE__, __LINE__);
        return;
    }
    if (language != s_chosen[LANGUAGE_USE_TEXT]) {
        if (s_replaced[LANGUAGE_USE_TEXT] == LANGUAGE_NONE)
            s_replaced[LANGUAGE_USE_TEXT] = s_chosen[LANGUAGE_USE_TEXT];
        UiLanguageSet(language, LANGUAGE_USE_TEXT);
    }
    unsigned text = s_chosen[LANGUAGE_USE_TEXT];
    unsigned audio = IsUsable(text, LANGUAGE_USE_AUDIO) ? text : LangResolveIndex(text);
    if (audio != s_chosen[LANGUAGE_USE_AUDIO]) {
        if (s_replaced[LANGUAGE_USE_AUDIO] == LANGUAGE_NONE)
            s_replaced[LANGUAGE_USE_AUDIO] = s_chosen[LANGUAGE_USE_AUDIO];
        UiLanguageSet(audio, LANGUAGE_USE_AUDIO);
    }
}

void UiLanguageValidate() {
    for (unsigned use = 0; use < LANGUAGE_USES; ++use) {
        const unsigned language = s_replaced[use];
        if (language == LANGUAGE_NONE || !ValidateLanguage(language))
            continue;
        if (!UiLanguageIsAvailable(language, use, nullptr))
            continue;
        s_replaced[use] = LANGUAGE_NONE;
        UiLanguageSet(language, use);
    }
}

void UiLanguageToggleAlternate(unsigned primaryLanguage, unsigned alternateLanguage, unsigned use) {
    if (!ValidateLanguage(primaryLanguage)) {
        AssertFail("ValidateLanguage(primaryLanguage)", __FILE__, __LINE__);
        return;
    }
    if (!ValidateLanguage(alternateLanguage)) {
        AssertFail("ValidateLanguage(alternateLanguage)", __FILE__, __LINE__);
        return;
    }
    if (!ValidateUse(use))
        return;
    unsigned effective = UiGetLanguageForUse(use);
    unsigned target = effective != primaryLanguage ? primaryLanguage : alternateLanguage;
    if (target == effective || !UiLanguageIsAvailable(target, use, nullptr))
        return;
    s_alternate[use] = target;
    if (use == LANGUAGE_USE_TEXT)
        ShowTextLanguage(target, target == 0 ? 3u : 2u);
}

void UiLanguageAlternateDefault() {
    unsigned language = UiLanguageGetDefault();
    UiLanguageToggleAlternate(language, language, LANGUAGE_USE_TEXT);
}

void UiLanguageBeginAlternate() {
    unsigned alternateLanguage = UiLanguageGetDefault();
    if (!ValidateLanguage(alternateLanguage)) {
        AssertFail("ValidateLanguage(alternateLanguage)", __FILE__, __LINE__);
        return;
    }
    unsigned effective = UiGetLanguageForUse(LANGUAGE_USE_TEXT);
    unsigned target = effective == 0 ? alternateLanguage : 0;
    if (target == effective || !UiLanguageIsAvailable(target, LANGUAGE_USE_TEXT, nullptr))
        return;
    s_alternate[LANGUAGE_USE_TEXT] = target;
    ShowTextLanguage(target, target == 0 ? 3u : 2u);
}

void UiLanguageEndAlternate() {
    for (unsigned use = 0; use < LANGUAGE_USES; ++use) {
        if (s_alternate[use] == LANGUAGE_NONE)
            continue;
        unsigned chosen = s_chosen[use];
        if (!ValidateLanguage(chosen) || !UiLanguageIsAvailable(chosen, use, nullptr))
            continue;
        s_alternate[use] = LANGUAGE_NONE;
        if (use == LANGUAGE_USE_TEXT)
            ShowTextLanguage(chosen, 2);
    }
}

void UiLanguageInitialize() {
    if (!UiLanguageTrySet(PrefGetValue(PREF_VALUE_LANGUAGE), LANGUAGE_USE_TEXT, nullptr)) {
        for (unsigned language = 0; language <= LANGUAGE_LOCALE_LAST; ++language) {
            if (UiLanguageTrySet(language, LANGUAGE_USE_TEXT, nullptr))
                break;
        }
    }
    unsigned audio = PrefGetFlag(PREF_FLAG_LANGUAGE_AUDIO_MATCH_TEXT) ? PrefGetValue(PREF_VALUE_LANGUAGE)
                                                                       : PrefGetValue(PREF_VALUE_LANGUAGE_AUDIO);
    if (!UiLanguageTrySet(audio, LANGUAGE_USE_AUDIO, nullptr)) {
        for (unsigned language = 0; language <= LANGUAGE_LOCALE_LAST; ++language) {
            if (UiLanguageTrySet(language, LANGUAGE_USE_AUDIO, nullptr))
                break;
        }
    }
}

void UiLanguageRegisterFiles() {
    TextSetFileLoader(UiTextFileLoader, STRINGS_PER_FILE);
    for (unsigned language : s_registerOrder)
        TextSetLanguageFiles(language, CONST_TEXT_FILES, ConstTextGetFileId(language));
}

void UiTextFileLoader(unsigned fileId) {
    uint32_t id = fileId;
    DownloadRequestFiles(1, &id, UI_TEXT_FILE_DOWNLOAD_FLAGS);
}
