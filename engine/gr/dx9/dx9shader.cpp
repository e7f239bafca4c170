// Material shaders and their state: the built-in constant names that the
// shaders of material files use for the values the renderer supplies.
#include "engine/gr/dx9/dx9shader.h"

#include <string.h>

namespace {

struct BuiltinConstant {
    const char* name;
    unsigned id;
};

// Sorted by byte value for the bisection.
const BuiltinConstant s_builtins[] = {
    {"grBones", 53},           {"grCameraPosition", 47},  {"grHazeColor", 50},
    {"grHazeHeight", 51},      {"grHazeParams", 52},      {"grLightAmbient", 6},
    {"grLightDirDiffuse0", 7}, {"grLightDirDiffuse1", 8}, {"grLightDirDiffuse2", 9},
    {"grLightDirDiffuse3", 10}, {"grLightDirDiffuse4", 11}, {"grLightDirDiffuse5", 12},
    {"grLightDirDiffuse6", 13}, {"grLightDirDiffuse7", 14}, {"grLightDirDir0", 15},
    {"grLightDirDir1", 16},    {"grLightDirDir2", 17},    {"grLightDirDir3", 18},
    {"grLightDirDir4", 19},    {"grLightDirDir5", 20},    {"grLightDirDir6", 21},
    {"grLightDirDir7", 22},    {"grLightPtDiffuse0", 23}, {"grLightPtDiffuse1", 24},
    {"grLightPtDiffuse2", 25}, {"grLightPtDiffuse3", 26}, {"grLightPtDiffuse4", 27},
    {"grLightPtDiffuse5", 28}, {"grLightPtDiffuse6", 29}, {"grLightPtDiffuse7", 30},
    {"grLightPtPos0", 31},     {"grLightPtPos1", 32},     {"grLightPtPos2", 33},
    {"grLightPtPos3", 34},     {"grLightPtPos4", 35},     {"grLightPtPos5", 36},
    {"grLightPtPos6", 37},     {"grLightPtPos7", 38},     {"grModelColor", 48},
    {"grProjection", 0},       {"grTexTrans0", 39},       {"grTexTrans1", 40},
    {"grTexTrans2", 41},       {"grTexTrans3", 42},       {"grTexTrans4", 43},
    {"grTexTrans5", 44},       {"grTexTrans6", 45},       {"grTexTrans7", 46},
    {"grTime", 49},            {"grView", 1},             {"grViewProj", 2},
    {"grWorld", 3},            {"grWorldView", 4},        {"grWorldViewProj", 5},
};
static_assert(sizeof(s_builtins) / sizeof(s_builtins[0]) == 54, "54 built-in constants");

}  // namespace

unsigned Dx9ShaderFindBuiltinConstant(const char* name) {
    if (!name || name[0] != 'g' || name[1] != 'r')
        return 54;
    unsigned lo = 0, hi = sizeof(s_builtins) / sizeof(s_builtins[0]);
    while (lo < hi) {
        unsigned mid = (lo + hi) / 2;
        int cmp = strcmp(name, s_builtins[mid].name);
        if (!cmp)
            return s_builtins[mid].id;
        if (cmp < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return 54;
}
