// Floating numbers.
//
// A number is a model floater whose model is a row of glyph quads over one
// of five number textures (by kind, sign and who caused it), each quad 32
// units wide and advancing 16, so that neighbouring glyphs overlap by half.
// Every digit of the 32-bit value is shown, after its sign; the magnitude
// is taken in 64 bits so that the most negative value has one too.  A
// skill icon adds a quad 10 units after the digits (its slot in the
// numbers' icon list is held until the number dies); a skill name is a
// text control under the digits.  Positive numbers animate by curve set 0,
// the others by set 1.
#include "qv/ui/game/agenttext/atmodelnumber.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "qv/agentview/avapi.h"
#include "qv/ui/uiicon.h"

// The order is a contract with AtNumberMaterialIndex, whose result indexes this table and
// s_numberMaterials: index 4, for instance, is file 265568. Reorder both together.
const unsigned AT_NUMBER_TEXTURE_FILES[AT_NUMBER_MATERIALS] = {265565, 265566, 265569, 265567, 265568};

namespace {

// Texture rectangles of the glyphs, filled once and kept across NumbersShutdown because they
// depend on no resource.
AtNumberGlyphRect s_numberGlyphs[FLOATER_CHARACTERS];
bool s_numberGlyphsFilled;
// An entry is null when its texture was missing; numbers that need it are then built without a
// model.
HGrMaterial s_numberMaterials[AT_NUMBER_MATERIALS];
HFrameImageList s_numberIcons;

const unsigned AT_NUMBER_TEXTURE_FLAGS = 32;
const unsigned AT_NUMBER_TEX_OP = 7;
const uint32_t AT_NUMBER_LAYER_FLAGS = 18;
const uint32_t AT_NUMBER_MATERIAL_FLAGS = 0x3E0;
const unsigned AT_NUMBER_SORT_GROUP = 11;
const unsigned AT_NUMBER_FVF = 0x101;       // position and one texture-coordinate set

// Half a quad. The factor -8 that gives the row's first x is half of this advance again, so the
// two must change together.
const float AT_NUMBER_ADVANCE = 16.0f;
const float AT_NUMBER_QUAD = 32.0f;
const float AT_NUMBER_BOX_HEIGHT = 52.0f;
const float AT_NUMBER_START_OFFSET = -20.0f;
const float AT_NUMBER_ICON_GAP = 10.0f;
const float AT_NUMBER_ICON_WIDTH = 42.0f;
const float AT_NUMBER_NAME_DROP = -20.0f;
const uintptr_t AT_NUMBER_NAME_VALUE = 16;
const unsigned AT_NUMBER_ALLEGIANCE_OTHER = 3;

// False for source 0, for an agent that is no longer valid and for allegiance 3; the validity test
// comes first so that allegiance is asked only of a valid agent.
bool AtNumberCausedByOther(unsigned sourceAgent) {
    return sourceAgent && AgentViewIsAgentValid(sourceAgent) &&
           AgentViewGetAllegiance(sourceAgent) != AT_NUMBER_ALLEGIANCE_OTHER;
}

// The caller owns the returned material and must expect null. The texture handle is closed here
// whether or not the material could be made.
HGrMaterial AtNumberCreateMaterial(unsigned fileId) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    HGrTexture texture = GrTextureCreateFromFile(path, AT_NUMBER_TEXTURE_FLAGS);
    if (!texture) {
        LogMsg(LOG_SEVERITY_WARNING, "Agent texts: number texture %u missing", fileId);
        return nullptr;
    }
    const unsigned op = AT_NUMBER_TEX_OP;
    const uint32_t flags = AT_NUMBER_LAYER_FLAGS;
    HGrMaterial material =
        GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, AT_NUMBER_MATERIAL_FLAGS, AT_NUMBER_SORT_GROUP);
    HandleClose(texture);
    return material;
}

// The texture is a grid of 4 by 4 cells read row by row. Glyph 6 is column 2 of row 1, so u runs
// from 0.5 to 0.75 and v from 0.25 to 0.5.
void AtNumberFillGlyphs() {
    if (s_numberGlyphsFilled)
        return;
    for (unsigned i = 0; i < FLOATER_CHARACTERS; ++i) {
        const float u = (float)(i % 4) * 0.25f, v = (float)(i / 4) * 0.25f;
        s_numberGlyphs[i] = AtNumberGlyphRect{u, v, u + 0.25f, v + 0.25f};
    }
    s_numberGlyphsFilled = true;
}

}  // namespace

