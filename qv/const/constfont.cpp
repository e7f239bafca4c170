// UI fonts.  The records and ranges are generated (consttextdata.cpp, whose
// head states the rule of the records).
#include "qv/const/constfont.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "qv/const/constdata.h"

const ConstFontRecord* ConstFontGet(unsigned index) {
    if (!(index < CONST_FONTS)) {
        AssertFail("index < arrsize(s_font)", __FILE__, __LINE__);
        index = 0;
    }
    return &g_constFont[index];
}

const ConstFontRange* ConstFontGetTable() { return g_constFontRange; }

unsigned ConstFontGetPageId(unsigned index, unsigned range) {
    if (index >= CONST_FONTS || range >= CONST_FONT_RANGES || !g_constFont[index].pages[range][0])
        return 0;
    return ExtractArchiveFileId(g_constFont[index].pages[range], nullptr);
}
