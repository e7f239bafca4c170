// Location tags and location markers.
//
// A tag keeps the image set it shows (one token per child image control,
// child code GM_MAP_TAG_CHILD_IMAGE_FIRST + index, layer = index).  Every
// refresh builds the set anew from the mission record, the display state,
// the party's mode flag and the character's progress bits, then applies it:
// children present in both sets change only where their token differs, new
// ones are created and surplus ones destroyed, so a refresh that changes
// nothing touches no child and lets running fades and pulses go on.  The
// faction fill is the exception: its pictures depend on the holding
// alliance, which the token does not name, so a change of the held maps
// drops every child and rebuilds the set.
//
// Pulses: while any token pulses, timer 0 fades the pulsing children up
// (0.2 to 0.5 over 0.2 s) and arms timer 1, which fades them down (0.5 to
// 0.2 over 1.1 s) and arms timer 0 again.  The first pulse starts after a
// random wait of up to 1.3 s so that the tags of a map do not beat in step.
//
// The 58 image lists are shared by every tag: built when the class is first
// used (frame message 5) and closed with its last frame (message 6).
#include "qv/ui/game/map/gmmapctllocationtag.h"

#include <math.h>
#include <string.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/bitarray.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"
#include "engine/text/text.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constcolor.h"
#include "qv/const/constguild.h"
#include "qv/const/constmission.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/gmapi.h"
#include "qv/ui/game/map/gmmaphelpers.h"
#include "qv/ui/uitip.h"

