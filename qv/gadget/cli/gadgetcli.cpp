// Gadget client: gadget definitions (property slot 14), the records of
// gadget agents, and the server's gadget messages.
//
// Every view operation is skipped for a gadget whose definition had the
// no-view flag when the agent was made; only the untargetable flag (state
// bit 5) reaches the views of every gadget.
#include "qv/gadget/cli/gadgetcli.h"

#include <new>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/gr/grtex.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "net/msg/msgreader.h"
#include "qv/agentview/avapi.h"
#include "qv/char/charclimsg.h"
#include "qv/char/cli/charclion.h"
#include "qv/composite/composite.h"
#include "qv/const/constcolor.h"
#include "qv/mission/cli/missionteam.h"

namespace {

// Turns the server's gadget messages into definitions, per-agent records and calls on the views
// and the map. Messages 266 and 267 fill the definition table in the property slot's context; when
// an agent is made, the factory copies its definition's flags into a new record, which becomes the
// agent's user pointer. GadgetAgentNotify creates and destroys the view from that record and
// finally frees it. The agent messages find the record again through FindGadget, while the prop
// messages go straight to the current map. A definition therefore has to arrive before its agents,
// as later flags do not reach records already made.
struct GadgetCliContext {
    std::vector<GadgetDefEntry> defs;
};

// Pieces of message 270 collected until message 271 (one per process).
TArray<wchar_t> s_gadgetText;

// Message 273 sends a position in this table, so the order is part of the protocol. Both readers
// check the index against GADGET_PROP_SEQUENCES first.
const uint32_t kGadgetPropSequences[GADGET_PROP_SEQUENCES] = {
    0x00000000, 0x35E6AE29, 0x3D1F8A72, 0x31D3EDC8, 0x30502BC2, 0x30B261B9, 0x311497B0,
    0x3176CDA7, 0x31D9039E, 0x36F05E31, 0xF76334BD, 0xCC893A74, 0x30141DF7, 0x6EBF21C4,
    0x3036B0EC, 0x3036B0EC, 0x303419C9, 0x4AB1F342, 0xB303D4B2, 0x8B83B5DE, 0x33DCAD77,
    0x3CAF86A8, 0x45825FD9, 0x316D40A5, 0x3A4019D6, 0x4312F307,
};

// The caller owns the copy and frees it with delete[]. Null when memory runs out, which readers of
// a name treat as having none.
wchar_t* GadgetStrDup(const wchar_t* text) {
    const unsigned length = StrLen(text);
    wchar_t* copy = new (std::nothrow) wchar_t[length + 1];
    if (copy)
        StrCopy(copy, text, length + 1);
    return copy;
}

void GadgetAgentNotify(const AgentNotification* n);
void GadgetPlainNotify(const AgentNotification*) {}

GadgetCliContext* Context();

// Definition 2: a record per gadget agent, flags from its definition.
void GadgetAgentFactory(uint32_t agentId, uint32_t defIndex, uint32_t, AgentNotifyProc* outProc, void** outUser,
                        float*, uint32_t*) {
    GadgetCliContext* context = Context();
    // Stays in force when the definition is unknown, so the view code is never asked to build a
    // view from a number without a definition. The agent still gets a record and can be named by
    // message 278.
    uint32_t flags = GADGET_DEF_FLAG_NO_VIEW;
    if (defIndex < context->defs.size())
        flags = context->defs[defIndex].flags;
    else
        LogMsg(LOG_SEVERITY_WARNING, "Gadget agent %u: definition %u is not known; it gets no view", agentId,
               defIndex);
    // Flags are copied, not looked up later, so the test that creates the view and the one that
    // destroys it agree even if message 266 changes the definition in between.
    GadgetRecord* record = new (std::nothrow) GadgetRecord{agentId, flags, defIndex, 0, nullptr};
    if (!record)
        return;
    *outProc = GadgetAgentNotify;
    *outUser = record;
}

void GadgetAgentNotify(const AgentNotification* n) {
    GadgetRecord* record = (GadgetRecord*)n->user;
    if (!record) {
        AssertFail("target", __FILE__, __LINE__);
        return;
    }
    if (n->kind == AGENT_NOTIFY_ENTERED) {
        if (!(record->flags & GADGET_DEF_FLAG_NO_VIEW))
            AgentViewCreateGadgetView(record->agentId, record->defIndex);
    } else if (n->kind == AGENT_NOTIFY_REMOVED) {
        // The view goes first, while the record can still supply the agent id. After this branch
        // the agent's user pointer is dangling, so REMOVED must be the last notification to use
        // it.
        if (!(record->flags & GADGET_DEF_FLAG_NO_VIEW))
            AgentViewDestroyGadgetView(record->agentId);
        delete[] record->name;
        delete record;
    }
}

// Definition 3: agents with the empty procedure and no record.
void GadgetPlainFactory(uint32_t, uint32_t, uint32_t, AgentNotifyProc* outProc, void** outUser, float*,
                        uint32_t*) {
    *outProc = GadgetPlainNotify;
    *outUser = nullptr;
}

// Runs as the slot's create callback or from Context. Either way the agent definitions are
// registered before the context is handed out.
uintptr_t GadgetCliCreate() {
    AgentDefRegister(GADGET_AGENT_DEF, GadgetAgentFactory);
    AgentDefRegister(GADGET_AGENT_DEF_PLAIN, GadgetPlainFactory);
    return (uintptr_t) new GadgetCliContext();
}

void GadgetCliDestroy(uintptr_t value) {
    GadgetCliContext* context = (GadgetCliContext*)value;
    if (!context)
        return;
    // GadgetDefEntry holds its name as a raw pointer that the vector does not free, so the names
    // are deleted by hand before the context.
    for (GadgetDefEntry& entry : context->defs)
        delete[] entry.name;
    delete context;
}

// Exists for its constructor: the static object below hooks the slot's create and destroy
// callbacks during static initialisation, before anyone here calls Context.
struct GadgetCliRegistration {
    GadgetCliRegistration() {
        PropRegisterCreate(PROP_SLOT_GADGET, GadgetCliCreate);
        PropRegisterDestroy(PROP_SLOT_GADGET, GadgetCliDestroy);
    }
};
const GadgetCliRegistration s_gadgetCliRegistration;

GadgetCliContext* Context() {
    GadgetCliContext* context = (GadgetCliContext*)PropGet(PROP_SLOT_GADGET);
    if (!context) {
        // Covers a slot that has not been filled yet. Storing the result makes later calls return
        // the same context, so callers need no null check.
        context = (GadgetCliContext*)GadgetCliCreate();
        PropSet(PROP_SLOT_GADGET, (uintptr_t)context);
    }
    return context;
}

// The definition entry n, the table grown to hold it; null (logged) for a
// number at or past the limit.
GadgetDefEntry* GrowDefs(uint32_t n, unsigned msgId) {
    // The number comes straight from a message, so the limit bounds what one message can allocate.
    // It also keeps n + 1 below from wrapping to 0 for 0xFFFFFFFF.
    if (n >= GADGET_DEF_LIMIT) {
        LogMsg(LOG_SEVERITY_WARNING, "Gadget message %u: definition %u refused (limit %u)", msgId, n,
               (unsigned)GADGET_DEF_LIMIT);
        return nullptr;
    }
    GadgetCliContext* context = Context();
    // Skipped numbers get zeroed entries: with 3 definitions, n = 7 grows the table to 8, and 3 to
    // 6 have flags 0 and no name. The factory then treats those as known. Growth can move the
    // table, so entry pointers must not be kept across messages.
    if (n >= context->defs.size())
        context->defs.resize(n + 1, GadgetDefEntry{0, 0, 0, nullptr});
    return &context->defs[n];
}

// The record of a gadget agent; null for an agent that is not one.
GadgetRecord* FindGadget(uint32_t agentId) {
    uint32_t def = 0;
    void* user = nullptr;
    // The definition has to be checked before the cast, because another kind of agent keeps
    // something else behind its user pointer.
    if (!AgentGetDefInfo(agentId, &def, &user) || def != GADGET_AGENT_DEF)
        return nullptr;
    return (GadgetRecord*)user;
}

bool HasView(const GadgetRecord* record) {
    return !(record->flags & GADGET_DEF_FLAG_NO_VIEW);
}

// The prop messages act on the current map; one that comes without a map
// is logged and ignored.
bool OnMap(unsigned msgId) {
    if (MapGetCurrent())
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "Gadget message %u without a map ignored", msgId);
    return false;
}

