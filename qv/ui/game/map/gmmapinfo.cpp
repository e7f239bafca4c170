// Map information window.
//
// The window is built once from the picked mission's record: places of
// display state 4 (guild halls) get no district picker and the form
// "GmMapInfo-GuildHall"; places reached through ports (record flag
// 0x10000) get a selectable list of the world's ports in other worlds and
// the form "GmMapInfo-UsingPortList"; every other place the form
// "GmMapInfo".  The travel destination {language, district, mission,
// territory} starts at (18, -1, 877, 7) and takes the mission (the picked
// one, or the selected port), the preferred territory and language of that
// mission and district 0; the district picker and the port list change it.
// Every refresh shows the destination's mission: title, thumbnail,
// description (with the holding alliance for faction-held places), the
// alliance's tabard and the picker's district.
//
// The port list depends on the account's chapters: it may be empty, or
// hold no port of another world.  The window then shows the place with an
// empty list and Travel disabled, and its destination names no mission.
//
// The pointer is a translucent triangle (two when the place lies off a
// corner) from the window's edges to the place, drawn behind the window's
// body in content layer 0.
#include "qv/ui/game/map/gmmapinfo.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/text/text.h"
#include "qv/const/constchar.h"
#include "qv/const/constmission.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/ui/game/map/gmmapctllocationtag.h"
#include "qv/ui/game/map/gmmaphelpers.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlborder.h"
#include "qv/ui/uictldistrict.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uigame.h"
#include "qv/ui/uimissionimage.h"
#include "qv/ui/uitabard.h"

namespace {

// Text ids, frame styles, record values and control constants share this enum. The record flags
// below must agree with the tests in gmmaphelpers.cpp, which read the same words.
enum : unsigned {
    INFO_STR_CANCEL = 24,
    INFO_STR_TRAVEL = 687,
    INFO_STR_PORTS = 697,
    INFO_STR_HELD_BY = 692,
    INFO_STR_ALLIANCE = 510,
    INFO_STR_BREAK = 2,
    INFO_STR_FACTION = 694,
    INFO_STR_NO_HOLDER = 693,
    INFO_STR_PARAGRAPH = 7,
    INFO_STR_OTHER_FACTION = 3,
    INFO_CANCEL_STYLES = 0x222000,
    INFO_TRAVEL_STYLES = 0x224000,
    INFO_DISTRICT_STYLES = 0x1000,
    INFO_THUMB_STYLES = 0x1000,
    INFO_DESC_STYLES = 0x20000,
    INFO_TITLE_STYLES = 0xA4000,
    INFO_GAP_STYLES = 0x4000,
    INFO_PORTS_STYLES = 0x20000,
    INFO_PORTS_LIST_STYLES = 0x18000,
    INFO_PORTS_TEXT_STYLES = 0x80000,
    INFO_PORT_ITEM_STYLES = 0x4000,
    INFO_TEXT_STYLE = 8,
    INFO_DISPLAY_GUILD_HALL = 4,
    // The same bit as GMMAP_FLAG_UNLOCKED in gmmaphelpers.cpp, so a place that gets a port list
    // also counts as unlocked for every character there.
    INFO_FLAG_PORTS = 0x10000,
    // The same bit as GMMAP_FLAG_SUCCESSOR in gmmaphelpers.cpp: relatedMission stands in for the
    // mission.
    INFO_FLAG_VARIANT = 0x8000000,
    // This and INFO_NO_TERRITORY mean "none chosen"; TakeMission puts them back whenever there is
    // no mission to ask a preference for.
    INFO_NO_LANGUAGE = 18,
    INFO_NO_TERRITORY = 7,
    INFO_POINTER_LAYER = 0,
    INFO_POINTER_TEX_OP = 7,
    INFO_POINTER_MATERIAL_FLAGS = 0x3E0,
    // Sent by a port item to its list; it reaches the window wrapped in a
    // CTL_FRAMELIST_NOTIFY_ITEM record, where OnChildNotify checks both this id and the flag
    // below.
    INFO_PORT_NOTIFY_ACTIVATE = 8,
    INFO_PORT_FLAG_ACTIVATED = 0x1,
    INFO_TABARD_ART_SIZE = 32,
    INFO_TABARD_ART_OP = 7,
};

constexpr uint32_t INFO_PORT_COLOR_SELECTED = 0xFFFFEAB8;
constexpr uint32_t INFO_PORT_COLOR = 0xFFF0F0F0;

const wchar_t INFO_FORM[] = L"GmMapInfo";
const wchar_t INFO_FORM_GUILD_HALL[] = L"GmMapInfo-GuildHall";
const wchar_t INFO_FORM_PORTS[] = L"GmMapInfo-UsingPortList";

// ---- the port item: the port's name, selected by a click, travelled to
// by a double click ----

int InfoPortItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlTextProc);
        return 0;
    case FRAME_MSG_CREATE: {
        // The base class handles creation first, so the mouse flags and the colour set afterwards
        // are not undone by its own set-up.
        int result = FrameDefProc(hdr, param1, param2);
        // The text class takes no mouse input; the item does.
        FrameSetMouseFlags(hdr->frameId, FRAME_MOUSE_FLAGS_INITIAL, 0);
        CtlSetValue74(hdr->frameId, INFO_PORT_COLOR);
        return result;
    }
    case FRAME_MSG_BUTTON_DOWN: {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
        if (mouse && mouse->button == 0) {
            // Selection goes out before activation, because travelling uses m_destination.mission,
            // which the window takes from the selection notice. In the other order a double click
            // could travel to the port selected before.
            FrameNotify(hdr->frameId, CTL_FRAMELIST_ITEM_NOTIFY_SELECT, 0, 0);
            if (mouse->flag & 1)
                FrameNotify(hdr->frameId, INFO_PORT_NOTIFY_ACTIVATE, INFO_PORT_FLAG_ACTIVATED, 0);
        }
        break;
    }
    case CTL_FRAMELIST_ITEM_MSG_DESELECTED:
        CtlSetValue74(hdr->frameId, INFO_PORT_COLOR);
        return 0;
    case CTL_FRAMELIST_ITEM_MSG_SELECTED:
        CtlSetValue74(hdr->frameId, INFO_PORT_COLOR_SELECTED);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// An empty frame that only takes room in the form.
int InfoGapProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Returns without naming a base class, so the frame has no look or behaviour of its own.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY)
        return 0;
    if (hdr->msgId == FRAME_MSG_CREATE)
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
    return FrameDefProc(hdr, param1, param2);
}

// Builds a flat, single-coloured model from count corner points, three for each triangle. The
// local arrays hold six points, so count must not exceed 6, which is the most
// GmMapInfoPointerTriangles returns. The caller owns the returned model and must close it; null
// means that some step failed.
HGrModel InfoPointerModel(const FramePointF* points, unsigned count) {
    float vertices[6 * 3];
    uint16_t indices[6];
    for (unsigned i = 0; i < count; ++i) {
        vertices[3 * i] = points[i].x;
        vertices[3 * i + 1] = points[i].y;
        vertices[3 * i + 2] = 0.0f;
        // The triangles share no corners, so the indices simply count up: 0, 1, 2 and then 3, 4,
        // 5.
        indices[i] = (uint16_t)i;
    }
    HGrGeoset geoset = GrGeosetCreate(count, GR_FVF_POSITION, vertices, count, indices, 0);
    if (!geoset)
        return nullptr;
    const uint32_t color = GM_MAP_INFO_POINTER_COLOR;
    HGrTexture texture = GrTextureCreateSolid(&color);
    HGrMaterial material = nullptr;
    // Each handle is closed once the object built from it exists or has failed to build: the
    // texture after the material, the material and the geoset after the model. Nothing but the
    // model leaves this function, so a new early return must close what is open at that point.
    if (texture) {
        unsigned texOp = INFO_POINTER_TEX_OP;
        uint32_t layerFlags = 0;
        material = GrMaterialCreate(1, &texture, &texOp, &layerFlags, nullptr, nullptr, INFO_POINTER_MATERIAL_FLAGS, 0);
        HandleClose(texture);
    }
    HGrModel model = nullptr;
    if (material) {
        const void* geometry = geoset;
        model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        HandleClose(material);
    }
    HandleClose(geoset);
    if (model) {
        GrModelSetUserValue(model, FRAME_MODEL_TAG);
        GrModelSetFlags(model, FRAME_MODEL_FLAGS);
    }
    return model;
}

// ---- the window -------------------------------------------------------------------

