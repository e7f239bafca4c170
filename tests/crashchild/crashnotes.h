// What the crash scenarios' user types into the crash dialog, shared by the
// scenario that types it and the test that finds it in the mail.
#pragma once
#include <string>

// The notes the user types: 600 characters with lines that start with '.'.
inline std::string CrashTypedNotes() {
    std::string notes = "It broke.\r.\r.hidden\r..two\r";
    while (notes.size() < 600)
        notes += (char)('a' + notes.size() % 26);
    return notes;
}