// Gives GadgetCliSetTeamTexture the shape of the painter callback that message 275 hands to the
// map; the second-slot flag selects the composite path.
void GadgetPainter(HGrTexture texture, uint32_t teamToken, bool secondSlot) {
    GadgetCliSetTeamTexture(texture, teamToken, secondSlot);
}

}  // namespace

// The pointer goes into the vector and is valid only until a definition message grows it.
const GadgetDefEntry* GadgetCliGetDefEntry(unsigned n) {
    GadgetCliContext* context = Context();
    if (n >= context->defs.size()) {
        AssertFail("index < m_count", __FILE__, __LINE__);
        return nullptr;
    }
    return &context->defs[n];
}

unsigned GadgetCliGetDefCount() {
    return (unsigned)Context()->defs.size();
}

const GadgetRecord* GadgetCliGetRecord(uint32_t agentId) {
    return FindGadget(agentId);
}

const wchar_t* GadgetCliGetGadgetName(uint32_t agentId) {
    uint32_t def = 0;
    void* user = nullptr;
    if (!AgentGetDefInfo(agentId, &def, &user)) {
        AssertFail("result", __FILE__, __LINE__);
        return nullptr;
    }
    // The user pointer is tested as well, since the factory sets none when it cannot allocate the
    // record.
    if (def != GADGET_AGENT_DEF || !user) {
        AssertFail("agentDef == QV_AGENTDEF_GADGET", __FILE__, __LINE__);
        return nullptr;
    }
    const GadgetRecord* record = (const GadgetRecord*)user;
    // A name sent for this one agent by message 278 wins over the name its definition gives.
    if (record->name)
        return record->name;
    // The agent's definition number is the server's, kept even when no
    // such definition has come: such a gadget has no name.
    if (record->defIndex >= Context()->defs.size()) {
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Gadget agent %u: definition %u is not known; no name",
                    record->agentId, record->defIndex);
        return nullptr;
    }
    // The result can still be null: an entry made by message 267 or by filling a gap has no name.
    const GadgetDefEntry* entry = GadgetCliGetDefEntry(record->defIndex);
    return entry ? entry->name : nullptr;
}