class CMapInfo : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnBuildContent(uintptr_t record) override;
    void OnChildNotify(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    // Yields 0 for a child this form of the window does not have, such as the district picker of a
    // guild hall; Refresh relies on that to skip it.
    unsigned Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void CreateChildren(bool guildHall, bool portList);
    bool FillPorts(unsigned world);
    void TakeMission(unsigned mission);
    void Refresh();
    void DescribeHolder(const ConstMission* record, const GuildLocationRecord* holder, TextWordArray* out);

    // A mission of MISSIONS means there is nowhere to travel to.
    GmMapTravelDestination m_destination = {INFO_NO_LANGUAGE, -1, MISSIONS, INFO_NO_TERRITORY};
    // Kept as the creator gave it and mapped between the parent and this window each time the
    // pointer is built.
    FramePointF m_anchor = {0, 0};
    // Set once in OnCreate and not changed by the port list, so Refresh can fall back on it.
    unsigned m_picked = MISSIONS;   // the mission the world map opened the window for
};

// Makes the children without their mission-dependent content, which Refresh fills in later. The
// two flags must already be reconciled by the caller: guildHall leaves out the district picker,
// portList adds the gap, the list and its caption.
void CMapInfo::CreateChildren(bool guildHall, bool portList) {
    const unsigned id = m_frameId;
    if (unsigned border = FrameCreate(id, 0, GM_MAP_INFO_CHILD_BORDER_THUMB, UiCtlBorderProc, nullptr, L"BorderThumb"))
        FrameSetLayer(border, 2);
    if (unsigned cancel = FrameCreate(id, INFO_CANCEL_STYLES, GM_MAP_INFO_CHILD_CANCEL, UiCtlBtnProc, nullptr,
                                      L"BtnCancel"))
        CtlBtnSetCodedText(cancel, TextEncodeId(INFO_STR_CANCEL));
    if (unsigned travel = FrameCreate(id, INFO_TRAVEL_STYLES, GM_MAP_INFO_CHILD_TRAVEL, UiCtlBtnProc, nullptr,
                                      L"BtnTravel"))
        CtlBtnSetCodedText(travel, TextEncodeId(INFO_STR_TRAVEL));
    if (!guildHall)
        FrameCreate(id, INFO_DISTRICT_STYLES, GM_MAP_INFO_CHILD_DISTRICT, UiCtlDistrictProc, nullptr, L"District");
    // The create parameter is a mission number carried in a pointer, not an address. MISSIONS
    // names no mission; Refresh sends the real one.
    if (unsigned thumb = FrameCreate(id, INFO_THUMB_STYLES, GM_MAP_INFO_CHILD_THUMB, UiMissionImageProc,
                                     reinterpret_cast<void*>((uintptr_t)MISSIONS), L"ImgThumb"))
        FrameSetLayer(thumb, 0);
    if (unsigned tabard = FrameCreate(id, 0, GM_MAP_INFO_CHILD_TABARD, GmMapInfoTabardProc, nullptr,
                                      L"TabardAlliance"))
        FrameSetLayer(tabard, 1);
    CtlViewCreate desc = {0, CtlTextMlProc, nullptr};
    FrameCreate(id, INFO_DESC_STYLES, GM_MAP_INFO_CHILD_DESC, UiCtlViewProc, &desc, L"TxtDesc");
    if (unsigned title = FrameCreate(id, INFO_TITLE_STYLES, GM_MAP_INFO_CHILD_TITLE, CtlTextProc, nullptr,
                                     L"TxtTitle"))
        FrameSetTextStyle(title, INFO_TEXT_STYLE);
    if (!portList)
        return;
    FrameCreate(id, INFO_GAP_STYLES, GM_MAP_INFO_CHILD_GAP_PORTS, InfoGapProc, nullptr, L"GapPorts");
    // The selectable list class supplies the select and get-selection messages that OnCreate uses
    // and the selected notice that OnChildNotify waits for.
    CtlViewCreate list = {INFO_PORTS_LIST_STYLES, CtlFrameListSelectableProc, nullptr};
    if (unsigned ports = FrameCreate(id, INFO_PORTS_STYLES, GM_MAP_INFO_CHILD_LIST_PORTS, UiCtlViewProc, &list,
                                     L"ListPorts"))
        FramePushClass(ports, UiCtlBorderProc, UI_CTL_BORDER_PLAIN);
    if (unsigned text = FrameCreate(id, INFO_PORTS_TEXT_STYLES, GM_MAP_INFO_CHILD_TXT_PORTS, CtlTextProc,
                                    const_cast<wchar_t*>(TextEncodeId(INFO_STR_PORTS)), L"TxtPorts"))
        FrameSetTextStyle(text, INFO_TEXT_STYLE);
}