namespace {

// ---- the image lists ----------------------------------------------------------

const GmMapTagLayout s_tagLayouts[LOCATION_IMAGE_LAYOUTS] = {
    // art w, h   image w, h  count  margins l, t, r, b  anchor x, y
    {256, 128, 128, 128, 2, 40, 27, 40, 27, 64, 64},    // 0
    {128, 64, 64, 64, 2, 8, 2, 8, 2, 30, 40},           // 1
    {128, 128, 32, 32, 16, 2, 0, 2, 0, 16, 2},          // 2
    {64, 32, 32, 32, 2, 3, 2, 3, 2, 15, 20},            // 3
    {256, 128, 128, 128, 2, 15, 23, 23, 15, 64, 64},    // 4
    {128, 64, 64, 64, 2, 10, 10, 10, 10, 32, 32},       // 5
    {128, 64, 64, 64, 2, 16, 13, 16, 13, 32, 32},       // 6
    {256, 128, 128, 128, 2, 30, 30, 30, 30, 64, 64},    // 7
    {256, 128, 128, 128, 2, 28, 22, 28, 22, 64, 64},    // 8
    {128, 64, 64, 64, 2, 7, 2, 7, 2, 32, 32},           // 9
    {256, 128, 128, 128, 2, 21, 21, 21, 21, 64, 64},    // 10
    {256, 128, 128, 128, 2, 23, 16, 23, 16, 64, 64},    // 11
    {256, 128, 128, 128, 2, 18, 18, 18, 18, 64, 64},    // 12
    {256, 128, 128, 128, 2, 17, 17, 17, 17, 64, 64},    // 13
    {128, 64, 64, 64, 2, 8, 8, 8, 8, 32, 32},           // 14
    {256, 128, 128, 128, 2, 36, 36, 36, 36, 64, 64},    // 15
    {256, 128, 128, 128, 2, 20, 20, 20, 20, 64, 64},    // 16
    {128, 64, 64, 64, 2, 0, 0, 0, 0, 32, 32},           // 17
    {64, 32, 32, 32, 2, 0, 0, 0, 0, 16, 16},            // 18
    {128, 64, 64, 64, 2, 16, 9, 16, 9, 32, 32},         // 19
    {128, 64, 64, 64, 2, 12, 12, 12, 12, 32, 32},       // 20
    {256, 128, 128, 128, 2, 18, 18, 18, 18, 64, 64},    // 21
    {256, 128, 256, 64, 2, 0, 0, 0, 0, 128, 56},        // 22
};

// For a single art the whole file is one image; for a sheet the layout's art size and image count
// apply.
enum : uint32_t { TAG_SINGLE = 0, TAG_SHEET = 1 };

// The position in this table is the list number that CTagBuilder writes into tokens, so entries
// must not be moved. Some arts appear twice with different layouts: 265594 is list 25 with images
// of 128 and list 27 with images of 64, the smaller one being for the overview.
const GmMapTagListDesc s_tagLists[LOCATION_IMAGE_LISTS] = {
    // art file, kind, format, texture operation, layout
    {55410, TAG_SHEET, 17, 7, 1},       // 0
    {79517, TAG_SHEET, 17, 7, 2},       // 1
    {79518, TAG_SHEET, 21, 4, 2},       // 2
    {164508, TAG_SHEET, 17, 7, 4},      // 3
    {164510, TAG_SHEET, 19, 7, 5},      // 4
    {164512, TAG_SHEET, 17, 7, 0},      // 5
    {337393, TAG_SHEET, 17, 7, 1},      // 6
    {175139, TAG_SHEET, 17, 7, 0},      // 7
    {175141, TAG_SINGLE, 21, 4, 0},     // 8
    {175143, TAG_SINGLE, 17, 7, 0},     // 9
    {175145, TAG_SINGLE, 17, 7, 0},     // 10
    {175147, TAG_SHEET, 17, 7, 1},      // 11
    {175149, TAG_SHEET, 17, 7, 3},      // 12
    {175151, TAG_SHEET, 17, 7, 1},      // 13
    {175153, TAG_SHEET, 19, 7, 6},      // 14
    {175155, TAG_SHEET, 19, 7, 8},      // 15
    {175157, TAG_SHEET, 19, 7, 7},      // 16
    {175159, TAG_SINGLE, 19, 4, 7},     // 17
    {175161, TAG_SINGLE, 19, 7, 7},     // 18
    {175163, TAG_SINGLE, 19, 7, 7},     // 19
    {175165, TAG_SINGLE, 19, 7, 7},     // 20
    {175167, TAG_SHEET, 19, 7, 8},      // 21
    {175169, TAG_SHEET, 19, 7, 9},      // 22
    {175171, TAG_SHEET, 19, 7, 7},      // 23
    {265592, TAG_SINGLE, 21, 4, 12},    // 24
    {265594, TAG_SINGLE, 19, 7, 13},    // 25
    {265596, TAG_SHEET, 19, 4, 13},     // 26
    {265594, TAG_SINGLE, 19, 7, 14},    // 27
    {265596, TAG_SHEET, 19, 4, 14},     // 28
    {229446, TAG_SHEET, 19, 7, 11},     // 29
    {229448, TAG_SHEET, 19, 7, 12},     // 30
    {229452, TAG_SINGLE, 19, 7, 12},    // 31
    {229454, TAG_SINGLE, 19, 7, 12},    // 32
    {229456, TAG_SINGLE, 19, 7, 12},    // 33
    {229458, TAG_SHEET, 19, 7, 12},     // 34
    {205483, TAG_SHEET, 19, 7, 15},     // 35
    {205485, TAG_SHEET, 19, 7, 16},     // 36
    {275558, TAG_SHEET, 19, 7, 10},     // 37
    {229462, TAG_SHEET, 19, 7, 11},     // 38
    {229464, TAG_SHEET, 19, 7, 12},     // 39
    {229468, TAG_SINGLE, 19, 7, 12},    // 40
    {229470, TAG_SINGLE, 19, 7, 12},    // 41
    {229472, TAG_SINGLE, 19, 7, 12},    // 42
    {205487, TAG_SHEET, 19, 7, 15},     // 43
    {205489, TAG_SHEET, 19, 7, 16},     // 44
    {329775, TAG_SHEET, 0, 7, 17},      // 45
    {329775, TAG_SHEET, 0, 7, 18},      // 46
    {329777, TAG_SHEET, 0, 7, 19},      // 47
    {329776, TAG_SHEET, 0, 7, 20},      // 48
    {284001, TAG_SHEET, 19, 7, 22},     // 49
    {284003, TAG_SHEET, 19, 7, 21},     // 50
    {284005, TAG_SINGLE, 21, 4, 21},    // 51
    {284007, TAG_SINGLE, 19, 7, 21},    // 52
    {284009, TAG_SINGLE, 19, 7, 21},    // 53
    {284011, TAG_SINGLE, 19, 7, 21},    // 54
    {284013, TAG_SHEET, 19, 7, 21},     // 55
    {329779, TAG_SHEET, 0, 7, 19},      // 56
    {329778, TAG_SHEET, 0, 7, 20},      // 57
};

enum : unsigned {
    TAG_LIST_TEX_FLAGS = 0x12,
    TAG_MATERIAL_FLAGS = 0x3E0,
    TAG_FILL_LIST = 14,                 // the faction fill's background and layout
    TAG_FILL_TEX_OP = 7,
    TAG_FILL_LAYER_FLAGS = 18,
    TAG_EMBLEM_LAYER_FLAGS = 0x812,
    TAG_EMBLEM_TEX_FLAGS = 0x50,
    TAG_EMBLEM_SIZE = 24,
    TAG_PLACEHOLDER_SIZE = 64,
    TAG_STYLES = 0x300,
    TAG_MISSION_FLAG_ALT_ICON = 0x10000,
    TAG_MISSION_FLAG_VARIANT = 0x8000000,
    TAG_MISSION_FLAG_PARTY_ICON = 0x10000000,
    TAG_DISPLAY_NO_MOUSE = 2,
    TAG_MARKER_LABEL_STYLE = 7,
    TAG_MARKER_LABEL_STYLE_SHOWN = 8,
    // The largest mission allowed, not a count: TagMarkerCreate compares with <=.
    TAG_MARKER_MAX_MISSION = 876,
    TAG_MARKER_PLACE_FLAGS = FRAME_MARGINS_CENTER | FRAME_MARGINS_BOTTOM | FRAME_MARGINS_TAKE_HEIGHT,
};

constexpr uint32_t TAG_PLACEHOLDER_HOVER = 0xFFFF00FF;
constexpr uint32_t TAG_PLACEHOLDER_COLOR = 0xFFB000B0;
// The two opacities between which TagPulse fades. TagUpdateChild puts a newly pulsing image on the
// low one, where the first fade up starts.
constexpr float TAG_PULSE_LOW = 0.2f;
constexpr float TAG_PULSE_HIGH = 0.5f;
constexpr float TAG_PULSE_UP_SECONDS = 0.2f;
constexpr float TAG_PULSE_DOWN_SECONDS = 1.1f;
// As long as one whole pulse, 0.2 + 1.1 s, so the first pulses of the tags spread over the full
// cycle.
constexpr float TAG_PULSE_START_MAX = 1.3f;
// Sizes closer than this count as equal in TagApply, so rounding does not cause a new layout.
constexpr float TAG_SIZE_EPSILON = 0.01f;

// The layout pointer goes into the static table s_tagLayouts and is valid even when list is null,
// so a list without art still has a size.
struct TagImageList {
    const GmMapTagLayout* layout;
    unsigned imageCount;
    HFrameImageList list;               // null when the list could not be made
};

// Indexed by list number. The count doubles as the sign that the lists are built: 0 before
// TagListsBuild and after TagListsRelease, LOCATION_IMAGE_LISTS in between.
TArray<TagImageList> sm_locationImageLists{LOCATION_IMAGE_LISTS};

// The caller must pass room for four wide characters; the buffer is cleared before the path is
// written.
void TagArtPath(uint32_t fileId, wchar_t path[4]) {
    memset(path, 0, 4 * sizeof(wchar_t));
    ArchiveFileIdToPath(fileId, path);
}

void TagListsBuild() {
    // Building on top of existing lists would add a second run behind the first and break nothing
    // but the count, so the call is refused and the lists stay.
    if (sm_locationImageLists.Count()) {
        AssertFail("!sm_locationImageLists.Count()", __FILE__, __LINE__);
        return;
    }
    for (const GmMapTagListDesc& desc : s_tagLists) {
        const GmMapTagLayout& layout = s_tagLayouts[desc.layout];
        const Coord2u image = {layout.imageWidth, layout.imageHeight};
        // For a single art the layout's art size is not used. List 8 has layout 0, whose sheet is
        // 256 x 128, but its art is taken as one image of 128 x 128.
        const Coord2u art = desc.sheet ? Coord2u{layout.artWidth, layout.artHeight} : image;
        const unsigned count = desc.sheet ? layout.imageCount : 1;
        wchar_t path[4];
        TagArtPath(desc.artFileId, path);
        TagImageList entry = {&layout, count,
                              FrameImageListCreate(desc.format, desc.texOp, TAG_LIST_TEX_FLAGS, image, art, path, count)};
        // The art is data of the archive: a list that cannot be made shows
        // nothing rather than ending the program.
        if (!entry.list)
            LogMsg(LOG_SEVERITY_WARNING, "GmMapCtlLocationTag: image list of art %u cannot be made", desc.artFileId);
        // Added even when the list is null. Leaving it out would shift the numbers of the lists
        // after it.
        sm_locationImageLists.Add(entry);
    }
    if (!(sm_locationImageLists.Count() == LOCATION_IMAGE_LISTS))
        AssertFail("LOCATION_IMAGE_LISTS == sm_locationImageLists.Count()", __FILE__, __LINE__);
}

// Truncating to 0 after the handles are closed lets the class register and build again.
void TagListsRelease() {
    for (TagImageList& entry : sm_locationImageLists)
        HandleCloseSafe(entry.list);
    sm_locationImageLists.Truncate(0);
}

// A list's hover image exists only in lists of more than one image.
unsigned TagListImage(unsigned list, unsigned image) {
    // The image is brought back to 0 when the list does not have it. A hovered tag asks for image
    // 1: list 0 has two images and gives 1, list 8 has one and gives 0.
    const GmMapTagListDesc& desc = s_tagLists[list];
    const unsigned count = desc.sheet ? s_tagLayouts[desc.layout].imageCount : 1;
    return image < count ? image : 0;
}

// ---- the image set ----------------------------------------------------------------

struct TagInputs {
    unsigned mission;
    const ConstMission* record;
    unsigned state;         // s: 1 overview, 2 alternate icon
    unsigned display;       // t
    bool mode;              // m
    bool hovered;
    bool first, second;     // f, g of pair A (B when m)
    unsigned level;         // d
};

// Turns the inputs into tokens, added from the bottom layer up, since a token's index becomes its
// child's layer. It keeps a reference to the inputs and a pointer to the output, so both must
// outlive it.
class CTagBuilder {
public:
    CTagBuilder(const TagInputs& in, TArray<GmMapImageToken>* out) : m_in(in), m_out(out) {}
    void Build();

private:
    void Add(uint32_t type, uint32_t list, uint32_t image, uint32_t pulse) {
        m_out->Add(GmMapImageToken{type, list, image, pulse});
    }
    // The hover flag is used as image number, 0 or 1, so lists drawn this way react to the mouse.
    void List(unsigned list) { Add(IMAGE_TOKEN_TYPE_LIST_IMAGE, list, TagListImage(list, m_in.hovered), 0); }
    // Takes a given image instead of the hover image, so the token stays the same when the mouse
    // comes and goes, and a pulse is not disturbed.
    void ListImage(unsigned list, unsigned image, uint32_t pulse = 0) {
        Add(IMAGE_TOKEN_TYPE_LIST_IMAGE, list, TagListImage(list, image), pulse);
    }
    // Has no list; the image index carries the hover flag, which TagImageOf turns into a color.
    void Placeholder() { Add(IMAGE_TOKEN_TYPE_PLACEHOLDER, LOCATION_IMAGE_LIST_NONE, m_in.hovered, 0); }
    // The background is added first so that the emblem lies one layer above it. Neither token
    // names the holder, so an equal token does not mean an equal picture.
    void FactionFill() {
        Add(IMAGE_TOKEN_TYPE_CHAPTER2_FACTION_FILL_BACKGROUND, LOCATION_IMAGE_LIST_NONE, m_in.hovered, 0);
        Add(IMAGE_TOKEN_TYPE_CHAPTER2_FACTION_FILL_EMBLEM, LOCATION_IMAGE_LIST_NONE, m_in.hovered, 0);
    }
    bool OpenTest() const;
    void Common();
    void World2();
    void World45(bool world5);

