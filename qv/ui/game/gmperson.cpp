// Person notifications: come with the friends list; until then their calls
// log that they are not built.
#include "qv/ui/game/gmperson.h"

#include "base/rtl/log.h"

void PersonContextCreate() { LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "PersonContextCreate: not built"); }
void PersonContextDestroy() { LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "PersonContextDestroy: not built"); }
void PersonClear() { LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "PersonClear: not built"); }
void PersonUpdate(float) { LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "PersonUpdate: not built"); }

void PersonNoteFriend(const wchar_t*, const wchar_t*) {
    LogMsg(LOG_SEVERITY_WARNING, "PersonNoteFriend: not built");
}
void PersonNoteFriendType1(const wchar_t*, const wchar_t*) {
    LogMsg(LOG_SEVERITY_WARNING, "PersonNoteFriendType1: not built");
}
void PersonNoteGuildMember(const GuildMember*, const wchar_t*) {
    LogMsg(LOG_SEVERITY_WARNING, "PersonNoteGuildMember: not built");
}
void PersonNoteGuildMemberType1(const GuildMember*, const wchar_t*) {
    LogMsg(LOG_SEVERITY_WARNING, "PersonNoteGuildMemberType1: not built");
}