// Fills the port list; false when it offers no port.
bool CMapInfo::FillPorts(unsigned world) {
    const unsigned ports = Child(GM_MAP_INFO_CHILD_LIST_PORTS);
    TArray<uint32_t> portList{8};
    GmMapGetWorldPorts(world, &portList);
    unsigned added = 0;
    for (uint32_t port : portList) {
        // Ports in the place's own world are left out. If the helper returns ports of worlds 4, 2
        // and 1 for a place in world 1, two items are added.
        if (!(port < MISSIONS) || ConstMissionGet(port)->world == world)
            continue;
        const wchar_t* name = TextEncodeId(ConstMissionGet(port)->nameTextId);
        // The port's mission number serves as the item code, so a selection's code can be used
        // directly as the destination. Items that could not be created are not counted, and a
        // missing list counts none.
        if (ports && CtlFrameListAddItem(ports, INFO_PORT_ITEM_STYLES, port, InfoPortItemProc, const_cast<wchar_t*>(name)))
            ++added;
    }
    if (!added)
        LogMsg(LOG_SEVERITY_WARNING, "GmMapInfo: no port of world %u is open to the character", world);
    return added != 0;
}

// Replaces all four fields of the destination together, so a district picked for one mission does
// not carry over to the next.
void CMapInfo::TakeMission(unsigned mission) {
    m_destination.mission = mission;
    unsigned territory = INFO_NO_TERRITORY, language = INFO_NO_LANGUAGE;
    // MISSIONS skips the lookup, as there is no such mission to have a preference.
    // TakeMission(MISSIONS) leaves language 18, district 0, mission 877 and territory 7.
    if (mission < MISSIONS)
        UiGetPreferredDistrict(mission, &territory, &language);
    m_destination.territory = territory;
    m_destination.language = language;
    m_destination.district = 0;
}

void CMapInfo::OnCreate(uintptr_t param) {
    const unsigned id = m_frameId;
    // param points to a cell that holds the pointer to the create data, hence the two steps; a
    // null at either step ends in the assertion below.
    const GmMapInfoCreate* create = param ? *reinterpret_cast<const GmMapInfoCreate* const*>(param) : nullptr;
    if (!create) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    if (!(create->mission < MISSIONS)) {
        AssertFail("mission < MISSIONS", __FILE__, __LINE__);
        return;
    }
    // Stored after the range check, since Refresh uses it as a table index when the destination
    // has no mission.
    m_picked = create->mission;
    const ConstMission* record = ConstMissionGet(m_picked);
    const bool guildHall = record->type == INFO_DISPLAY_GUILD_HALL;
    bool portList = (record->flags & INFO_FLAG_PORTS) != 0;
    if (guildHall && portList) {
        // A guild hall has no district and no ports: its own form wins.
        LogMsg(LOG_SEVERITY_WARNING, "GmMapInfo: mission %u is a guild hall reached through ports", m_picked);
        portList = false;
    }
    CreateChildren(guildHall, portList);
    // A place without a port list is its own destination, so Travel starts out enabled for it.
    bool haveSelection = true;
    if (portList) {
        haveSelection = false;
        // Starts as "nothing selected", which also holds if the list turns out empty and is not
        // asked.
        CtlFrameListSelection selection = {0, 0};
        if (FillPorts(record->world)) {
            const unsigned ports = Child(GM_MAP_INFO_CHILD_LIST_PORTS);
            FrameSendMessage(ports, CTL_FRAMELIST_MSG_GET_SELECTION, 0, reinterpret_cast<uintptr_t>(&selection));
            // Adding items may already have selected one; the first item is chosen just when none
            // is.
            if (!selection.selected) {
                unsigned first = 0, firstCode = 0;
                CtlFrameListGetRelativeItem(ports, CTL_FRAMELIST_REL_FIRST, 0, &first, &firstCode);
                if (first) {
                    FrameSendMessage(ports, CTL_FRAMELIST_MSG_SELECT, firstCode, 0);
                    // Asks again instead of assuming that the list accepted firstCode, so the
                    // destination follows what the list really shows as selected.
                    FrameSendMessage(ports, CTL_FRAMELIST_MSG_GET_SELECTION, 0, reinterpret_cast<uintptr_t>(&selection));
                }
            }
        }
        // The code is range-checked as well, because it becomes a mission number.
        haveSelection = selection.selected != 0 && selection.code < MISSIONS;
        TakeMission(haveSelection ? selection.code : MISSIONS);
    } else {
        TakeMission(m_picked);
    }
    // Applied after CreateChildren, when the frames the form arranges exist. The form must match
    // the flags passed there, so both use the reconciled portList.
    FrameApplyForm(id, guildHall ? INFO_FORM_GUILD_HALL : portList ? INFO_FORM_PORTS : INFO_FORM);
    m_anchor = {create->anchorX, create->anchorY};
    // OnChildNotify enables the button again once a port is selected.
    if (!haveSelection)
        FrameEnable(Child(GM_MAP_INFO_CHILD_TRAVEL), false);
    Refresh();
    // Registered last, so a change of holders cannot call Refresh on a window that has no valid
    // m_picked; the early returns above do not register at all.
    FrameRegisterMessage(id, GM_MAP_MSG_HELD_MAPS_CHANGED);
}