    const TagInputs& m_in;
    TArray<GmMapImageToken>* m_out;
};

// Tells whether the pulsing image goes on top. World 0 asks that the first progress bit is not
// set, worlds 2, 4 and 5 that the level is still 0, and these in display state 5 (world 2 also 6).
// Other worlds and states do not pulse.
bool CTagBuilder::OpenTest() const {
    const unsigned world = m_in.record->world, t = m_in.display;
    if (world == 0 && t == 5)
        return !m_in.first;
    if ((world == 2 && (t == 5 || t == 6)) || ((world == 4 || world == 5) && t == 5))
        return m_in.level == 0;
    return false;
}

// The set for worlds 0, 1 and 3, and for the other worlds in the overview, with the alternate icon
// or in the states they hand over.
void CTagBuilder::Common() {
    const unsigned s = m_in.state, t = m_in.display;
    const bool m = m_in.mode;
    // The alternate icon wins over the display state: list 3 normally, list 4 in the overview.
    if (s & 2) {
        List(3 + (s & 1));
        return;
    }
    if (s & 1) {
        unsigned low, high;
        switch (t) {
        case 1: case 12: case 15: low = 10, high = 14; break;
        case 4: low = high = 15; break;
        case 5: case 6: case 7: case 9: low = 0, high = 4; break;
        case 13: case 19: low = 5, high = 9; break;
        // A display state without overview images leaves the set empty, so the tag shows nothing
        // and has size 0.
        default: return;
        }
        // The mission number picks one image of the range, so a tag keeps its image through
        // refreshes. State 5 and mission 23 give 0 + 23 % 5 = 3; state 1 gives 10 + 3 = 13; state
        // 4 has a range of one and gives 15.
        const unsigned image = low + m_in.mission % (high + 1 - low);
        ListImage(1, image);
        // List 2 shares the layout of list 1, so the pulsing image with the same index lies
        // exactly over the plain one.
        if (OpenTest())
            ListImage(2, image, 1);
        return;
    }
    switch (t) {
    case 1: case 12: case 15: List(11); break;
    case 2:
        // Without the mode, state 2 adds no token at all. With it, image 0 stands for a mission
        // whose bit is set in the list and image 1 for one whose bit is not.
        if (m) {
            const bool seen = BitArrayTest(static_cast<const TArray<unsigned>*>(CharCliGetMapTagListB()), m_in.mission);
            ListImage(49, seen ? 0 : 1);
        }
        break;
    case 4: List(0); break;
    case 5:
        // The order is the stacking: second bit, first bit, then the main picture over both, and
        // the pulse on top. With the mode on, the main picture is list 55 when both bits are set
        // and list 50 otherwise.
        if (m_in.second)
            List(m ? 53 : 10);
        if (m_in.first)
            List(m ? 52 : 9);
        List(m ? (m_in.first && m_in.second ? 55 : 50) : 7);
        if (OpenTest())
            ListImage(m ? 51 : 8, 0, 1);
        break;
    case 10: List(12); break;
    case 11: List(5); break;
    case 13: List(13); break;
    // Here the image shows the first progress bit, not the mouse, so hovering changes nothing.
    case 17: ListImage(m ? 56 : 47, m_in.first); break;
    case 18: ListImage(m ? 57 : 48, m_in.first); break;
    case 19: List(6); break;
    default: Placeholder(); break;
    }
}

// World 2 outside the overview. The base, the holder's fill and the progress steps are stacked in
// that order.
void CTagBuilder::World2() {
    const unsigned t = m_in.display, d = m_in.level;
    const bool m = m_in.mode;
    const bool held = GmMapGetMissionFactionSide(m_in.mission) != GM_MAP_FACTION_SIDE_NONE;
    switch (t) {
    case 1: case 12: case 15: List(21); break;
    case 2: case 18: Common(); break;
    case 5: case 6:
        // Without the mode the main picture is the bottom layer; with it the main picture is added
        // last, over the steps. Level 2 of a held map without the mode gives list 16, the two fill
        // tokens, then lists 18 and 19.
        if (!m)
            List(16);
        if (held)
            FactionFill();
        // The steps add up: a level of 3 shows all three pictures, not just the last one.
        if (d > 0)
            ListImage(m ? 52 : 18, 0);
        if (d > 1)
            ListImage(m ? 53 : 19, 0);
        if (d > 2)
            ListImage(m ? 54 : 20, 0);
        if (OpenTest())
            ListImage(m ? 51 : 17, 0, 1);
        // List 55 replaces list 50 once the level reaches 3.
        if (m)
            List(d < 3 ? 50 : 55);
        break;
    case 7: case 9:
        List(15);
        if (held)
            FactionFill();
        break;
    // In states 10 and 13 the fill tokens are added whether or not a side holds the map; in the
    // states above they depend on held.
    case 10: List(22); FactionFill(); break;
    case 13: List(23); FactionFill(); break;
    default: Placeholder(); break;
    }
}

// Worlds 4 and 5 share their progress stack and differ in their lists.
void CTagBuilder::World45(bool world5) {
    const unsigned t = m_in.display, d = m_in.level;
    const bool m = m_in.mode;
    // State 2 goes to the common set in both worlds, state 18 in world 4 alone. In world 5 state
    // 18 ends in the placeholder below.
    if (t == 2 || (!world5 && t == 18)) {
        Common();
        return;
    }
    if (t == 5) {
        const unsigned first = world5 ? 39 : 30;
        // The base list is followed by its three steps, so for world 4 the steps are lists 31, 32
        // and 33 over 30, and for world 5 lists 40, 41 and 42 over 39. The mode uses the same step
        // lists for both worlds.
        const unsigned steps[3] = {m ? 52u : first + 1, m ? 53u : first + 2, m ? 54u : first + 3};
        if (!m)
            List(first);
        for (unsigned k = 0; k < 3; ++k)
            if (d > k)
                List(steps[k]);
        if (OpenTest())
            ListImage(m ? 51 : 24, 0, 1);
        if (m)
            List(d < 3 ? 50 : 55);
        return;
    }
    // World 5 is moved up by 100 so that one switch serves both. State 9 gives list 29 in world 4,
    // and as case 109 list 38 in world 5.
    switch (world5 ? t + 100 : t) {
    case 1: List(34); break;
    case 9: List(29); break;
    case 10: List(35); break;
    case 13: List(36); break;
    case 108: List(37); break;
    case 109: List(38); break;
    case 110: List(43); break;
    case 113: List(44); break;
    default: Placeholder(); break;
    }
}

void CTagBuilder::Build() {
    const ConstMission* record = m_in.record;
    const bool overview = m_in.state & 1;
    // The variant flag is tested before the world, so these missions do not depend on display
    // state or progress.
    if (record->flags & TAG_MISSION_FLAG_VARIANT) {
        const unsigned mission = m_in.mission;
        if (mission == 383 || mission == 374) {
            // A fixed picture with a hover sheet over it. The overview uses the same two arts
            // through the lists of smaller layout.
            ListImage(overview ? 27 : 25, 0);
            List(overview ? 28 : 26);
        } else if (mission >= 756 && mission <= 758) {
            List(overview ? 46 : 45);
        } else {
            Placeholder();
        }
        return;
    }
    switch (record->world) {
    case 0: case 1: case 3: Common(); break;
    // World2 knows neither the overview nor the alternate icon, so either bit of the state sends
    // the tag to Common.
    case 2:
        if (m_in.state & 3)
            Common();
        else
            World2();
        break;
    case 4: case 5:
        if (m_in.state & 3)
            Common();
        else
            World45(record->world == 5);
        break;
    default: Placeholder(); break;
    }
}

// ---- images of tokens -------------------------------------------------------------

struct TagImage {
    HGrMaterial material = nullptr;     // the caller's reference
    // Size 1 at position 0 takes the whole texture, which suits the tokens that have no sheet.
    FramePointF texSize = {1, 1};
    FramePointF texPos = {0, 0};
    // The point of the image that TagLayout puts on the middle of the tag.
    float anchorX = 0, anchorY = 0;
    float width = 0, height = 0;
    // Rim taken off when the tag's size is worked out; the image itself is still placed at its
    // full width and height.
    float marginL = 0, marginT = 0, marginR = 0, marginB = 0;
    // Asks TagUpdateChild for the turning overlay transform.
    bool emblem = false;
};

void TagImageFromLayout(const GmMapTagLayout& layout, TagImage* out) {
    out->anchorX = (float)layout.anchorX;
    out->anchorY = (float)layout.anchorY;
    out->width = (float)layout.imageWidth;
    out->height = (float)layout.imageHeight;
    out->marginL = (float)layout.marginLeft;
    out->marginT = (float)layout.marginTop;
    out->marginR = (float)layout.marginRight;
    out->marginB = (float)layout.marginBottom;
}

// Null when the mission's data10[0] is 0, without asking the guild client, and when the lookup
// finds no record.
const GuildLocationRecord* TagHolder(unsigned mission) {
    return ConstMissionGet(mission)->data10[0] ? GuildCliFindLocation(mission) : nullptr;
}

// The image of a token: its placement always, its material (the caller's
// reference) when asked for; a missing art leaves the material null.
bool TagImageOf(const GmMapImageToken& token, unsigned mission, bool withMaterial, TagImage* out) {
    *out = TagImage();
    switch (token.imageTokenType) {
    case IMAGE_TOKEN_TYPE_LIST_IMAGE: {
        // Both limits are needed: the first is the size of the table, the second the lists built
        // at the moment, which may be none.
        if (!(token.imageListIndex < LOCATION_IMAGE_LISTS) || !(token.imageListIndex < sm_locationImageLists.Count())) {
            AssertFail("imageToken.imageListIndex < LOCATION_IMAGE_LISTS", __FILE__, __LINE__);
            return false;
        }
        const TagImageList& list = sm_locationImageLists[token.imageListIndex];
        if (!(token.imageIndex < list.imageCount)) {
            AssertFail("imageToken.imageIndex < imageList.GetImageCount()", __FILE__, __LINE__);
            return false;
        }
        TagImageFromLayout(*list.layout, out);
        // texSize and texPos are filled in by this call, so they keep their starting values when
        // just the placement is asked for.
        if (withMaterial && list.list)
            out->material = FrameImageListGetImage(list.list, token.imageIndex, &out->texSize, &out->texPos);
        return true;
    }
    case IMAGE_TOKEN_TYPE_PLACEHOLDER: {
        // The square of 64 is centred by an anchor of 32, 32. It has no margins, so it counts at
        // full size.
        out->anchorX = out->anchorY = TAG_PLACEHOLDER_SIZE / 2;
        out->width = out->height = TAG_PLACEHOLDER_SIZE;
        if (withMaterial) {
            const uint32_t color = token.imageIndex == 1 ? TAG_PLACEHOLDER_HOVER : TAG_PLACEHOLDER_COLOR;
            out->material = GrMaterialCreateSolidEx(&color, TAG_MATERIAL_FLAGS, 0);
        }
        return true;
    }
    case IMAGE_TOKEN_TYPE_CHAPTER2_FACTION_FILL_BACKGROUND: {
        if (!(TAG_FILL_LIST < sm_locationImageLists.Count()))
            return false;
        const TagImageList& list = sm_locationImageLists[TAG_FILL_LIST];
        TagImageFromLayout(*list.layout, out);
        // From here on a missing material is not an error: the placement is already filled in and
        // true is returned.
        if (!withMaterial || !list.list || !(token.imageIndex < list.imageCount))
            return true;
        HGrTexture texture = FrameImageListGetDims(list.list, token.imageIndex, &out->texSize, &out->texPos);
        if (!texture)
            return true;
        // The side is asked for at drawing time from the mission, and its team color tints the
        // texture. This is why a change of holder needs new pictures even though the token is
        // equal.
        const uint32_t side = GmMapGetMissionFactionSide(mission);
        if (const ConstColorTransform* colors = ConstColorGetTeamInfo(GmMapGetFactionTeamColor(side)))
            GrTextureAdjustColors(texture, colors->offset, colors->contrast, colors->hue, colors->saturation,
                                  colors->luminance);
        unsigned texOp = TAG_FILL_TEX_OP;
        uint32_t layerFlags = TAG_FILL_LAYER_FLAGS;
        out->material = GrMaterialCreate(1, &texture, &texOp, &layerFlags, nullptr, nullptr, TAG_MATERIAL_FLAGS, 0);
        // The texture handle was needed to make the material; out carries the material alone, so
        // this one is closed here.
        HandleClose(texture);
        return true;
    }
    case IMAGE_TOKEN_TYPE_CHAPTER2_FACTION_FILL_EMBLEM: {
        // 24 x 24 with its anchor at 12, 12, so the emblem is centred on the fill.
        out->anchorX = out->anchorY = TAG_EMBLEM_SIZE / 2;
        out->width = out->height = TAG_EMBLEM_SIZE;
        out->emblem = true;
        if (!(token.imageIndex <= 1)) {
            AssertFail("imageToken.imageIndex <= 1", __FILE__, __LINE__);
            return true;
        }
        // Measuring and layout pass withMaterial false and so get by without the holder lookup and
        // without loading the emblem's file.
        const GuildLocationRecord* holder = withMaterial ? TagHolder(mission) : nullptr;
        if (!holder)
            return true;
        const uint32_t* fileId = ConstGuildEmblemGetFileId(holder->tabard.words[5]);
        if (!fileId || !*fileId)
            return true;
        wchar_t path[4];
        TagArtPath(*fileId, path);
        HGrTexture texture = GrTextureCreateFromFile(path, TAG_EMBLEM_TEX_FLAGS);
        if (!texture)
            return true;
        GrTextureRemoveLevel(texture, false);
        GrTextureUnpack(texture, 1);
        // Image 1, the hovered one, gets the offset 0.9 and image 0 gets 0.7, so both looks come
        // from one art file.
        GrTextureAdjustColors(texture, token.imageIndex ? 0.9f : 0.7f, 1.0f, 0.0f, 0.0f, 1.0f);
        unsigned texOp = TAG_FILL_TEX_OP;
        uint32_t layerFlags = TAG_EMBLEM_LAYER_FLAGS;
        int transform = 0;
        out->material =
            GrMaterialCreate(1, &texture, &texOp, &layerFlags, nullptr, &transform, TAG_MATERIAL_FLAGS, 0);
        HandleClose(texture);
        return true;
    }
    default:
        AssertFail("imageToken.imageTokenType <= IMAGE_TOKEN_TYPE_LIST_IMAGE", __FILE__, __LINE__);
        return false;
    }
}

// The emblem turned a quarter inside its square.
const CtlImgTransform s_tagEmblemOverlay = {0, {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}}};

