// Chat word filter.  Three stages apply in order: the message layer's
// constant filter for the player's level; the player's own word list
// "ChatFilter.ini" in the user data folder; the word list of archive file
// 10.  Each word list has censor words (their letters become '-') and
// suppress words (the whole text is blanked).  The user file is looked at
// no more than once every 1000 ms and re-read only when its change stamp
// grew, so that filtering every line stays cheap; the archive lists are
// read once, after the login server has said they may be used, and never
// at level 0.
#include "qv/chat/ctfilter.h"

#include <stdint.h>
#include <string.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/install/osinstall.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/os/win32/ospath.h"
#include "base/rtl/rtltime.h"
#include "base/rtl/str.h"
#include "base/services/profile.h"
#include "net/const/constfilter.h"
#include "net/gamelib/gcapi.h"

namespace {

const unsigned CHECK_INTERVAL_MS = 1000;
const unsigned ARCHIVE_FILTER_FILE = 10;
const wchar_t kSection[] = L"ChatFilter";
const wchar_t kUserFile[] = L"ChatFilter.ini";

struct FilterState {
    ChatFilterList userCensor, userSuppress, archiveCensor, archiveSuppress;
    bool userLoaded;
    unsigned lastCheckMs;
    uint32_t stampLow, stampHigh;
    bool archiveLoaded;
};
FilterState s_filter;

void Terminate(ChatFilterList* list) {
    list->Add(0);
}

bool IsBoundary(wchar_t c) {
    return c == 0 || c == L' ' || c == L'"' || c == L',' || c == L'-' || c == L'.' || c == L':' || c == L';' ||
           c == L'<' || c == L'>';
}

void CheckUserFile() {
    const unsigned now = TimeGetMs();
    if (s_filter.userLoaded && now - s_filter.lastCheckMs < CHECK_INTERVAL_MS)
        return;
    s_filter.lastCheckMs = now;
    wchar_t path[PATH_CHARS];
    InstallGetUserDataPath(path, PATH_CHARS);
    const size_t used = wcslen(path);
    if (used + wcslen(kUserFile) + 2 >= PATH_CHARS)
        return;
    if (used && path[used - 1] != L'\\' && path[used - 1] != L'/')
        wcscat(path, L"\\");
    wcscat(path, kUserFile);
    HFile file = FileOpen(path, FILE_OPEN_READ | FILE_OPEN_READ_SHARED, nullptr);
    if (!file)
        return;         // the lists loaded earlier stay in use
    const uint64_t stamp = FileGetWriteTime(file);
    HandleClose(file);
    const uint64_t stored = ((uint64_t)s_filter.stampHigh << 32) | s_filter.stampLow;
    if (s_filter.userLoaded && stamp <= stored)
        return;
    s_filter.stampLow = (uint32_t)stamp;
    s_filter.stampHigh = (uint32_t)(stamp >> 32);
    s_filter.userCensor.SetCount(0);
    s_filter.userSuppress.SetCount(0);
    ChatFilterLoadList(path, &s_filter.userCensor, &s_filter.userSuppress);
    Terminate(&s_filter.userCensor);
    Terminate(&s_filter.userSuppress);
    s_filter.userLoaded = true;
}

bool LoadArchiveLists() {
    if (s_filter.archiveLoaded)
        return true;
    if (GcGetChatFilterLevel())
        return false;
    wchar_t path[8];
    ArchiveFileIdToPath(ARCHIVE_FILTER_FILE, path);
    ChatFilterLoadList(path, &s_filter.archiveCensor, &s_filter.archiveSuppress);
    Terminate(&s_filter.archiveCensor);
    Terminate(&s_filter.archiveSuppress);
    s_filter.archiveLoaded = true;
    return true;
}

}  // namespace

void ChatFilterLoadList(const wchar_t* path, ChatFilterList* censorList, ChatFilterList* suppressList) {
    HProfile profile = ProfileCreate();
    if (!profile)
        return;
    if (ProfileLoad(profile, path)) {
        HProfKeyEnum keys = ProfileEnumKeys(profile, kSection);
        while (const wchar_t* key = ProfileEnumNextKey(keys)) {
            if (!key[0])
                continue;
            const wchar_t* action = ProfileGetString(profile, kSection, key, L"Censor", 0);
            const wchar_t* match = ProfileGetString(profile, kSection, key, L"", 1);
            ChatFilterList* list = nullptr;
            if (!StrCmpI(action, L"Censor"))
                list = censorList;
            else if (!StrCmpI(action, L"Suppress"))
                list = suppressList;
            if (!list)
                continue;
            list->Add(!StrCmpI(match, L"Word") ? CHAT_FILTER_WHOLE_WORD : CHAT_FILTER_ANYWHERE);
            list->Append(key, (unsigned)wcslen(key) + 1);
        }
        HandleClose(keys);
    }
    HandleClose(profile);
}

int ChatFilterMatch(wchar_t* text, const ChatFilterList& list, bool censor) {
    if (!list.Count()) {
        AssertFail("matches.Count() != 0", __FILE__, __LINE__);
        return 0;
    }
    const wchar_t* entry = list.Ptr();
    const wchar_t* end = list.Ptr() + list.Count();
    while (entry < end && *entry) {
        const wchar_t kind = *entry++;
        const wchar_t* word = entry;
        const size_t length = wcsnlen(word, (size_t)(end - word));
        entry += length + 1;
        if (!length || entry > end)
            break;          // an unterminated list ends here
        wchar_t* found = StrStrI(text, word);
        if (!found)
            continue;
        if (kind == CHAT_FILTER_WHOLE_WORD &&
            ((found != text && !IsBoundary(found[-1])) || !IsBoundary(found[length])))
            continue;
        if (!censor) {
            text[0] = 0;
            return 1;
        }
        for (size_t i = 0; i < length; ++i)
            found[i] = L'-';
    }
    return 0;
}

void ChatFilterText(wchar_t* text, unsigned level) {
    if (!text) {
        AssertFail("text", __FILE__, __LINE__);
        return;
    }
    ConstFilterChatApply(text, level);
    CheckUserFile();
    if (s_filter.userLoaded && !ChatFilterMatch(text, s_filter.userSuppress, false))
        ChatFilterMatch(text, s_filter.userCensor, true);
    if (!level || !LoadArchiveLists())
        return;
    if (!ChatFilterMatch(text, s_filter.archiveSuppress, false))
        ChatFilterMatch(text, s_filter.archiveCensor, true);
}

void ChatFilterReset() {
    s_filter.userCensor.Clear();
    s_filter.userSuppress.Clear();
    s_filter.archiveCensor.Clear();
    s_filter.archiveSuppress.Clear();
    s_filter.userLoaded = s_filter.archiveLoaded = false;
    s_filter.lastCheckMs = 0;
    s_filter.stampLow = s_filter.stampHigh = 0;
}