// Writes the description of a place that can be held. The first call on out starts the text and
// the later ones append to it, so their order is the order on screen: holder, faction line,
// paragraph break, description.
void CMapInfo::DescribeHolder(const ConstMission* record, const GuildLocationRecord* holder, TextWordArray* out) {
    if (!holder) {
        TextEncodeIdToBuffer(out, INFO_STR_NO_HOLDER);
        TextAppendIdToBuffer(out, INFO_STR_PARAGRAPH);
        TextAppendIdToBuffer(out, record->descriptionTextId);
        return;
    }
    // The inner texts need buffers of their own, since they are passed as coded parameters into
    // the outer ones. Each must be complete before its outer text is encoded. The parameter lists
    // are id and value pairs closed by a 0.
    TextWordArray alliance{64}, faction{32};
    TextEncodeIdArgsToBuffer(&alliance, INFO_STR_ALLIANCE, TEXT_PARAM_STR1, holder->guildName, TEXT_PARAM_STR1 + 1,
                             holder->guildTag, 0);
    TextEncodeIdArgsToBuffer(out, INFO_STR_HELD_BY, TEXT_PARAM_CODED1, alliance.Ptr(), 0);
    TextAppendIdToBuffer(out, INFO_STR_BREAK);
    // Only sides 0 and 1 are looked up as faction names; a higher side takes a general text
    // instead. The chosen text receives the holder's value as its number.
    const unsigned factionText = holder->side <= 1 ? ConstCharGetFactionName(holder->side) : INFO_STR_OTHER_FACTION;
    TextEncodeIdArgsToBuffer(&faction, factionText, TEXT_PARAM_NUM1, holder->value, 0);
    TextAppendIdArgsToBuffer(out, INFO_STR_FACTION, TEXT_PARAM_CODED1, faction.Ptr(), 0);
    TextAppendIdToBuffer(out, INFO_STR_PARAGRAPH);
    TextAppendIdToBuffer(out, record->descriptionTextId);
}

// Redraws everything from m_destination and the current holder. It can be called again at any time
// after OnCreate has set m_picked, and it does not change the destination.
void CMapInfo::Refresh() {
    // Without a port to travel to, the window still shows the picked place.
    const unsigned mission = m_destination.mission < MISSIONS ? m_destination.mission : m_picked;
    const ConstMission* record = ConstMissionGet(mission);
    // A nonzero data10[0] marks a place that can be held. A null holder thus has two meanings, and
    // the description below tells them apart by testing data10[0] again.
    const GuildLocationRecord* holder = record->data10[0] ? GuildCliFindLocation(mission) : nullptr;

    if (unsigned district = Child(GM_MAP_INFO_CHILD_DISTRICT)) {
        // The picker is given the related mission when the record has the variant flag, while the
        // title, the thumbnail and m_destination keep the original mission. As in
        // GmMapGetMissionAccess, one step is followed.
        unsigned shown = mission;
        if (record->flags & INFO_FLAG_VARIANT) {
            if (record->relatedMission < MISSIONS)
                shown = record->relatedMission;
            else
                AssertFail("MISSIONS != testMissionData.successor", __FILE__, __LINE__);
        }
        const UiDistrict value = {shown, m_destination.territory, m_destination.language,
                                  (uint32_t)m_destination.district};
        FrameSendMessage(district, UI_DISTRICT_MSG_SET, reinterpret_cast<uintptr_t>(&value), 0);
    }
    if (unsigned thumb = Child(GM_MAP_INFO_CHILD_THUMB))
        FrameSendMessage(thumb, UI_MISSION_IMAGE_MSG_SET, mission, 0);
    if (unsigned title = Child(GM_MAP_INFO_CHILD_TITLE))
        CtlTextSetCodedText(title, TextEncodeId(record->nameTextId));
    if (unsigned desc = Child(GM_MAP_INFO_CHILD_DESC)) {
        TextWordArray text{128};
        if (!record->data10[0])
            TextEncodeIdToBuffer(&text, record->descriptionTextId);
        else
            DescribeHolder(record, holder, &text);
        CtlTextMlSetCodedText(desc, text.Ptr());
    }
    if (unsigned tabard = Child(GM_MAP_INFO_CHILD_TABARD)) {
        // Hidden when nobody holds the place, so the tabard of an earlier holder or of the
        // previously selected port does not stay visible.
        FrameShow(tabard, holder != nullptr);
        if (holder) {
            const UiTabardShow show = {0, &holder->tabard};
            FrameSendMessage(tabard, UI_TABARD_MSG_SHOW, reinterpret_cast<uintptr_t>(&show), 0);
        }
    }
}