void GadgetCliSetTeamTexture(HGrTexture texture, uint32_t teamToken, bool useComposite) {
    // The token comes from the server (message 275): an unknown one is
    // logged and paints nothing.
    if (!MissionCliValidateTeam(teamToken)) {
        LogMsg(LOG_SEVERITY_WARNING, "Gadget team texture: team %u is not known", teamToken);
        return;
    }
    const uint32_t party = MissionCliGetGameParty(teamToken, 0);
    const uint32_t colour = MissionCliGetGamePartyColor(party);
    const uint32_t* record = MissionCliGetGamePartyRecord(party);
    // A party without a composite record falls through to the plain colour adjustment even when
    // the composite was asked for.
    if (useComposite && record) {
        CompositeApplyTexture(texture, 0, record, colour);
        return;
    }
    // Tested only here, after the composite path has returned, so a party with a record is painted
    // even with colour 0.
    if (!colour) {
        LogMsg(LOG_SEVERITY_WARNING, "Gadget team texture: team %u has no colour", teamToken);
        return;
    }
    // A colour without a transform leaves the texture as it is.
    if (const ConstColorTransform* info = ConstColorGetTeamInfo(colour))
        GrTextureAdjustColors(texture, info->offset, info->contrast, info->hue, info->saturation, info->luminance);
}

// 0 is the answer for an index out of range, but it is also the entry at index 0, so the result
// alone does not tell the two apart.
uint32_t GadgetCliGetPropSequence(unsigned index) {
    return index < GADGET_PROP_SEQUENCES ? kGadgetPropSequences[index] : 0;
}

// ---- received messages ----------------------------------------------------------------

int GadgetCliRecv266(const void* msg, void*) {
    MsgReader in(msg);
    const uint32_t n = in.U32();
    const uint32_t a = in.U32();
    const uint32_t flags = in.U32();
    const uint32_t c = in.U32();
    const wchar_t* name = in.Str(32);
    // The fields are read before the number is judged, because the reader takes them in message
    // order.
    GadgetDefEntry* entry = GrowDefs(n, 266);
    if (!entry)
        return 1;
    entry->valueA = a;
    entry->flags = flags;
    entry->valueC = c;
    // An empty name keeps the one already stored, so a definition can be sent again with only its
    // numbers changed.
    if (name[0]) {
        delete[] entry->name;
        entry->name = GadgetStrDup(name);
    }
    return 1;
}

