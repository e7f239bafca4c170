// Command-line parameter store: the table of switches, the one parse of the
// program's command line, and the values.
//
// The parser (base/rtl/cmdparse) does the syntax, argument files and error
// texts; this file owns the table that maps each switch to a parameter id
// and copies the parser's results into the three stores (flags in
// paramflag.cpp, texts in paramstring.cpp, values here).  Parsing happens
// once on the main thread before anything reads a switch; afterwards the
// store is read without locks, the one later writer being the client API's
// start-up, which turns "fqdn" on unless "nofqdn" is given.
#include "base/rtl/param.h"

#include <stdint.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/cmdparse.h"
#include "base/rtl/handle.h"

namespace {

unsigned s_values[PARAM_VALUES];
bool s_parsed;

const CmdDef s_switches[PARAM_SWITCHES] = {
    {CMD_TYPE_STRING, L"authsrv", PARAM_STRING_AUTHSRV},
    {CMD_TYPE_FLAG, L"bmp", PARAM_FLAG_BMP},
    {CMD_TYPE_STRING, L"character", PARAM_STRING_CHARACTER},
    {CMD_TYPE_FLAG, L"diag", PARAM_FLAG_DIAG},
    {CMD_TYPE_FLAG, L"dsound", PARAM_FLAG_DSOUND},
    {CMD_TYPE_FLAG, L"dx8", PARAM_FLAG_DX8},
    {CMD_TYPE_STRING, L"email", PARAM_STRING_EMAIL},
    {CMD_TYPE_FLAG, L"exit", PARAM_FLAG_EXIT},
    {CMD_TYPE_UNSIGNED, L"fps", PARAM_VALUE_FPS},
    {CMD_TYPE_FLAG, L"fqdn", PARAM_FLAG_FQDN},
    {CMD_TYPE_FLAG, L"lodfull", PARAM_FLAG_LODFULL},
    {CMD_TYPE_FLAG, L"image", PARAM_FLAG_IMAGE},
    {CMD_TYPE_STRING, L"map", PARAM_STRING_MAP},
    {CMD_TYPE_FLAG, L"mce", PARAM_FLAG_MCE},
    {CMD_TYPE_FLAG, L"mute", PARAM_FLAG_MUTE},
    {CMD_TYPE_FLAG, L"newauth", PARAM_FLAG_NEWAUTH},
    {CMD_TYPE_FLAG, L"oldauth", PARAM_FLAG_OLDAUTH},
    {CMD_TYPE_FLAG, L"oldfov", PARAM_FLAG_OLDFOV},
    {CMD_TYPE_STRING, L"password", PARAM_STRING_PASSWORD},
    {CMD_TYPE_FLAG, L"perf", PARAM_FLAG_PERF},
    {CMD_TYPE_UNSIGNED, L"port", PARAM_VALUE_PORT},
    {CMD_TYPE_STRING, L"portal", PARAM_STRING_PORTAL},
    {CMD_TYPE_STRING, L"portaldll", PARAM_STRING_PORTALDLL},
    {CMD_TYPE_FLAG, L"repair", PARAM_FLAG_REPAIR},
    {CMD_TYPE_FLAG, L"resetmap", PARAM_FLAG_RESETMAP},
    {CMD_TYPE_FLAG, L"nofqdn", PARAM_FLAG_NOFQDN},
    {CMD_TYPE_FLAG, L"noshaders", PARAM_FLAG_NOSHADERS},
    {CMD_TYPE_FLAG, L"nosound", PARAM_FLAG_NOSOUND},
    {CMD_TYPE_FLAG, L"noui", PARAM_FLAG_NOUI},
    {CMD_TYPE_FLAG, L"sndasio", PARAM_FLAG_SNDASIO},
    {CMD_TYPE_FLAG, L"sndfastbuf", PARAM_FLAG_SNDFASTBUF},
    {CMD_TYPE_FLAG, L"sndwinmm", PARAM_FLAG_SNDWINMM},
    {CMD_TYPE_FLAG, L"uninstall", PARAM_FLAG_UNINSTALL},
    {CMD_TYPE_FLAG, L"update", PARAM_FLAG_UPDATE},
    {CMD_TYPE_FLAG, L"windowed", PARAM_FLAG_WINDOWED},
    {CMD_TYPE_FLAG, L"prefresetlocal", PARAM_FLAG_PREFRESETLOCAL},
};

}  // namespace

void ParamParse() {
    if (s_parsed)
        return;
    s_parsed = true;

    HCmdParser parser = CmdParserCreate(s_switches, PARAM_SWITCHES);
    if (!parser) {
        AssertFail("parser", __FILE__, __LINE__);
        return;
    }
    // No error procedure: a bad command line is not shown, and the client
    // runs with what was taken.
    CmdParse(parser, nullptr, nullptr, nullptr, nullptr);

    for (const CmdDef& def : s_switches) {
        uintptr_t value = CmdGetValue(parser, def.id);
        switch (def.flags & CMD_TYPE_MASK) {
        case CMD_TYPE_FLAG:
            if (!(def.id - PARAM_FLAG_FIRST < PARAM_FLAGS)) {
                AssertFail("ptr->id - PARAM_FLAG_FIRST < arrsize(s_flags)", __FILE__, __LINE__);
                break;
            }
            ParamSetFlag(def.id, (unsigned)value);
            break;
        case CMD_TYPE_STRING:
            if (!(def.id - PARAM_STRING_FIRST < PARAM_STRINGS)) {
                AssertFail("ptr->id - PARAM_STRING_FIRST < arrsize(s_strings)", __FILE__, __LINE__);
                break;
            }
            ParamSetString(def.id, reinterpret_cast<const wchar_t*>(value));
            break;
        case CMD_TYPE_UNSIGNED:
            if (!(def.id - PARAM_VALUE_FIRST < PARAM_VALUES)) {
                AssertFail("ptr->id - PARAM_VALUE_FIRST < arrsize(s_values)", __FILE__, __LINE__);
                break;
            }
            s_values[def.id - PARAM_VALUE_FIRST] = (unsigned)value;
            break;
        default:
            AssertFail("No valid case for switch variable 'ptr->flags & CMD_TYPE_MASK'", __FILE__,
                       __LINE__);
            break;
        }
    }
    HandleClose(parser);
}

unsigned ParamGetValue(unsigned id) {
    unsigned index = id - PARAM_VALUE_FIRST;
    ASSERT(index < PARAM_VALUES);
    if (index >= PARAM_VALUES)
        return 0;
    return s_values[index];
}

void ParamSetValue(unsigned id, unsigned value) {
    unsigned index = id - PARAM_VALUE_FIRST;
    ASSERT(index < PARAM_VALUES);
    if (index >= PARAM_VALUES)
        return;
    s_values[index] = value;
}
