// Chat dumps: the chat log's lines, decoded, written to a new numbered file
// "qv001.txt" ... "qv999.txt" in the folder "ChatDumps" of the user data
// folder (UTF-16LE without a byte-order mark, CR LF line ends, a closing
// zero character); the file's path is reported on chat channel 10.
#pragma once

enum : unsigned {
    CHAT_DUMP_TEXT_WRITTEN = 37650,         // the file's path
    CHAT_DUMP_TEXT_NO_NUMBER = 37651,       // the folder's path: qv001-qv999 all used
    CHAT_DUMP_LINE_END_TEXT = 2,            // follows each line twice
    CHAT_DUMP_NUMBERS = 1000,
};

// Decodes the log's lines (channels whose filter flag is set left out) and
// writes them once decoded; nothing without a log or without lines.
void ChatLogDump();
// The number the next dump takes in a folder (0: none left).
unsigned ChatDumpChooseNumber(const wchar_t* folder);