int GadgetCliRecv267(const void* msg, void*) {
    MsgReader in(msg);
    if (GadgetDefEntry* entry = GrowDefs(in.U32(), 267))
        entry->flags = GADGET_DEF_FLAG_NO_VIEW;
    return 1;
}

int GadgetCliRecv268(const void* msg, void*) {
    MsgReader in(msg);
    const uint32_t value = in.U32();
    // The record is a local, so a receiver of the broadcast must not keep its address.
    const GadgetUiText record = {0, value, in.Str(122)};
    FrameBroadcastMessage(GADGET_UI_TEXT, (uintptr_t)&record, 0);
    return 1;
}

int GadgetCliRecv269(const void* msg, void*) {
    MsgReader in(msg);
    CharDialogTextRecord record;
    // The assignments follow the message's field order, with the text between the numbers;
    // reordering them would misread the message.
    record.kind = in.U32();
    record.text = in.Str(122);
    record.value = in.U32();
    record.value2 = in.U32();
    CharCliOnDialogText(record);
    return 1;
}

int GadgetCliRecv270(const void* msg, void*) {
    MsgReader in(msg);
    const wchar_t* piece = in.Str(122);
    // The previous piece's terminator is overwritten, so the pieces join.
    if (s_gadgetText.Count())
        s_gadgetText.SetCount(s_gadgetText.Count() - 1);
    // Joining "AB" and "CD": the buffer holds A, B, 0, is cut to 2, then grows by 3 to hold A, B,
    // C, D, 0. It thus ends in a terminator after each piece and can be read at any time.
    const unsigned length = StrLen(piece);
    if (wchar_t* dest = s_gadgetText.Grow(length + 1)) {
        for (unsigned i = 0; i < length; ++i)
            dest[i] = piece[i];
        dest[length] = 0;
    }
    return 1;
}

int GadgetCliRecv271(const void* msg, void*) {
    MsgReader in(msg);
    // Text is null only if no piece came; a single empty piece gives an empty string, since its
    // terminator counts.
    const GadgetUiText record = {0, in.U32(), s_gadgetText.Count() ? s_gadgetText.Ptr() : nullptr};
    FrameBroadcastMessage(GADGET_UI_TEXT_COLLECTED, (uintptr_t)&record, 0);
    // Must follow the broadcast, whose record points into this buffer. It also keeps the next text
    // from being joined to this one.
    s_gadgetText.Clear();
    return 1;
}

int GadgetCliRecv272(const void* msg, void*) {
    MsgReader in(msg);
    const uint32_t agent = in.U32();
    if (GadgetRecord* record = FindGadget(agent)) {
        if (HasView(record))
            AgentViewGadgetLaunch(agent);
        // Cleared for a gadget without a view too, so the record's state does not depend on
        // whether anything is drawn.
        record->state &= ~(uint32_t)GADGET_STATE_ANIM_A;
    }
    return 1;
}

int GadgetCliRecv273(const void* msg, void*) {
    if (!OnMap(273))
        return 1;
    MsgReader in(msg);
    const uint32_t prop = in.U32();
    const uint32_t index = in.U32();
    const uint32_t flags = in.U32();
    // The index is from the server and must be checked before it reaches the table.
    if (index >= GADGET_PROP_SEQUENCES) {
        LogMsg(LOG_SEVERITY_WARNING, "Gadget prop %u: sequence index %u ignored", prop, index);
        return 1;
    }
    // The two flag bits add up to the mode: flags 0, 1, 2 and 3 give 0, 3, 4 and 7. Higher bits
    // are ignored.
    const unsigned mode = ((flags & 1) ? 3 : 0) + ((flags & 2) ? 4 : 0);
    MapPropPlaySequence(prop, kGadgetPropSequences[index], mode);
    return 1;
}