// ---- glyphs and materials ----

AtNumberGlyphRect AtNumberGlyph(unsigned glyph) {
    // Filling on demand lets the geometry functions work before NumbersStartup has run.
    AtNumberFillGlyphs();
    if (glyph >= FLOATER_CHARACTERS) {
        AssertFail("glyph < FLOATER_CHARACTERS", __FILE__, __LINE__);
        glyph = 0;
    }
    return s_numberGlyphs[glyph];
}

// Writes glyph indices from left to right and returns their number; a digit's glyph index is the
// digit itself. Zero is one glyph without a sign, and -120 gives minus, 1, 2, 0 and returns 4. The
// longest values have ten digits, eleven glyphs with the sign.
unsigned AtNumberGlyphs(int32_t value, unsigned glyphs[AT_NUMBER_MAX_GLYPHS]) {
    if (value == 0) {
        glyphs[0] = 0;
        return 1;
    }
    // In 64 bits: the most negative value's magnitude does not fit in 32.
    uint64_t m = value < 0 ? (uint64_t)(-(int64_t)value) : (uint64_t)value;
    unsigned digits[AT_NUMBER_MAX_GLYPHS - 1];
    unsigned d = 0;
    // Digits come out lowest first, so they are collected here and copied backwards after the
    // sign. The bound leaves one place in glyphs for that sign.
    for (; m && d < AT_NUMBER_MAX_GLYPHS - 1; m /= 10)
        digits[d++] = (unsigned)(m % 10);
    unsigned n = 0;
    glyphs[n++] = value < 0 ? AT_NUMBER_GLYPH_MINUS : AT_NUMBER_GLYPH_PLUS;
    while (d)
        glyphs[n++] = digits[--d];
    return n;
}

// Only kind 0 looks at the sign and the source: above 0 it gives 0, otherwise 4 or 3 depending on
// who caused it. Kind 2 gives 1 and every other kind 2, whatever the value.
unsigned AtNumberMaterialIndex(uint32_t kind, int32_t value, unsigned sourceAgent) {
    if (kind == 0) {
        if (value > 0)
            return 0;
        return AtNumberCausedByOther(sourceAgent) ? 4 : 3;
    }
    return kind == 2 ? 1 : 2;
}

// Replaces the contents of both arrays with four vertices and six indices per glyph. The advances,
// not the quads, are centred on x = 0: three glyphs start at -24, -8 and 8, and the last quad
// reaches to 40.
void AtNumberDigitGeometry(int32_t value, TArray<AtNumberVertex>* vertices, TArray<uint16_t>* indices) {
    unsigned glyphs[AT_NUMBER_MAX_GLYPHS];
    const unsigned n = AtNumberGlyphs(value, glyphs);
    const float firstX = -8.0f * (float)n;
    vertices->Truncate(0);
    indices->Truncate(0);
    for (unsigned j = 0; j < n; ++j) {
        const AtNumberGlyphRect g = AtNumberGlyph(glyphs[j]);
        const float x = firstX + AT_NUMBER_ADVANCE * (float)j;
        // Vertices go bottom left, bottom right, top left, top right. The bottom edge takes v1
        // because v grows downwards in the glyph grid while y grows upwards.
        vertices->Add(AtNumberVertex{x, 0, 0, g.u0, g.v1});
        vertices->Add(AtNumberVertex{x + AT_NUMBER_QUAD, 0, 0, g.u1, g.v1});
        vertices->Add(AtNumberVertex{x, AT_NUMBER_QUAD, 0, g.u0, g.v0});
        vertices->Add(AtNumberVertex{x + AT_NUMBER_QUAD, AT_NUMBER_QUAD, 0, g.u1, g.v0});
        static const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
        for (uint16_t i : quad)
            indices->Add((uint16_t)(4 * j + i));
    }
}

void NumbersStartup() {
    FloatersStartup();
    AtNumberFillGlyphs();
    // The first material marks the module as started; a repeated call stops here instead of
    // replacing handles that are still open.
    if (s_numberMaterials[0])
        return;
    s_numberIcons = UiIconFrameCreate(nullptr, 1);
    for (unsigned i = 0; i < AT_NUMBER_MATERIALS; ++i)
        s_numberMaterials[i] = AtNumberCreateMaterial(AT_NUMBER_TEXTURE_FILES[i]);
}

