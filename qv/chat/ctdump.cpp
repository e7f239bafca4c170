// Chat dumps.  The lines are joined into one coded text and decoded as a
// whole; the decoded text may wait for string files, so the file is chosen
// and written in the decode's callback.
#include "qv/chat/ctdump.h"

#include <string.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/install/osinstall.h"
#include "base/os/win32/ospath.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/chat/ctchatlog.h"
#include "qv/comm/commcli.h"

namespace {

// Writes the chat log to a numbered text file in the user's data folder. ChatLogDump walks the
// ring, leaves out filtered channels and starts the decode; ChatDumpWrite receives the decoded
// text, possibly later, and picks the number with ChatDumpChooseNumber just before it creates the
// file. The outcome is posted as a system line when the file was written or no number is left; a
// folder or file that cannot be created posts none.
const wchar_t DUMP_FOLDER[] = L"ChatDumps";

bool DumpFolder(wchar_t (&folder)[PATH_CHARS]) {
    wchar_t userData[PATH_CHARS];
    InstallGetUserDataPath(userData, PATH_CHARS);
    PathAppend(folder, userData, DUMP_FOLDER, PATH_CHARS);
    return PathCreateDirectory(folder, PATH_CREATE_PARENTS) == PATH_CREATE_OK;
}

// The decoded text with LF written as CR LF and its terminator kept.
void ConvertLineEnds(const wchar_t* text, TArray<wchar_t>& out) {
    out.Reserve(1000);
    for (const wchar_t* p = text;; ++p) {
        if (*p == 10)
            out.Add(13);
        // Added before the end test, so the terminator is stored and counted: "a" and LF become
        // four characters, a, CR, LF and 0.
        out.Add(*p);
        if (!*p)
            break;
    }
}

void ChatDumpWrite(void*, const wchar_t* text) {
    if (!text) {
        AssertFail("string", __FILE__, __LINE__);
        return;
    }
    wchar_t folder[PATH_CHARS];
    if (!DumpFolder(folder))
        return;
    const unsigned number = ChatDumpChooseNumber(folder);
    if (!number) {
        CommCliPostCodedText(COMM_TYPE_SYSTEM,
                             TextEncodeIdArgs(CHAT_DUMP_TEXT_NO_NUMBER, (unsigned)TEXT_PARAM_STR1, folder, 0u));
        return;
    }
    wchar_t name[16], path[PATH_CHARS];
    swprintf(name, 16, L"qv%03u.txt", number);
    PathAppend(path, folder, name, PATH_CHARS);
    TArray<wchar_t> converted{1000};
    ConvertLineEnds(text, converted);
    unsigned error = 0;
    HFile file = FileOpen(path, FILE_OPEN_WRITE, &error);
    if (!file) {
        LogMsg(LOG_SEVERITY_WARNING, "ChatDump: %ls not created (error %u)", path, error);
        return;
    }
    FileWrite(file, converted.Ptr(), (unsigned)converted.Bytes());
    HandleClose(file);
    CommCliPostCodedText(COMM_TYPE_SYSTEM,
                         TextEncodeIdArgs(CHAT_DUMP_TEXT_WRITTEN, (unsigned)TEXT_PARAM_STR1, path, 0u));
}

}  // namespace

unsigned ChatDumpChooseNumber(const wchar_t* folder) {
    // The initializer sets element 0 only. Number 0 is thus never handed out and can serve as the
    // result for "none left".
    bool used[CHAT_DUMP_NUMBERS] = {true};
    unsigned highest = 0;
    wchar_t pattern[PATH_CHARS];
    PathAppend(pattern, folder, L"qv???.txt", PATH_CHARS);
    TArray<PathFindEntry> files{16};
    PathFindFiles(&files, pattern, PATH_FIND_FILES);
    for (const PathFindEntry& entry : files) {
        wchar_t fname[PATH_PART_CHARS];
        PathSplit(entry.path, nullptr, nullptr, fname, nullptr);
        const size_t length = wcslen(fname);
        if (length < 3)
            continue;
        unsigned number = 0;
        for (size_t i = length - 3; i < length; ++i) {
            // A name without three final digits falls back to 0, which is already marked as used,
            // so it has no effect on the choice.
            if (fname[i] < L'0' || fname[i] > L'9') {
                number = 0;
                break;
            }
            number = number * 10 + (fname[i] - L'0');
        }
        if (number < CHAT_DUMP_NUMBERS) {
            used[number] = true;
            if (number > highest)
                highest = number;
        }
    }
    // Counting on from the highest number keeps new dumps after the older ones: with 001 and 007
    // present the result is 8, not 2. Gaps are filled, lowest first, only once the last number is
    // taken.
    if (highest + 1 < CHAT_DUMP_NUMBERS)
        return highest + 1;
    for (unsigned n = 1; n < CHAT_DUMP_NUMBERS; ++n)
        if (!used[n])
            return n;
    return 0;
}

void ChatLogDump() {
    TextWordArray assembled{256};
    unsigned position = 0, channel = 0;
    while (const wchar_t* line = ChatLogGetEntry(&position, &channel, nullptr)) {
        // The filter preferences are read at dump time, so a line logged while its channel was
        // shown is left out if the channel is filtered now.
        if (ChatIsCommTypeFiltered(channel))
            continue;
        TextAppendCodedToBuffer(&assembled, line);
        TextAppendIdToBuffer(&assembled, CHAT_DUMP_LINE_END_TEXT);
        TextAppendIdToBuffer(&assembled, CHAT_DUMP_LINE_END_TEXT);
    }
    // With an empty log or all lines filtered, no decode starts and no file is made.
    if (!assembled.Count() || !assembled.Ptr()[0])
        return;
    TextDecodeAsync(assembled.Ptr(), ChatDumpWrite, nullptr);
}