int GadgetCliRecv274(const void* msg, void*) {
    if (!OnMap(274))
        return 1;
    MsgReader in(msg);
    const uint32_t prop = in.U32();
    const uint32_t colour = in.U32();
    // Colour 0 takes the tint off by restoring blit textures 1 and 2. A nonzero colour without a
    // transform changes nothing.
    if (!colour) {
        MapPropRestoreBlitTexture(prop, 1);
        MapPropRestoreBlitTexture(prop, 2);
        return 1;
    }
    if (const ConstColorTransform* info = ConstColorGetTeamInfo(colour)) {
        // The map call gets a bare array, so the order of the five values must stay as it is.
        const float tint[5] = {info->offset, info->contrast, info->hue, info->saturation, info->luminance};
        MapPropSetRecord(prop, tint);
    }
    return 1;
}

int GadgetCliRecv275(const void* msg, void*) {
    if (!OnMap(275))
        return 1;
    MsgReader in(msg);
    const uint32_t prop = in.U32();
    const uint32_t value = in.U32();
    // Value 0 passes no painter. Otherwise the value is the team token, which is not checked here
    // but when GadgetPainter runs.
    MapPropSetPair(prop, value, value ? GadgetPainter : nullptr);
    return 1;
}

int GadgetCliRecv276(const void* msg, void*) {
    if (!OnMap(276))
        return 1;
    MsgReader in(msg);
    const uint32_t prop = in.U32();
    const uint32_t blocked = in.U32();
    const uint32_t planes = in.U32();
    // planes selects which path planes to touch and blocked gives their new state. With planes 5
    // and blocked 4, plane 0 is enabled with sight value 1 and plane 2 is disabled with sight
    // value 2; plane 1 is skipped. The sight call carries no plane number, and the highest
    // selected plane makes the last one.
    for (unsigned n = 0; n < 32; ++n) {
        const uint32_t bit = 1u << n;
        if (!(planes & bit))
            continue;
        MapSetPathPlaneEnabled(prop, n, !(blocked & bit));
        MapSightSetValue(prop, (blocked & bit) ? 2 : 1);
    }
    return 1;
}

int GadgetCliRecv277(const void* msg, void*) {
    MsgReader in(msg);
    const uint32_t agent = in.U32();
    const uint32_t value = in.U32();
    if (GadgetRecord* record = FindGadget(agent)) {
        // The value is only passed on to the view; the record keeps no copy, so for a gadget
        // without a view it is dropped.
        if (HasView(record))
            AgentViewGadgetSetModelValue(agent, value);
    }
    return 1;
}

int GadgetCliRecv278(const void* msg, void*) {
    MsgReader in(msg);
    const uint32_t agent = in.U32();
    const wchar_t* name = in.Str(32);
    GadgetRecord* record = FindGadget(agent);
    // An empty name does not erase the current one. The old copy is freed first, as the record
    // owns its name.
    if (record && name[0]) {
        delete[] record->name;
        record->name = GadgetStrDup(name);
    }
    return 1;
}

int GadgetCliRecv279(const void* msg, void*) {
    MsgReader in(msg);
    const uint32_t agent = in.U32();
    const uint32_t team = in.U32();
    GadgetRecord* record = FindGadget(agent);
    if (!record)
        return 1;
    // From the server: a team the mission client does not know is logged.
    if (!MissionCliValidateTeam(team)) {
        LogMsg(LOG_SEVERITY_WARNING, "Gadget %u: team %u is not known", agent, team);
        return 1;
    }
    // The team goes to the view only and is not kept in the record.
    if (HasView(record))
        AgentViewGadgetSetParty(agent, team);
    return 1;
}

int GadgetCliRecv280(const void* msg, void*) {
    MsgReader in(msg);
    const uint32_t agent = in.U32();
    const uint32_t state = in.U32();
    GadgetRecord* record = FindGadget(agent);
    if (!record)
        return 1;
    const uint32_t previous = record->state;
    // The new state replaces the old one whole, view or not, so the old value has to be saved
    // first for the comparison below.
    record->state = state;
    if (HasView(record)) {
        // One of the two animation calls is made for every message, even when the state repeats.
        if (state & GADGET_STATE_ANIM_A)
            AgentViewGadgetPlayAnim(agent, state);
        else
            AgentViewGadgetPlayAnimB(agent, state);
    }
    // The XOR leaves the bit set only if it changed: going from 0 to 0x20 sets the flag once, and
    // a second 0x20 makes no call. This stands outside the view test on purpose, so a gadget
    // without a view of its own is covered.
    if ((previous ^ state) & GADGET_STATE_FLAG)
        AgentViewGadgetSetFlag(agent, (state & GADGET_STATE_FLAG) != 0);
    return 1;
}