void CMapInfo::OnBuildContent(uintptr_t param) {
    const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param);
    // The pointer lives in one layer, so requests that do not include that layer have nothing to
    // build here.
    if (!record || !(record->layerMask & (1u << INFO_POINTER_LAYER)))
        return;
    FramePointF anchor = m_anchor;
    // Mapped at each build and not stored, so the pointer still aims at the place after the window
    // has moved.
    FrameMapPoint(&anchor, FrameGetParentId(m_frameId), &m_anchor, m_frameId);
    FramePointF points[6];
    const unsigned count = GmMapInfoPointerTriangles(record->frameRect, anchor, points);
    // No triangles means that the place lies within the window's rectangle, where a pointer would
    // have nothing to point across.
    if (!count)
        return;
    HGrModel model = InfoPointerModel(points, count);
    if (!model)
        return;
    // The points are already in the window's own coordinates, so the model must store an identity
    // transform; one left over from other drawing would displace the pointer.
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    GrModelStoreWorldTransform(model, 0);
    FrameSetContentModels(m_frameId, 1, &model, INFO_POINTER_LAYER);
    // Gives up this function's own handle once the model has been handed to the frame.
    HandleClose(model);
}

void CMapInfo::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n)
        return;
    switch (n->childId) {
    case GM_MAP_INFO_CHILD_CANCEL:
        if (n->notifyId == FRAME_NOTIFY_EX)
            FrameDestroy(m_frameId);
        break;
    case GM_MAP_INFO_CHILD_TRAVEL:
        if (n->notifyId == FRAME_NOTIFY_EX)
            FrameNotify(m_frameId, GM_MAP_INFO_NOTIFY_TRAVEL, 0, 0);
        break;
    case GM_MAP_INFO_CHILD_DISTRICT:
        if (n->notifyId == UI_DISTRICT_NOTIFY_CHOSEN && n->param1) {
            const UiDistrict* d = reinterpret_cast<const UiDistrict*>(n->param1);
            // Three fields are copied and the mission is left alone, because the picker may have
            // been given the related mission in Refresh. No refresh is needed, as the picker
            // already shows the choice.
            m_destination.territory = d->territory;
            m_destination.language = d->language;
            m_destination.district = (int32_t)d->instance;
        }
        break;
    case GM_MAP_INFO_CHILD_LIST_PORTS:
        // param1 is a mission number in this notice but a pointer to a nested record in the item
        // notice below, so the notice id must be tested before param1 is used.
        if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED && n->param1 < MISSIONS) {
            // TakeMission must come before Refresh, which sends the new mission's preferred
            // district to the picker and replaces the title, picture and text.
            TakeMission((unsigned)n->param1);
            FrameEnable(Child(GM_MAP_INFO_CHILD_TRAVEL), true);
            Refresh();
        } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->param1) {
            const FrameNotifyRecord* item = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
            // A double click counts as Travel only with a valid destination, matching the disabled
            // button when no port is selected.
            if (item->notifyId == INFO_PORT_NOTIFY_ACTIVATE && (item->param1 & INFO_PORT_FLAG_ACTIVATED) &&
                m_destination.mission < MISSIONS)
                FrameNotify(m_frameId, GM_MAP_INFO_NOTIFY_TRAVEL, 0, 0);
        }
        break;
    default:
        break;
    }
}

