// Text styles (see consttxtstyle.h).
#include "qv/const/consttxtstyle.h"

#include "base/os/win32/exe/errdump/ederror.h"

namespace {

const ConstTextStyleRecord s_textStyle[CONST_TEXT_STYLES] = {
    {0, 0, 0, 240, 240, 240, L"Body"},
    {1, 1, 0, 255, 255, 255, L"Emphasis"},
    {2, 0, 0, 180, 180, 180, L"Deemphasis"},
    {3, 0, 66, 255, 234, 184, L""},
    {4, 0, 66, 160, 160, 160, L""},
    {5, 0, 66, 255, 245, 223, L""},
    {6, 2, 64, 255, 241, 215, L""},
    {7, 3, 64, 255, 245, 223, L"Header1"},
    {8, 4, 64, 255, 234, 184, L"Header2"},
    {9, 6, 16, 235, 215, 160, L"BannerSub"},
    {10, 7, 16, 255, 235, 180, L""},
    {11, 5, 64, 240, 240, 240, L""},
    {12, 0, 0, 15, 15, 15, L""},
    {13, 3, 0, 0, 10, 32, L""},
    {14, 4, 0, 0, 21, 71, L""},
};

}  // namespace

const ConstTextStyleRecord* ConstTextStyleGet(unsigned index) {
    if (!(index < CONST_TEXT_STYLES)) {
        AssertFail("index < arrsize(s_textStyle)", __FILE__, __LINE__);
        index = 0;
    }
    return &s_textStyle[index];
}