// ---- the tag ----------------------------------------------------------------------

struct TagState {
    unsigned frameId = 0;
    // MISSIONS means no mission. The message handler passes everything but destroy on to the
    // default handling while it stays so.
    unsigned m_mission = MISSIONS;
    // Token i belongs to the child with code GM_MAP_TAG_CHILD_IMAGE_FIRST + i. The next refresh
    // compares against this set, so it must change together with the children.
    TArray<GmMapImageToken> m_currentImages{4};
    bool overview = false;
    bool hovered = false;
};

TagState* TagStateOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<TagState*>(*hdr->param) : nullptr;
}

// The create slot holds the mission number itself in place of a pointer. Without a parameter the
// result is MISSIONS, which the tag rejects.
unsigned TagCreateMission(uintptr_t param1) {
    return param1 ? (unsigned)reinterpret_cast<uintptr_t>(*reinterpret_cast<void* const*>(param1)) : MISSIONS;
}

// One pulsing token is enough to keep the timers of the whole tag running.
bool TagPulses(const TArray<GmMapImageToken>& set) {
    for (const GmMapImageToken& token : set)
        if (token.pulse)
            return true;
    return false;
}

// The largest width and the largest height over all tokens, each less its margins, which may come
// from different images. Layout 1 counts as 64 - 8 - 8 = 48 by 64 - 2 - 2 = 60. An empty set gives
// 0 x 0.
FrameSizeF TagSizeOf(const TagState* st) {
    FrameSizeF size = {0, 0};
    for (const GmMapImageToken& token : st->m_currentImages) {
        TagImage image;
        if (!TagImageOf(token, st->m_mission, false, &image))
            continue;
        const float w = image.width - image.marginL - image.marginR;
        const float h = image.height - image.marginT - image.marginB;
        size.w = w > size.w ? w : size.w;
        size.h = h > size.h ? h : size.h;
    }
    return size;
}

