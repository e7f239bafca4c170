// Character classes and case mapping of single characters (values passed as
// unsigned integers).
#pragma once

enum : int { CHAR_RANGES = 17 };

// Class bits of CharCjkClass: the ideograph is allowed in names of that script.
enum : unsigned {
    CHAR_CJK_KOREAN = 0x01,
    CHAR_CJK_JAPANESE = 0x04,
    CHAR_CJK_TRADITIONAL = 0x10,
    CHAR_CJK_SIMPLIFIED = 0x40,
    CHAR_CJK_UNCOMMON = 0x80,
};

// A-Z, U+00C0-U+00D6 and U+00D9-U+00DD plus 0x20; other values unchanged.
unsigned CharToLower(unsigned ch);
unsigned CharToLowerAscii(unsigned ch);        // A-Z plus 0x20
unsigned CharToUpperAscii(unsigned ch);        // a-z minus 0x20
unsigned CharHexDigit(unsigned value);         // "0123456789ABCDEF"[value & 15]
bool CharIsLetter(unsigned ch);
// Number (0-16) of the range of the character range table that holds ch, else -1.
int CharGetRange(unsigned ch);
// Class byte of a CJK unified ideograph U+4E00-U+9FA5, else 0.
unsigned CharCjkClass(unsigned ch);
