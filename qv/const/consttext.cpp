// String files of the text languages and the secure string ids.  The
// tables are generated (consttextdata.cpp).
#include "qv/const/consttext.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "qv/const/constdata.h"

static_assert(LANGUAGES == 18 && CONST_TEXT_FILES == 99, "string file table");

const uint32_t* ConstTextGetFileIdTable() { return g_constSecureStrings; }

const wchar_t* const* ConstTextGetFileId(unsigned language) {
    if (!(language < LANGUAGES)) {
        AssertFail("index < arrsize(s_fileId)", __FILE__, __LINE__);
        language = 0;
    }
    return g_constTextFile[language];
}

unsigned ConstTextGetFileIdNumber(unsigned language, unsigned file) {
    if (language >= LANGUAGES || file >= CONST_TEXT_FILES)
        return 0;
    return ExtractArchiveFileId(g_constTextFile[language][file], nullptr);
}