// Reads the token from the current set, so TagApply has to store the new set first. A child that
// could not be created is passed over.
void TagUpdateChild(const TagState* st, unsigned index) {
    const unsigned child = FrameGetChild(st->frameId, GM_MAP_TAG_CHILD_IMAGE_FIRST + index);
    if (!child)
        return;
    const GmMapImageToken& token = st->m_currentImages[index];
    TagImage image;
    TagImageOf(token, st->m_mission, true, &image);
    CtlImgImage props = {nullptr, image.texSize, image.texPos, {image.width, image.height}, image.material};
    FrameSendMessage(child, CTL_IMG_MSG_SET_IMAGE, reinterpret_cast<uintptr_t>(&props), 0);
    // Closes the reference TagImageOf handed out, after the child has handled the message that
    // carried it. The material may be null when the art is missing.
    HandleCloseSafe(image.material);
    // Sent for every token, with a count of 0 when it is no emblem, because a child may be reused
    // for another kind of token and would keep the old transform.
    const CtlImgTransforms overlay = {image.emblem && image.material ? 1u : 0u, &s_tagEmblemOverlay};
    FrameSendMessage(child, CTL_IMG_MSG_SET_TRANSFORMS, reinterpret_cast<uintptr_t>(&overlay), 0);
    // A pulsing image waits at low opacity for the next timer. Other images go to full opacity in
    // no time, which also brings back a child that pulsed before.
    if (token.pulse)
        FrameSetOpacity(child, TAG_PULSE_LOW);
    else
        FrameFadeOpacity(child, 1.0f, 1.0f, 0.0f, 4);
}

void TagApply(TagState* st, const TArray<GmMapImageToken>& imageSet) {
    const unsigned id = st->frameId;
    // More tokens than child codes would run into the codes after the image range, so the old set
    // is kept as it is.
    if (!(imageSet.Count() <= GM_MAP_TAG_CHILD_IMAGE_TERM - GM_MAP_TAG_CHILD_IMAGE_FIRST)) {
        AssertFail("imageSet.Count() <= (CHILD_IMAGE_TERM - CHILD_IMAGE_FIRST)", __FILE__, __LINE__);
        return;
    }
    // The pulse and size of the old set are read now, since the set is replaced below and both are
    // compared at the end.
    const bool pulsedBefore = TagPulses(st->m_currentImages);
    const FrameSizeF sizeBefore = TagSizeOf(st);
    const unsigned before = st->m_currentImages.Count(), after = imageSet.Count();
    // Going from 3 to 5 tokens compares 0 to 2 and creates 3 and 4; going from 5 to 3 compares 0
    // to 2 and destroys 3 and 4.
    const unsigned common = before < after ? before : after;

    // The current set takes the new tokens first: updating a child reads
    // its token from it.
    TArray<GmMapImageToken> old{4};
    old.Set(st->m_currentImages.Ptr(), before);
    st->m_currentImages.Set(imageSet.Ptr(), after);
    // The whole token is compared, pulse included, so an image that merely starts or stops pulsing
    // is updated too.
    for (unsigned i = 0; i < common; ++i)
        if (memcmp(&old[i], &imageSet[i], sizeof(GmMapImageToken)) != 0)
            TagUpdateChild(st, i);
    for (unsigned i = common; i < after; ++i) {
        const unsigned code = GM_MAP_TAG_CHILD_IMAGE_FIRST + i;
        // The code should be free. A child that still has it is left alone and the token gets no
        // new one.
        if (FrameGetChild(id, code)) {
            AssertFail("!FrameGetChild(m_frameId, imageChildCode)", __FILE__, __LINE__);
            continue;
        }
        const unsigned child = FrameCreate(id, TAG_STYLES, code, CtlImgProc, nullptr, nullptr);
        if (!child)
            continue;
        // The index is the layer, so the order in which the builder added the tokens is the order
        // in which they cover each other.
        FrameSetLayer(child, (int)i);
        TagUpdateChild(st, i);
    }
    for (unsigned i = after; i < before; ++i)
        if (unsigned child = FrameGetChild(id, GM_MAP_TAG_CHILD_IMAGE_FIRST + i))
            FrameDestroy(child);

    const bool pulsesNow = TagPulses(st->m_currentImages);
    // Timers are touched only when pulsing starts or stops. Setting one on each refresh would
    // start the wait anew and break the rhythm.
    if (!pulsedBefore && pulsesNow) {
        FrameSetTimer(id, GM_MAP_TAG_TIMER_PULSE_UP, RandFloat() * TAG_PULSE_START_MAX);
    } else if (pulsedBefore && !pulsesNow) {
        // One of the two timers may be waiting, and it is not recorded which, so both are killed.
        FrameKillTimer(id, GM_MAP_TAG_TIMER_PULSE_UP);
        FrameKillTimer(id, GM_MAP_TAG_TIMER_PULSE_DOWN);
    }
    const FrameSizeF sizeAfter = TagSizeOf(st);
    // An unchanged size needs no new layout from the parent, so hovering, which swaps images of
    // equal size, stays cheap.
    if (fabsf(sizeAfter.w - sizeBefore.w) > TAG_SIZE_EPSILON || fabsf(sizeAfter.h - sizeBefore.h) > TAG_SIZE_EPSILON)
        FrameInvalidateRect(id);
}

