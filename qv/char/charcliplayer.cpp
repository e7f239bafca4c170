// The player table is filled by the character client's player messages,
// which are not handled yet: the table is empty and every id is beyond it.
#include "qv/char/charcliplayer.h"

const wchar_t* CharCliGetPlayerName(unsigned) {
    return nullptr;
}
