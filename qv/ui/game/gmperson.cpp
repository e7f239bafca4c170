// Person notifications (gmperson.h).  The store is a list of pending
// notices in order of creation; each note finds the notice of its type and
// character (ASCII case ignored) or appends a new one with 2.0 s to wait.
// PersonUpdate counts every notice down and dispatches and frees the due
// ones; dispatching has nothing to show yet and only counts.  Freeing
// while walking the list is safe: the walk keeps the next node before the
// current one goes.
#include "qv/ui/game/gmperson.h"

#include <list>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"

namespace {

struct PersonNote {
    unsigned type;
    float secondsUntilDispatch;
    std::wstring characterName;
    std::wstring friendName;
    std::wstring guildMemberName;
};

struct PersonContext {
    std::list<PersonNote> notices;
    unsigned dispatched = 0;
};

PersonContext* s_personContext = nullptr;

PersonNote* PersonFindOrCreate(unsigned type, const wchar_t* characterName) {
    for (PersonNote& note : s_personContext->notices)
        if (note.type == type && !StrCmpI(note.characterName.c_str(), characterName))
            return &note;
    s_personContext->notices.push_back({type, PERSON_DISPATCH_SECONDS, characterName, L"", L""});
    return &s_personContext->notices.back();
}

void PersonNoteAdd(unsigned type, bool guild, const wchar_t* name, const wchar_t* characterName) {
    if (!s_personContext) {
        AssertFail("Person::s_context", __FILE__, __LINE__);
        return;
    }
    if (!name) {
        AssertFail(guild ? "guildMemberName" : "friendName", __FILE__, __LINE__);
        return;
    }
    if (!characterName) {
        AssertFail("characterName", __FILE__, __LINE__);
        return;
    }
    // The names come from the friend and guild clients (the server): an
    // empty character name cannot key a notice and is dropped.
    if (!*characterName) {
        LogMsg(LOG_SEVERITY_WARNING, "PersonNote: a notice without a character name, dropped");
        return;
    }
    PersonNote* note = PersonFindOrCreate(type, characterName);
    (guild ? note->guildMemberName : note->friendName) = name;
}

void PersonDispatch(const PersonNote& note) {
    if (note.type >= PERSON_NOTIFICATION_TYPES || note.secondsUntilDispatch > 0 || note.characterName.empty()) {
        AssertFail("notification.type < NOTIFICATION_TYPES", __FILE__, __LINE__);
        return;
    }
    // Both notice types end here without output.
    ++s_personContext->dispatched;
}

}  // namespace

void PersonContextCreate() {
    if (s_personContext) {
        AssertFail("!Person::s_context", __FILE__, __LINE__);
        return;
    }
    s_personContext = new PersonContext();
}

void PersonContextDestroy() {
    delete s_personContext;
    s_personContext = nullptr;
}

void PersonClear() {
    if (s_personContext)
        s_personContext->notices.clear();
}

void PersonUpdate(float seconds) {
    if (!s_personContext)
        return;
    auto& notices = s_personContext->notices;
    for (auto it = notices.begin(); it != notices.end();) {
        auto next = std::next(it);
        it->secondsUntilDispatch -= seconds;
        if (it->secondsUntilDispatch <= 0) {
            PersonDispatch(*it);
            notices.erase(it);
        }
        it = next;
    }
}

void PersonNoteFriend(const wchar_t* friendName, const wchar_t* characterName) {
    PersonNoteAdd(0, false, friendName, characterName);
}
void PersonNoteFriendType1(const wchar_t* friendName, const wchar_t* characterName) {
    PersonNoteAdd(1, false, friendName, characterName);
}
void PersonNoteGuildMember(const wchar_t* guildMemberName, const wchar_t* characterName) {
    PersonNoteAdd(0, true, guildMemberName, characterName);
}
void PersonNoteGuildMemberType1(const wchar_t* guildMemberName, const wchar_t* characterName) {
    PersonNoteAdd(1, true, guildMemberName, characterName);
}

bool PersonGetNotice(unsigned index, PersonNotice* notice) {
    if (!s_personContext || !notice || index >= s_personContext->notices.size())
        return false;
    auto it = s_personContext->notices.begin();
    std::advance(it, index);
    *notice = {it->type, it->secondsUntilDispatch, it->characterName.c_str(), it->friendName.c_str(),
               it->guildMemberName.c_str()};
    return true;
}

unsigned PersonGetDispatchCount() {
    return s_personContext ? s_personContext->dispatched : 0;
}
