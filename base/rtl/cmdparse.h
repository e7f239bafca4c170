// Command-line parser over a table of definitions.
//
// Arguments are separated by blanks, CR, LF and 0x1A; text between double
// quotes is one argument.  A switch argument starts with "-" or "/" and may
// hold several switches ("-bmp/perf", "-nosoundui" sets nosound and noui);
// a value follows "=" or ":", the switch name directly ("-fps30") or comes as
// the next argument; a flag may end in "+" or "-", and alone toggles its
// start state.  An argument "@name" reads further arguments from the file
// (UTF-16 of either byte order with the mark, or the system code page; a
// disk path or an archive pseudo-path).  Other arguments fill the positional
// definitions, required ones first.
//
// Parsers are closed with HandleClose.
#pragma once
#include <stdint.h>

struct HCmdParser__;
typedef HCmdParser__* HCmdParser;

enum : unsigned {
    // Definition flags: bits 0-7 the kind.
    CMD_KIND_MASK = 0xFF,
    CMD_KIND_SWITCH = 0,            // a named switch
    CMD_KIND_OPTIONAL = 1,          // any other nonzero kind but 2: optional positional
    CMD_KIND_REQUIRED = 2,          // a required positional argument
    // Bits 8-15 the argument type.
    CMD_TYPE_MASK = 0xFF00,
    CMD_TYPE_FLAG = 0x0000,
    CMD_TYPE_FLOAT = 0x0100,
    CMD_TYPE_INT = 0x0200,
    CMD_TYPE_STRING = 0x0300,
    CMD_TYPE_UNSIGNED = 0x0400,
    CMD_FLAG_ON = 0x20000,          // a flag that starts on
    CMD_CASE_SENSITIVE = 0x1000000, // the name is compared case-sensitively

    // Error codes.
    CMD_ERROR_INVALID_ARGUMENT = 0, // "Invalid argument: %s"
    CMD_ERROR_INVALID_FILE = 1,     // "Invalid file: %s"
    CMD_ERROR_INVALID_VALUE = 2,    // "Argument %s invalid value: %s"
    CMD_ERROR_TOO_FEW = 3,          // "Too few arguments"
    CMD_ERROR_TOO_MANY = 4,         // "Too many arguments: %s"
};

struct CmdDef {
    unsigned flags;
    const wchar_t* name;            // switches only
    unsigned id;
};

// An argument nothing else takes: true to accept it.
typedef bool (*CmdUnhandledProc)(const wchar_t* argument, void* user);
// message is the formatted text of the error code; text2 may be null.
typedef void (*CmdErrorProc)(const wchar_t* message, unsigned code, const wchar_t* text1,
                             const wchar_t* text2, void* user);

HCmdParser CmdParserCreate(const CmdDef* defs, unsigned count);
// Parses the line (null: the process's command line without the program's
// path).  True when every argument was taken and every required positional
// argument given.  Either procedure may be null.
bool CmdParse(HCmdParser parser, CmdUnhandledProc unhandled, CmdErrorProc error,
              const wchar_t* commandLine, void* user);
// The value of the definition with this id: 0 or 1 for a flag, the number
// (a float's bits for a float), or a pointer to the string (never null).
uintptr_t CmdGetValue(HCmdParser parser, unsigned id);