// The one way by which mission, overview and hover reach the children. It is cheap to call on a
// mere suspicion of change, since TagApply skips equal tokens.
void TagRefresh(TagState* st) {
    TArray<GmMapImageToken> imageSet{4};
    GmMapTagBuildImageSet(st->m_mission, st->overview, st->hovered, &imageSet);
    TagApply(st, imageSet);
}

// One half of a pulse: fades the pulsing children and arms the timer of the other half.
void TagPulse(const TagState* st, unsigned timer) {
    const bool up = timer == GM_MAP_TAG_TIMER_PULSE_UP;
    for (unsigned i = 0; i < st->m_currentImages.Count(); ++i) {
        if (!st->m_currentImages[i].pulse)
            continue;
        if (unsigned child = FrameGetChild(st->frameId, GM_MAP_TAG_CHILD_IMAGE_FIRST + i))
            FrameFadeOpacity(child, up ? TAG_PULSE_LOW : TAG_PULSE_HIGH, up ? TAG_PULSE_HIGH : TAG_PULSE_LOW,
                             up ? TAG_PULSE_UP_SECONDS : TAG_PULSE_DOWN_SECONDS, 4);
    }
    // The next timer runs as long as the fade just started, so the fade back begins as this one
    // ends.
    FrameSetTimer(st->frameId, up ? GM_MAP_TAG_TIMER_PULSE_DOWN : GM_MAP_TAG_TIMER_PULSE_UP,
                  up ? TAG_PULSE_UP_SECONDS : TAG_PULSE_DOWN_SECONDS);
}

void TagLayout(const TagState* st, float width, float height) {
    for (unsigned i = 0; i < st->m_currentImages.Count(); ++i) {
        const unsigned child = FrameGetChild(st->frameId, GM_MAP_TAG_CHILD_IMAGE_FIRST + i);
        TagImage image;
        if (!child || !TagImageOf(st->m_currentImages[i], st->m_mission, false, &image))
            continue;
        // The anchor is put on the middle of the client area. In a client of 48 x 60, an image of
        // layout 1 with anchor 30, 40 goes to -6, -10, so its rim reaches outside the tag. Images
        // with different layouts thereby share one centre.
        const FramePointF at = {width / 2 - image.anchorX, height / 2 - image.anchorY};
        const FrameSizeF size = {image.width, image.height};
        FrameSetPlacement(child, &at, &size);
    }
}

void TagOnGlobal(TagState* st, unsigned msgId, uintptr_t param1) {
    const ConstMission* record = ConstMissionGet(st->m_mission);
    switch (msgId) {
    case GM_MAP_MSG_HELD_MAPS_CHANGED:
        // Missions whose data10[0] is 0 have no holder, so a change of held maps does not concern
        // them.
        if (!record->data10[0])
            return;
        for (unsigned i = 0; i < st->m_currentImages.Count(); ++i) {
            const unsigned imageFrameId = FrameGetChild(st->frameId, GM_MAP_TAG_CHILD_IMAGE_FIRST + i);
            if (!imageFrameId) {
                AssertFail("imageFrameId", __FILE__, __LINE__);
                continue;
            }
            FrameDestroy(imageFrameId);
        }
        // The children are gone, so the set has to be emptied with them. Otherwise TagApply would
        // find equal tokens and create nothing.
        st->m_currentImages.Truncate(0);
        TagRefresh(st);
        break;
    case GM_MAP_MSG_PARTY_CHANGED:
        TagRefresh(st);
        break;
    case GM_MAP_MSG_QUEST_REMOVED:
        // Refreshes when the removed quest is the one named in the mission's record and its bit is
        // set in the character's tag list.
        if (param1 == record->data14 &&
            BitArrayTest(static_cast<const TArray<unsigned>*>(CharCliGetMapTagList()), record->data14))
            TagRefresh(st);
        break;
    case GM_MAP_MSG_MISSION_PROGRESS_A:
    case GM_MAP_MSG_MISSION_PROGRESS_B:
        // Progress messages concern the mission the client is in, so tags of other missions skip
        // the work.
        if (MissionCliGetMissionId() == st->m_mission)
            TagRefresh(st);
        break;
    default:
        break;
    }
}

// Keep in step with the cases of TagOnGlobal: a message missing here is not registered for the
// tag.
const unsigned s_tagMessages[] = {GM_MAP_MSG_HELD_MAPS_CHANGED, GM_MAP_MSG_PARTY_CHANGED, GM_MAP_MSG_QUEST_REMOVED,
                                  GM_MAP_MSG_MISSION_PROGRESS_A, GM_MAP_MSG_MISSION_PROGRESS_B};

// ---- the marker -------------------------------------------------------------------

struct TagMarkerState {
    unsigned frameId = 0;
    unsigned mission = MISSIONS;
};

TagMarkerState* TagMarkerStateOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<TagMarkerState*>(*hdr->param) : nullptr;
}

// Creates or destroys the icon so that it matches the present access and party. It can be called
// again at will: when the icon is already right, nothing happens.
void TagMarkerIconCheck(const TagMarkerState* st) {
    const uint32_t access = GmMapGetMissionAccess(st->mission);
    const ConstMission* record = ConstMissionGet(st->mission);
    // Shown when the mission's access says so, or, for a type 2 mission with the party flag, while
    // the party's mode bit is set. The second half is why a party change runs this check again.
    const bool wanted = (access & GM_MAP_ACCESS_SHOW) ||
                        (record->type == 2 && (record->flags & TAG_MISSION_FLAG_PARTY_ICON) && PartyCliGetFlagBit4());
    unsigned icon = FrameGetChild(st->frameId, GM_MAP_MARKER_CHILD_ICON);
    if (wanted && !icon) {
        // The mission number is passed in place of a pointer, in the form TagCreateMission reads.
        icon = FrameCreate(st->frameId, TAG_STYLES, GM_MAP_MARKER_CHILD_ICON, GmMapCtlLocationTagProc,
                           reinterpret_cast<void*>((uintptr_t)st->mission), nullptr);
        if (!icon)
            return;
        FrameSetLayer(icon, 0);
        // The name goes into a tip when the mission is shown but has no quest access. With quest
        // access TagMarkerCreate makes a label that already carries the name.
        if ((access & (GM_MAP_ACCESS_SHOW | GM_MAP_ACCESS_QUEST)) == GM_MAP_ACCESS_SHOW) {
            const wchar_t* name = TextEncodeId(record->nameTextId);
            FrameSetTip(icon, 0, UiTipTextProc, name, (unsigned)((wcslen(name) + 1) * sizeof(wchar_t)));
        }
        // The marker's size depends on whether the icon is there, so both branches ask for a new
        // layout.
        FrameInvalidateRect(st->frameId);
    } else if (!wanted && icon) {
        FrameDestroy(icon);
        FrameInvalidateRect(st->frameId);
    }
}

