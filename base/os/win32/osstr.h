// Conversions between UTF-16 and the system's narrow (ANSI) code page.
#pragma once

// Converts with the system code page into destBytes bytes, always terminated;
// returns the characters written (terminator not counted).  An output that
// does not fit is cut and destBytes - 1 is returned.
unsigned StrWideToAnsi(char* dest, const wchar_t* source, unsigned destBytes);
// The reverse, into destChars UTF-16 characters.
unsigned StrAnsiToWide(wchar_t* dest, const char* source, unsigned destChars);