// Returns true for a message it has dealt with and false for one it leaves to others.
bool CMapInfo::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    // Copies the whole destination into the caller's structure. Its mission can be MISSIONS when
    // no port is open, so the caller must check it before travelling. A null pointer copies
    // nothing but still counts as handled.
    case GM_MAP_INFO_MSG_GET_DESTINATION:
        if (!param1) {
            AssertFail("travelDestination", __FILE__, __LINE__);
            return true;
        }
        *reinterpret_cast<GmMapTravelDestination*>(param1) = m_destination;
        return true;
    case GM_MAP_MSG_HELD_MAPS_CHANGED:
        // The holder is looked up anew in Refresh, so the text and the tabard follow the change
        // while the destination stays as chosen.
        Refresh();
        return true;
    default:
        return false;
    }
}

}  // namespace

// Writes 0, 3 or 6 corners to out and returns how many. Each triangle has its tip at a and a whole
// edge of the window as its base: a horizontal edge when a is above or below, a vertical one when
// it is to the side, both when it is off a corner.
unsigned GmMapInfoPointerTriangles(const FrameRectF& content, const FramePointF& a, FramePointF out[6]) {
    // The edges are adjusted unevenly: content (0, 0) to (204, 97) becomes (5, 4) to (200, 100).
    const FrameRectF r = {content.x0 + 5, content.y0 + 4, content.x1 - 4, content.y1 + 3};
    const float cx = (r.x0 + r.x1) * 0.5f, cy = (r.y0 + r.y1) * 0.5f;
    // "Near" is the side of the centre on which the place lies. A place exactly on the centre line
    // takes x1 or y1 as near, since the comparison is strict.
    const float nearX = a.x < cx ? r.x0 : r.x1, farX = a.x < cx ? r.x1 : r.x0;
    const float nearY = a.y < cy ? r.y0 : r.y1, farY = a.y < cy ? r.y1 : r.y0;
    const FramePointF v[4] = {a, {nearX, nearY}, {farX, nearY}, {nearX, farY}};
    unsigned n = 0;
    // For the rectangle (5, 4) to (200, 100), a place at (300, 150) gives both triangles: the tip
    // with (5, 100) and (200, 100), then the tip with (200, 100) and (200, 4). A place at (50,
    // 150) gives the first kind alone, and one exactly on an edge gives none.
    if (a.y > r.y1 || a.y < r.y0) {
        out[n++] = v[0];
        out[n++] = v[2];
        out[n++] = v[1];
    }
    if (a.x < r.x0 || a.x > r.x1) {
        out[n++] = v[0];
        out[n++] = v[1];
        out[n++] = v[3];
    }
    return n;
}

int GmMapInfoProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // The class query is answered here and not passed to an instance, since it asks about the
    // class itself.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1)) {
            query->baseProc = UiCtlDlgProc;
            // Added with OR, so flags already present in the query are kept.
            query->baseFlags |= GM_MAP_INFO_DLG_STYLES;
            query->baseCreateParam = nullptr;
        }
        return 0;
    }
    return UiCtlInstance<CMapInfo>(hdr, param1, param2);
}

// A tabard frame with its own background art. It names UiTabardProc as its base and lets
// FrameDefProc handle whatever it does not finish itself.
int GmMapInfoTabardProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, UiTabardProc);
        return 0;
    // The insets keep the tabard inside the art, which is drawn over the full frame rectangle
    // below. Without a rectangle to fill, the message goes on to the default handling.
    case FRAME_MSG_CLIENT_INSETS:
        if (param2) {
            *reinterpret_cast<FrameRectF*>(param2) = {8, 5, 8, 8};
            return 0;
        }
        break;
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        // The art belongs to layer 0, so it is added just when that layer is being built.
        if (record && (record->layerMask & 1)) {
            wchar_t path[4] = {};
            ArchiveFileIdToPath(GM_MAP_INFO_TABARD_ART, path);
            FrameAddContentArt(hdr->frameId, &record->frameRect, path,
                               Coord2u{INFO_TABARD_ART_SIZE, INFO_TABARD_ART_SIZE}, INFO_TABARD_ART_OP, 0, 0,
                               nullptr);
        }
        // Leaves the switch instead of returning, so the content message still reaches the default
        // handling after the art has been added.
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