// Clearing the handles lets NumbersStartup create them again, and tells a number destroyed later
// that there is no icon list to give its slot back to.
void NumbersShutdown() {
    for (HGrMaterial& material : s_numberMaterials) {
        if (material)
            HandleClose(material);
        material = nullptr;
    }
    if (s_numberIcons)
        HandleClose(s_numberIcons);
    s_numberIcons = nullptr;
}

// ---- the object ----

AtModelNumber::AtModelNumber(unsigned frameId) : AtModelFloat(frameId) {}

// The value ~0u means that no icon slot is held. The base destructors run afterwards, closing the
// model and unlinking the floater.
AtModelNumber::~AtModelNumber() {
    if (m_skillImage != ~0u && s_numberIcons)
        FrameImageListRelease(s_numberIcons, m_skillImage);
    m_skillImage = ~0u;
}

// Sets m_model and the digits' box from m_kind, m_value and m_sourceAgent, which must be set
// before. Without a material it returns with the box untouched and m_model null.
void AtModelNumber::BuildNumberModel() {
    // A second allocation would overwrite the index of the held slot, and the destructor could no
    // longer release the first one.
    if (m_skillImage != ~0u) {
        AssertFail("m_skillImage == (unsigned)-1", __FILE__, __LINE__);
        return;
    }
    const unsigned materialIndex = AtNumberMaterialIndex(m_kind, m_value, m_sourceAgent);
    HGrMaterial materials[2] = {s_numberMaterials[materialIndex], nullptr};
    if (!materials[0]) {
        LogMsg(LOG_SEVERITY_WARNING, "Agent texts: number material %u missing", materialIndex);
        return;
    }

    unsigned glyphs[AT_NUMBER_MAX_GLYPHS];
    const unsigned n = AtNumberGlyphs(m_value, glyphs);
    m_box = FrameSizeF{AT_NUMBER_ADVANCE * (float)n, AT_NUMBER_BOX_HEIGHT};
    const float firstX = -8.0f * (float)n;

    TArray<AtNumberVertex> vertices;
    TArray<uint16_t> indices;
    AtNumberDigitGeometry(m_value, &vertices, &indices);
    HGrGeoset geosets[2] = {
        GrGeosetCreate(vertices.Count(), AT_NUMBER_FVF, vertices.Ptr(), indices.Count(), indices.Ptr(), 0), nullptr};
    if (!geosets[0])
        return;
    unsigned count = 1;

    if (m_skillId && m_skillDisplay == AT_NUMBER_SKILL_ICON && s_numberIcons) {
        m_skillImage = FrameImageListAllocImage(s_numberIcons);
        UiIconSetSkillImage(s_numberIcons, m_skillImage, m_skillId, 0);
        FramePointF texDims = {0, 0}, texPos = {0, 0};
        materials[1] = FrameImageListGetImage(s_numberIcons, m_skillImage, &texDims, &texPos);
        // The sum m_box.w + firstX is the right end of the digits' advances. Three glyphs give 48
        // - 24 + 10, so the icon spans 34 to 66.
        const float x0 = m_box.w + firstX + AT_NUMBER_ICON_GAP, x1 = x0 + AT_NUMBER_QUAD;
        const float u = texPos.x, v = texPos.y, du = texDims.x, dv = texDims.y;
        AtNumberVertex icon[4] = {{x0, 0, 0, u, v + dv},
                                  {x1, 0, 0, u + du, v + dv},
                                  {x0, AT_NUMBER_QUAD, 0, u, v},
                                  {x1, AT_NUMBER_QUAD, 0, u + du, v}};
        uint16_t iconIndices[6] = {0, 2, 1, 1, 2, 3};
        if (materials[1])
            geosets[1] = GrGeosetCreate(4, AT_NUMBER_FVF, icon, 6, iconIndices, 0);
        // If the icon's image or geometry could not be had, count stays 1 and the model shows the
        // digits alone.
        if (geosets[1])
            count = 2;
        // The gap of 10 plus the quad of 32: three glyphs widen from 48 to 90.
        m_box.w += AT_NUMBER_ICON_WIDTH;
    }

    const void* geometries[2] = {geosets[0], geosets[1]};
    m_model = GrModelCreate(count, geometries, materials, nullptr, nullptr);
    for (HGrGeoset geoset : geosets)
        if (geoset)
            HandleClose(geoset);
    // The icon's material handle belongs to this call and is closed; materials[0] is shared by all
    // numbers and stays open until NumbersShutdown.
    if (materials[1])
        HandleClose(materials[1]);
}

