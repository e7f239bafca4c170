// Sound categories: each sound belongs to one, which gives it a volume
// offset, a reverb send level, a default sound type, a 3-D mode for scripts
// and a voice limit that shrinks under load.
//
// Categories are sections of a profile file read before the start; scripts
// and play records refer to them by a 32-bit key packed from the name (up to
// seven lower-case letters, first letter least significant).  A key without
// a record falls back to the default category.  Without a category file
// every category gets the built-in limits 4..12 (limit 8); with one, a
// category the file does not name gets limit 0, so its sounds get no voice.
//
// The limit follows the voice scale between MinSounds and MaxSounds, but
// moves only by more than 1, so it does not flicker at a boundary.  A solo
// category silences every other one; a muted one gets no voices.
#include "engine/sound/sndint.h"

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/services/profile.h"

#include <math.h>
#include <string.h>

namespace {

THashTable<CSndCategory, THashKeyVal<uint32_t>> s_categories;
bool s_noCategoryFile = true;
bool s_solo;

const int kBuiltInMin = 4, kBuiltInMax = 12, kBuiltInLimit = 8;
const unsigned kMaxNameChars = 7;

// Digit and radix of one character of a name.
void Digit(char c, unsigned* digit, unsigned* radix) {
    static const unsigned char kDigits[26] = {
        0, 1, 2, 3, 4, 5, 6, 7, 8, 9,            // a..j
        9,                                       // k
        10, 11, 12, 13, 14, 15, 16, 17, 18, 19,  // l..u
        15,                                      // v
        20, 21, 22,                              // w x y
        21,                                      // z
    };
    if (c >= 'a' && c <= 'z') {
        *digit = kDigits[c - 'a'];
        *radix = 23;
    } else {
        *digit = 0;
        *radix = 1;
    }
}

// The file's integer, or the default when it is outside low..high (a log
// line says which).
int ReadChecked(HProfile profile, const wchar_t* section, const wchar_t* key, int defaultValue, int low, int high) {
    const int value = ProfileGetInt(profile, section, key, defaultValue, 0);
    if (value >= low && value <= high)
        return value;
    LogMsg(LOG_SEVERITY_WARNING, "Sound: category '%S' has %S %d outside %d..%d, taken as %d", section, key, value,
           low, high, defaultValue);
    return defaultValue;
}

}  // namespace

uint32_t SndCategoryPackKey(const wchar_t* name) {
    char narrow[kMaxNameChars] = {};
    for (unsigned i = 0; i < kMaxNameChars && name && name[i]; ++i)
        narrow[i] = name[i] < 0x80 ? (char)name[i] : '?';
    uint32_t acc = 0;
    for (int i = (int)kMaxNameChars - 1; i >= 0; --i) {
        unsigned digit, radix;
        Digit(narrow[i], &digit, &radix);
        acc = digit + radix * acc;
    }
    return 0x30000000u + acc;
}

unsigned SndCategoryGetDefaultKey() {
    return SND_CATEGORY_DEFAULT_KEY;
}

unsigned SndCategoryGetMusicKey() {
    return SND_CATEGORY_MUSIC_KEY;
}

CSndCategory* SndCategoryGet(uint32_t key) {
    return s_categories.Find(key);
}

CSndCategory* SndCategoryLookup(uint32_t key) {
    if (CSndCategory* category = s_categories.Find(key))
        return category;
    CSndCategory* category = new CSndCategory();
    category->SetValue(key);
    if (s_noCategoryFile) {
        category->m_minSounds = kBuiltInMin;
        category->m_maxSounds = kBuiltInMax;
        category->m_limit = kBuiltInLimit;
    }
    s_categories.Add(category);
    return category;
}

CSndCategory* SndCategoryFind(uint32_t key) {
    if (CSndCategory* category = s_categories.Find(key))
        return category;
    return SndCategoryLookup(SND_CATEGORY_DEFAULT_KEY);
}

void SndCategoryRecomputeLimit(CSndCategory* category) {
    SndCategoryRecomputeLimit(category, SoundGetVoiceScale());
}

void SndCategoryRecomputeLimit(CSndCategory* category, float voiceScale) {
    if ((s_solo && !category->m_solo) || category->m_mute) {
        category->m_limit = 0;
        return;
    }
    const float c = (float)category->m_minSounds +
                    (float)(category->m_maxSounds - category->m_minSounds) * voiceScale;
    const int rounded = (int)lroundf(c);
    if (rounded - category->m_limit > 1 || category->m_limit - rounded > 1)
        category->m_limit = rounded;
}

void SndCategoryRecomputeAll() {
    for (CSndCategory* category = s_categories.Head(); category; category = s_categories.Next(category))
        SndCategoryRecomputeLimit(category);
}

void SndCategoryDeleteAll() {
    while (CSndCategory* category = s_categories.Head())
        delete category;
    s_solo = false;
}

bool SoundLoadCategories(const wchar_t* path) {
    s_noCategoryFile = false;
    if (!path || !path[0]) {
        s_noCategoryFile = true;
        return false;
    }
    HProfile profile = ProfileCreate();
    // A profile is parsed at its first read: enumerating the sections also
    // tells whether the text could be read.
    if (!ProfileLoad(profile, path)) {
        if (unsigned id = ExtractArchiveFileId(path, nullptr))
            LogMsg(LOG_SEVERITY_WARNING, "Sound: Failed to load category init file %#08x", id);
        else
            LogMsg(LOG_SEVERITY_WARNING, "Sound: Failed to load category init file %S", path);
        s_noCategoryFile = true;
        HandleClose(profile);
        return false;
    }
    HProfSectionEnum sections = ProfileEnumSections(profile);
    while (const wchar_t* name = ProfileEnumNextSection(sections)) {
        if (StrLen(name) > kMaxNameChars) {
            LogMsg(LOG_SEVERITY_WARNING, "Sound: Category name '%S' is longer than seven characters", name);
            continue;
        }
        const int volume = ProfileGetInt(profile, name, L"Volume", 0, 0);
        const int effects = ProfileGetInt(profile, name, L"Effects", -10000, 0);
        const int minSounds = ProfileGetInt(profile, name, L"MinSounds", 4, 0);
        const int maxSounds = ProfileGetInt(profile, name, L"MaxSounds", 8, 0);
        // The type indexes the volume table and the 3-D mode a table of
        // three script modes: values outside them count as the default.
        const int soundType = ReadChecked(profile, name, L"SoundType", 0, 0, SND_NUM_TYPES - 1);
        const int mode3d = ReadChecked(profile, name, L"3DMode", 0, 0, 2);
        const int solo = ProfileGetInt(profile, name, L"Solo", 0, 0);
        const int mute = ProfileGetInt(profile, name, L"Mute", 0, 0);

        CSndCategory* category = SndCategoryLookup(SndCategoryPackKey(name));
        category->m_volume = volume;
        category->m_effects = effects;
        category->m_minSounds = minSounds;
        category->m_maxSounds = maxSounds;
        category->m_limit = maxSounds;
        category->m_soundType = soundType;
        category->m_mode3d = mode3d;
        category->m_solo = solo;
        if (solo)
            s_solo = true;
        category->m_mute = mute;
        memset(category->m_name, 0, sizeof(category->m_name));
        for (unsigned i = 0; i < kMaxNameChars && name[i]; ++i)
            category->m_name[i] = name[i] < 0x80 ? (char)name[i] : '?';
        SndCategoryRecomputeLimit(category);
    }
    HandleClose(sections);
    HandleClose(profile);
    return true;
}
