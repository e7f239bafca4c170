// Embedded texts.  The texts are generated (consttextembdata.cpp).
#include "qv/const/consttextemb.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/ossysteminfo.h"
#include "qv/const/constdata.h"

namespace {

// Finds the right built-in narrow text for the running machine. ConstTextEmbGet passes the
// system's code page group and user language to ConstTextEmbGetVariant, whose answer is the second
// index into the generated table g_constTextEmb.
enum : unsigned {
    GROUP_WESTERN = 1,    // 1252
    GROUP_KOREAN = 2,     // 949
    GROUP_CHINESE_T = 3,  // 950
    GROUP_CHINESE_S = 4,  // 936
    GROUP_JAPANESE = 5,   // 932
    GROUP_CENTRAL = 6,    // 1250
    GROUP_CYRILLIC = 7,   // 1251
};

}  // namespace

// Accepted language numbers equal the variant numbers, so they are returned unchanged: group 1
// with language 3 gives 3, while group 1 with language 10 gives 0. The result stays below
// TEXTEMB_VARIANTS, which ConstTextEmbGet relies on when it indexes without a check.
unsigned ConstTextEmbGetVariant(unsigned ansiGroup, unsigned userLanguage) {
    switch (ansiGroup) {
        case GROUP_WESTERN: return userLanguage >= 2 && userLanguage <= 5 ? userLanguage : 0;
        case GROUP_KOREAN: return userLanguage == 1 ? 1 : 0;
        case GROUP_CHINESE_T: return userLanguage == 6 ? 6 : 0;
        case GROUP_CHINESE_S: return userLanguage == 7 ? 7 : 0;
        case GROUP_JAPANESE: return userLanguage == 8 ? 8 : 0;
        case GROUP_CENTRAL: return userLanguage == 9 ? 9 : 0;
        case GROUP_CYRILLIC: return userLanguage == 10 ? 10 : 0;
        default: return 0;
    }
}

// Both indexes are checked here because the variant comes from the caller.
const char* ConstTextEmbGetVariantText(unsigned textEmb, unsigned variant) {
    if (textEmb >= TEXTEMBS || variant >= TEXTEMB_VARIANTS)
        return "";
    return g_constTextEmb[textEmb][variant];
}

const char* ConstTextEmbGet(unsigned textEmb) {
    if (!(textEmb < TEXTEMBS)) {
        AssertFail("textEmb < TEXTEMBS", __FILE__, __LINE__);
        return "";
    }
    return g_constTextEmb[textEmb][ConstTextEmbGetVariant(OsGetAnsiLanguage(), OsGetUserLanguage())];
}