void TagMarkerLabelColor(const TagMarkerState* st) {
    const unsigned label = FrameGetChild(st->frameId, GM_MAP_MARKER_CHILD_LABEL);
    if (!label)
        return;
    const uint32_t quest = GmMapGetActiveQuestMission();
    // The label lights up when the active quest leads to this mission. Mission 17 also lights up
    // for quest mission 837.
    const bool active = quest == st->mission || (st->mission == 17 && quest == 837);
    // Sending 0 takes the quest color off again when another quest becomes active.
    CtlSetValue74(label, active ? (uint32_t)GM_MAP_MARKER_LABEL_QUEST_COLOR : 0u);
}

void TagMarkerCreate(TagMarkerState* st) {
    // A mission above the limit is reported and replaced by 0, so the record lookups below get a
    // number in range.
    if (!(st->mission <= TAG_MARKER_MAX_MISSION)) {
        AssertFail("mission < MISSIONS", __FILE__, __LINE__);
        st->mission = 0;
    }
    FrameSetMouseFlags(st->frameId, 0, 0xFFFFFFFFu);
    const uint32_t access = GmMapGetMissionAccess(st->mission);
    if (access & GM_MAP_ACCESS_QUEST) {
        const wchar_t* name = TextEncodeId(ConstMissionGet(st->mission)->nameTextId);
        const unsigned label = FrameCreate(st->frameId, TAG_STYLES, GM_MAP_MARKER_CHILD_LABEL, CtlTextProc,
                                           const_cast<wchar_t*>(name), nullptr);
        if (label) {
            // The icon gets layer 0, so the label stays readable where the two overlap.
            FrameSetLayer(label, 1);
            FrameSetTextStyle(label, (access & GM_MAP_ACCESS_SHOW) ? TAG_MARKER_LABEL_STYLE_SHOWN
                                                                   : TAG_MARKER_LABEL_STYLE);
        }
    }
    TagMarkerIconCheck(st);
    // Comes after the label's creation, as it looks the label up and does nothing without one.
    TagMarkerLabelColor(st);
    FrameRegisterMessage(st->frameId, GM_MAP_MSG_PARTY_CHANGED);
    FrameRegisterMessage(st->frameId, GM_MAP_MSG_ACTIVE_QUEST);
    FrameRegisterMessage(st->frameId, GM_MAP_MSG_QUEST_UPDATED);
}

// A missing child counts as 0 x 0; for others both limits are passed as 0.
FrameSizeF TagMarkerChildSize(unsigned child) {
    if (!child)
        return {0, 0};
    const FrameSizeF limits = {0, 0};
    return FrameCalcDims(child, &limits);
}

void TagMarkerLayout(const TagMarkerState* st, float width, float height) {
    // An empty client area is skipped, leaving the children where they were.
    if (width <= 0 || height <= 0)
        return;
    FrameRectF rect = {0, 0, width, height};
    // Label and icon get the same rectangle and flags: centred at the bottom with their own
    // height.
    if (unsigned label = FrameGetChild(st->frameId, GM_MAP_MARKER_CHILD_LABEL))
        FrameSetMargins(label, TAG_MARKER_PLACE_FLAGS, &rect, nullptr);
    if (unsigned icon = FrameGetChild(st->frameId, GM_MAP_MARKER_CHILD_ICON))
        FrameSetMargins(icon, TAG_MARKER_PLACE_FLAGS, &rect, nullptr);
}

FrameSizeF TagMarkerSize(const TagMarkerState* st) {
    const FrameSizeF icon = TagMarkerChildSize(FrameGetChild(st->frameId, GM_MAP_MARKER_CHILD_ICON));
    const FrameSizeF label = TagMarkerChildSize(FrameGetChild(st->frameId, GM_MAP_MARKER_CHILD_LABEL));
    // Without an icon the marker is just as large as its label.
    if (!FrameGetChild(st->frameId, GM_MAP_MARKER_CHILD_ICON))
        return label;
    // The label's height counts twice beside the icon. An icon of 48 x 60 and a label of 80 x 14
    // give 80 x 88.
    return {icon.w > label.w ? icon.w : label.w, icon.h + 2 * label.h};
}

}  // namespace

// Null for a number past the table; the pointer is to static data and must not be freed.
const GmMapTagLayout* GmMapTagGetLayout(unsigned layout) {
    return layout < LOCATION_IMAGE_LAYOUTS ? &s_tagLayouts[layout] : nullptr;
}

const GmMapTagListDesc* GmMapTagGetListDesc(unsigned list) {
    return list < LOCATION_IMAGE_LISTS ? &s_tagLists[list] : nullptr;
}

void GmMapTagBuildImageSet(unsigned mission, bool overview, bool hovered, TArray<GmMapImageToken>* imageSet) {
    // Emptied before the mission is checked, so a bad mission leaves an empty set rather than the
    // caller's old tokens.
    imageSet->Truncate(0);
    if (!(mission < MISSIONS)) {
        AssertFail("m_mission < MISSIONS", __FILE__, __LINE__);
        return;
    }
    TagInputs in = {};
    in.mission = mission;
    in.record = ConstMissionGet(mission);
    // Bit 1 is the overview and bit 2 the alternate icon from the mission's flags; both may be
    // set, giving 3.
    in.state = (overview ? 1 : 0) | ((in.record->flags & TAG_MISSION_FLAG_ALT_ICON) ? 2 : 0);
    in.display = GmMissionGetDisplayState(mission);
    in.mode = PartyCliGetFlagBit4() != 0;
    in.hovered = hovered;
    // The progress bits come in pairs, 0 and 1 without the mode, 2 and 3 with it, so the two kinds
    // of progress do not mix.
    const unsigned pair = in.mode ? 2 : 0;
    in.first = BitArrayTest(static_cast<const TArray<unsigned>*>(CharCliGetProgressBits(pair)), mission);
    in.second = BitArrayTest(static_cast<const TArray<unsigned>*>(CharCliGetProgressBits(pair + 1)), mission);
    // The level likewise comes from a different source in each mode.
    in.level = in.mode ? CharCliGetBitState(mission) : CharCliGetBitState2(mission);
    CTagBuilder(in, imageSet).Build();
}

int GmMapCtlLocationTagProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        return 0;
    case FRAME_MSG_CLASS_REGISTERED:
        TagListsBuild();
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CLASS_RELEASED:
        TagListsRelease();
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CREATE: {
        // The class message has to come before the first tag, since the refresh below reads the
        // lists.
        if (!(sm_locationImageLists.Count() == LOCATION_IMAGE_LISTS))
            AssertFail("LOCATION_IMAGE_LISTS == sm_locationImageLists.Count()", __FILE__, __LINE__);
        TagState* st = new TagState;
        *hdr->param = st;
        st->frameId = hdr->frameId;
        st->m_mission = TagCreateMission(param1);
        if (!(st->m_mission < MISSIONS)) {
            AssertFail("m_mission < MISSIONS", __FILE__, __LINE__);
            // The state stays in its slot with the bad mission. No images are made and no messages
            // registered, and the destroy message still frees it.
            return FrameDefProc(hdr, param1, param2);
        }
        // The special cursor marks tags the player can travel to. Access is read here once, when
        // the tag is created.
        if (GmMapGetMissionAccess(st->m_mission) & GM_MAP_ACCESS_TRAVEL) {
            wchar_t path[4];
            TagArtPath(GM_MAP_TAG_CURSOR_ART, path);
            FrameSetCursorFile(hdr->frameId, path, 0, 0);
        }
        TagRefresh(st);
        for (unsigned msg : s_tagMessages)
            FrameRegisterMessage(hdr->frameId, msg);
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_DESTROY:
        // Handled before the mission check further down, so the state of a tag with a bad mission
        // is freed as well.
        if (TagState* st = TagStateOf(hdr)) {
            delete st;
            *hdr->param = nullptr;
        }
        return FrameDefProc(hdr, param1, param2);
    default:
        break;
    }

    TagState* st = TagStateOf(hdr);
    if (!st || !(st->m_mission < MISSIONS))
        return FrameDefProc(hdr, param1, param2);

    switch (hdr->msgId) {
    case FRAME_MSG_HIT_CLIENT: {
        const FrameHitRecord* hit = reinterpret_cast<const FrameHitRecord*>(param1);
        const uint32_t flags = ConstMissionGet(st->m_mission)->flags;
        // Such a tag takes no mouse input: one in display state 2, or one in the overview, unless
        // its mission has the variant or alternate icon flag.
        const bool pass = GmMissionGetDisplayState(st->m_mission) == TAG_DISPLAY_NO_MOUSE ||
                          (st->overview && !(flags & (TAG_MISSION_FLAG_VARIANT | TAG_MISSION_FLAG_ALT_ICON)));
        // The default handling runs first because it fills in the element, which is then
        // overwritten with 0. The other way round the 0 would be lost.
        int result = FrameDefProc(hdr, param1, param2);
        if (pass && hit && hit->element)
            *hit->element = 0;
        return result;
    }
    case FRAME_MSG_BUTTON_DOWN: {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
        // Button 0 alone counts. Bit 0 of the mouse flag turns the click into a double click; the
        // parent gets the mission along with either.
        if (mouse && mouse->button == 0)
            FrameNotify(hdr->frameId, (mouse->flag & 1) ? GM_MAP_TAG_NOTIFY_DOUBLE_CLICK : GM_MAP_TAG_NOTIFY_CLICK,
                        st->m_mission, 0);
        break;
    }
    case FRAME_MSG_MOUSE_OVER:
        // Stored before the refresh, which builds the set from it. Tokens with fixed images come
        // out equal and are not touched.
        st->hovered = param1 != 0;
        TagRefresh(st);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* rec = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            TagLayout(st, rec->clientWidth, rec->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result)
            *query->result = TagSizeOf(st);
        break;
    }
    case FRAME_MSG_TIMER: {
        const FrameTimerRecord* timer = reinterpret_cast<const FrameTimerRecord*>(param1);
        // Codes up to the down timer belong to the pulse; a timer with a higher code is left to
        // the default handling.
        if (timer && timer->code <= GM_MAP_TAG_TIMER_PULSE_DOWN)
            TagPulse(st, timer->code);
        break;
    }
    case GM_MAP_TAG_MSG_GET_MISSION:
        if (!param2) {
            AssertFail("mission", __FILE__, __LINE__);
            return 0;
        }
        *reinterpret_cast<uint32_t*>(param2) = st->m_mission;
        return 1;
    case GM_MAP_TAG_MSG_SET_OVERVIEW: {
        // Just the value 1 turns the overview on. Asking for the state already held skips the
        // refresh and the redraw.
        const bool on = param1 == 1;
        if (on != st->overview) {
            st->overview = on;
            TagRefresh(st);
            FrameInvalidate(hdr->frameId);
        }
        return 1;
    }
    default:
        // Message numbers from here up are the global ones registered at creation. They end here
        // with 0 and do not reach the default handling.
        if (hdr->msgId >= 0x10000000u) {
            TagOnGlobal(st, hdr->msgId, param1);
            return 0;
        }
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmMapLocationMarkerProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        return 0;
    case FRAME_MSG_CREATE: {
        TagMarkerState* st = new TagMarkerState;
        *hdr->param = st;
        st->frameId = hdr->frameId;
        st->mission = TagCreateMission(param1);
        // The state is in the slot and complete by now, so messages caused by creating the icon
        // and label find it.
        TagMarkerCreate(st);
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_DESTROY:
        if (TagMarkerState* st = TagMarkerStateOf(hdr)) {
            delete st;
            *hdr->param = nullptr;
        }
        return FrameDefProc(hdr, param1, param2);
    default:
        break;
    }

    TagMarkerState* st = TagMarkerStateOf(hdr);
    if (!st)
        return FrameDefProc(hdr, param1, param2);

    switch (hdr->msgId) {
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (n && n->childId == GM_MAP_MARKER_CHILD_ICON &&
            (n->notifyId == GM_MAP_TAG_NOTIFY_CLICK || n->notifyId == GM_MAP_TAG_NOTIFY_DOUBLE_CLICK)) {
            // Passes the icon's click on as the marker's own, with the mission in param1, so the
            // parent can treat markers and tags alike.
            FrameNotify(hdr->frameId, n->notifyId, n->param1, n->param2);
            return 0;
        }
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* rec = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            TagMarkerLayout(st, rec->clientWidth, rec->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result)
            *query->result = TagMarkerSize(st);
        break;
    }
    case GM_MAP_TAG_MSG_GET_MISSION:
        if (!param2) {
            AssertFail("mission", __FILE__, __LINE__);
            return 0;
        }
        *reinterpret_cast<uint32_t*>(param2) = st->mission;
        return 1;
    case GM_MAP_TAG_MSG_SET_OVERVIEW:
        // The icon switches to its overview image while the label is hidden; a param1 of 0 brings
        // both back. Either child may be missing.
        if (unsigned icon = FrameGetChild(hdr->frameId, GM_MAP_MARKER_CHILD_ICON))
            FrameSendMessage(icon, GM_MAP_TAG_MSG_SET_OVERVIEW, param1, 0);
        if (unsigned label = FrameGetChild(hdr->frameId, GM_MAP_MARKER_CHILD_LABEL))
            FrameShow(label, param1 == 0);
        return 1;
    case GM_MAP_MSG_PARTY_CHANGED:
        // The icon itself listens for the party message too and refreshes its images; here it is
        // just created or removed.
        TagMarkerIconCheck(st);
        return 0;
    case GM_MAP_MSG_ACTIVE_QUEST:
    case GM_MAP_MSG_QUEST_UPDATED:
        TagMarkerLabelColor(st);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
