// UI languages: one language per use (text and audio), chosen at start-up,
// checked against what the player may use in the current situation, and
// applied to every part that depends on it; a temporary alternate text
// language while a key is held; and the string files of every language.
#pragma once

enum : unsigned {
    LANGUAGE_USE_TEXT = 0,
    LANGUAGE_USE_AUDIO = 1,
    LANGUAGE_USES = 2,
    LANGUAGE_LAST = 17,                 // language ids 0-17
    LANGUAGE_NONE = 0xFFFFFFFFu,        // no alternate language

    // Why a language is not available (UiLanguageIsAvailable).
    LANGUAGE_REASON_NONE = 0,
    LANGUAGE_REASON_HOME_TERRITORY_ONLY = 1,   // language 7 outside home territories 5 and 6
    LANGUAGE_REASON_NOT_USABLE = 2,            // not usable for the use at all
    LANGUAGE_REASON_STORE = 3,                 // not usable while the store is shown
    LANGUAGE_REASON_TERRITORY_REQUIRES = 4,    // territories 5 and 6 require language 7 (or English audio)

    UI_KEY_ACTION_ALTERNATE_LANGUAGE = 187,
    UI_TEXT_FILE_DOWNLOAD_FLAGS = 0x10,         // DOWNLOAD_FLAG_HIGH_PRIORITY
};

unsigned UiGetLanguage(unsigned use);
// The alternate language of the use when one is set, else the chosen one.
unsigned UiGetLanguageForUse(unsigned use);
bool UiLanguageIsAvailable(unsigned language, unsigned use, unsigned* reason);
void UiLanguageSet(unsigned language, unsigned use);
bool UiLanguageTrySet(unsigned language, unsigned use, unsigned* reason);
unsigned UiLanguageGetDefault();
// Applies the default language to text (and audio where the text
// language is not usable for it), remembering the languages it replaced.
void UiLanguageApplyDefault();
// Gives back the languages UiLanguageApplyDefault replaced, each once it is
// available again; the others stay remembered.
void UiLanguageValidate();
void UiLanguageToggleAlternate(unsigned primaryLanguage, unsigned alternateLanguage, unsigned use);
void UiLanguageAlternateDefault();
// Key action 187 pressed and released.
void UiLanguageBeginAlternate();
void UiLanguageEndAlternate();
// The start-up choice of both languages from the preferences.
void UiLanguageInitialize();
// Hands the text system the string-file loader and every language's files.
void UiLanguageRegisterFiles();
// The string-file loader: asks the download manager for the one file.
void UiTextFileLoader(unsigned fileId);