// Works from m_digitsBox, not m_box, so repeated calls do not add the text's height again. With
// digits of 48 by 52 and a text of 100 by 14, the text goes to x = -26 and the box becomes 100 by
// 66.
void AtModelNumber::PlaceSkillName() {
    const unsigned name = FrameGetChild(m_frameId, AT_NUMBER_NAME_CHILD);
    if (!name)
        return;
    const FrameSizeF zero = {0, 0};
    const FrameSizeF size = FrameCalcDims(name, &zero);
    const FramePointF at = {-(size.w - m_digitsBox.w) * 0.5f, AT_NUMBER_NAME_DROP};
    FrameSetPosition(name, &at);
    m_box.w = m_digitsBox.w > size.w ? m_digitsBox.w : size.w;
    m_box.h = m_digitsBox.h + size.h;
}

// Fills the fields first because the model, the curve set and the name all read them. It replaces
// AtFloat::Create entirely, so nothing of the base's create step runs.
void AtModelNumber::Create(const void* record) {
    const AtModelRecord* r = static_cast<const AtModelRecord*>(record);
    m_offset.y = AT_NUMBER_START_OFFSET;
    m_box = FrameSizeF{0, 0};
    m_agent = r->agentId;
    m_skillId = r->skillId;
    m_skillDisplay = r->skillDisplay;
    m_sourceAgent = r->sourceAgent;
    m_kind = r->kind;
    m_value = r->value;
    m_elapsed = 0.0f;
    m_spline = m_value > 0 ? AT_SPLINE_NUMBER_UP : AT_SPLINE_NUMBER_DOWN;

    BuildNumberModel();
    // Kept before a skill name enlarges m_box; PlaceSkillName needs the size without the text.
    m_digitsBox = m_box;

    if (m_skillId && m_skillDisplay == AT_NUMBER_SKILL_NAME) {
        const uint32_t color = AtNumberCausedByOther(m_sourceAgent) ? AT_NUMBER_NAME_COLOR : AT_NUMBER_NAME_COLOR_OTHER;
        const unsigned name =
            FrameCreate(m_frameId, AT_NUMBER_NAME_STYLE, AT_NUMBER_NAME_CHILD, CtlTextProc, nullptr, nullptr);
        if (name) {
            CtlSetValue74(name, color);
            if (r->codedText)
                CtlTextSetCodedText(name, reinterpret_cast<const wchar_t*>(r->codedText));
            else
                LogMsg(LOG_SEVERITY_WARNING, "Agent texts: skill name for agent %u without a text", m_agent);
            CtlSetValue75(name, AT_NUMBER_NAME_VALUE);
            FrameSetTextStyle(name, (int)r->textStyle);
            PlaceSkillName();
        }
    }
    // Must come last: the placement and the sideways step use the final m_box, and the time steps
    // start here.
    RegisterAndPlace();
}

int AtModelNumberProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->param)        // the class-wide messages
        return FrameDefProc(hdr, param1, param2);
    AtModelNumber* object = static_cast<AtModelNumber*>(*hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const void* record = param1 ? *reinterpret_cast<const void* const*>(param1) : nullptr;
        if (!record) {
            AssertFail("msg.createParam", __FILE__, __LINE__);
            break;
        }
        object = new (std::nothrow) AtModelNumber(hdr->frameId);
        if (!object)
            break;
        *hdr->param = object;
        // The object is already in the class slot, so a child's message arriving while Create runs
        // can find it.
        object->Create(record);
        break;
    }
    case FRAME_MSG_NOTIFY_CHILD: {
        // The skill name's text arrived: centre it again on its new size.
        const FrameNotifyRecord* notify = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (object && notify && notify->childId == AT_NUMBER_NAME_CHILD && notify->notifyId == CTLTEXT_NOTIFY_DECODED) {
            object->PlaceSkillName();
            // Only the rectangle and position are renewed. RegisterAndPlace is not repeated, so
            // the sideways offset and the start offset of the height curve stay as they were.
            object->UpdateRect();
            object->SetPosition();
        }
        break;
    }
    default:
        break;
    }
    // Creation and the name's notification continue here too. Size, content and time steps are
    // answered there, and destruction is passed on to AtFloatCommonProc, which deletes the object.
    return AtModelFloatProc(object, hdr, param1, param2);
}
