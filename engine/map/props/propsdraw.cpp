// Prop drawing: which props are seen, their models, animation and fading.
//
// PropsUpdate collects the partition chunks around the eye that the map's
// visibility marks (level 3: one bit a props chunk) into two lists, the
// main view's and the water reflection's; stamps keep a prop that touches
// several chunks to one entry a list, and the always-drawn props join both
// lists every frame.  PropsRender draws one list: a prop's model is made
// the first time it is drawn, its animation advances once a frame (a
// factor of seven, by position in the list, keeps neighbouring copies of a
// model out of step), and in the main view a prop that stands between the
// camera and its target fades to 0.2 after 1.5 seconds and comes back once
// the line has been clear for half a second.
//
// The display modes (PropsCycleDisplay) put effect overlays on the models
// to show which props are marked by flags 0x01 and 0x80.
#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/map/map.h"
#include "engine/map/mapvis.h"
#include "engine/map/props/props.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlquery.h"
#include "engine/model/mdlseq.h"
#include "engine/model/mdltex.h"
#include "engine/services/postproc/postproc.h"

namespace {

// DrawMain starts at frameId % 7 and steps once for each drawn prop. At frame 15 the first prop
// gets 1.04 and the second 1.01. As the start moves with the frame number, a prop that keeps its
// place passes through all seven factors, which average 1.03, so no copy runs faster for good.
const float TIME_FACTORS[7] = {1.00f, 1.04f, 1.01f, 1.05f, 1.02f, 1.06f, 1.03f};
const float PROPS_CHUNK_UNITS = 1536.0f;

// Texture mode 2 is only switched on here. PropsCycleDisplay switches it off again when it leaves
// mode 5.
void ApplyEffect(IProps* props, IProps::Prop* prop) {
    bool textureMode2 = false;
    const unsigned type = PropsEffectType(props->visMode, prop->flags, &textureMode2);
    if (textureMode2)
        ModelSetTextureMode(prop->model, 2);
    ModelSetEffectModel(prop->model, type);
}

// The texture a tint or painter works on: slot 2, else slot 1, restored
// from the model file first.  Null when the model has neither.
HGrTexture PaintTexture(HModel model, bool* secondSlot) {
    // The returned handle belongs to the caller, which closes it; the companion handles are closed
    // here.
    HGrTexture current = nullptr, companion = nullptr;
    ModelGetBlitTexture(model, 2, &current, &companion);
    HandleCloseSafe(companion);
    *secondSlot = current != nullptr;
    if (!current) {
        companion = nullptr;
        ModelGetBlitTexture(model, 1, &current, &companion);
        HandleCloseSafe(companion);
    }
    // Restoring first keeps repeated painting from piling up: each tint or painter starts from the
    // file's colours, not from the last result.
    if (current)
        ModelRestoreBlitTexture(model, *secondSlot ? 2 : 1);
    return current;
}

// Called by both views for a prop without a model. If creation fails, the model stays null and the
// next draw tries again.
void CreateModel(IProps* props, IProps::Prop* prop) {
    ASSERT_MSG(prop->modelData, "prop->modelData");
    if (!prop->modelData)
        return;
    // Each filled entry is a handle owned by this function: the cube map and the render target are
    // duplicated, so the loop after ModelCreate can close all slots alike without giving up
    // someone else's handle.
    HGrTexture slots[6] = {};
    if (prop->textureName)
        slots[3] = GrTextureCreateFromFile(prop->textureName, 0);
    if (prop->flags & PROP_FLAG_CUBE_MAP)
        if (HGrTextureCube cube = MapGetCubeMap(&prop->position))
            slots[4] = (HGrTexture)HandleDuplicate(cube);
    if (prop->flags & PROP_FLAG_SCREEN)
        if (HGrTexture target = PostProcGetRenderTarget(3))
            slots[5] = (HGrTexture)HandleDuplicate(target);
    prop->model = ModelCreate(prop->modelData->FileName(), &prop->position,
                              prop->flags & PROP_FLAG_MODEL_40 ? 0x40 : 0, slots);
    for (HGrTexture& slot : slots)
        HandleCloseSafe(slot);
    if (!prop->model)
        return;
    ModelPlaySequence(prop->model, prop->sequenceId, prop->sequenceFlags);
    // A painter wins over a tint when a prop has both. Either needs the model to exist, since both
    // functions return at once without one.
    if (prop->painterIndex)
        PropsApplyPainter(props, prop);
    else if (prop->tintIndex)
        PropsApplyTint(props, prop);
    if (prop->flags & (PROP_FLAG_ALWAYS | PROP_FLAG_KEYED))
        ModelSetDrawDistance(prop->model, INFINITY);
    ApplyEffect(props, prop);
    PropModelData* data = prop->modelData;
    // Read once for each PropModelData, from the first model made with it. This has to come before
    // the partition insert, which needs the radius, and before PropsUpdateOpacity, which needs the
    // height and the no-fade flag.
    if (!(data->flags & PROP_MODEL_SIZE_READ)) {
        data->flags |= PROP_MODEL_SIZE_READ;
        ModelGetFilePoint(prop->model, 0, &data->radius, &data->height, &data->base);
        if (ModelGetDataFlags(prop->model) & 0x40)
            data->flags |= PROP_MODEL_NO_FADE;
    }
    ModelSetPositionUp(prop->model, &prop->position, &prop->forward, &prop->up);
    if (prop->scale != 1.0f)
        ModelSetScale(prop->model, prop->scale);
    // Always-drawn props stay out of the partition because PropsUpdate adds that list without
    // checking stamps; a prop found both ways would be listed twice.
    if (!(prop->flags & PROP_FLAG_ALWAYS))
        props->partition.InsertCircle(prop, prop->position.x, prop->position.y, data->radius * prop->scale);
    ModelSetGrParam(prop->model, 3);
}

unsigned DrawMain(IProps* props, float time, uint32_t frameId, TArray<HGrModel>* models,
                  TArray<HGrModel>* screenModels) {
    // Raising the counter together with emptying grModels makes all older grIndex and grCount
    // values stale. PropsIntersectDrawn compares the counters and so ignores props that were not
    // drawn in the latest main view.
    props->frameCounter += 1;
    props->grModels.Truncate(0);
    unsigned factor = frameId % 7;
    unsigned drawn = 0;
    for (IProps::Prop* prop : props->mainList) {
        if (!prop->model)
            CreateModel(props, prop);
        if (!prop->model)
            continue;
        prop->grIndex = props->grModels.Count();
        // If the other view already drew this prop under the same frameId, time 0 draws it without
        // advancing the animation twice.
        const float dt = prop->lastFrameId == frameId ? 0.0f : time * TIME_FACTORS[factor];
        ModelDraw(prop->model, dt, &props->grModels, 0);
        prop->grCount = props->grModels.Count() - prop->grIndex;
        prop->lastFrameId = frameId;
        prop->frameCounter = props->frameCounter;
        // Has to follow ModelDraw, because the blocking test runs rays against the grModels
        // entries just added. It gets the plain time, so fading is not affected by the animation
        // factors.
        PropsUpdateOpacity(props, time, prop);
        if (prop->grCount) {
            // Taken after the draw, which may have moved the array. The entries stay in
            // props->grModels for later ray tests, and copies go to the caller's list.
            const HGrModel* own = props->grModels.Ptr() + prop->grIndex;
            models->Append(own, prop->grCount);
            if (screenModels && (prop->flags & PROP_FLAG_SCREEN))
                screenModels->Append(own, prop->grCount);
        }
        factor = factor == 6 ? 0 : factor + 1;
        ++drawn;
    }
    return drawn;
}

// Draws straight into the caller's list and leaves grModels, grIndex and frameCounter alone, so
// ray tests keep referring to the main view. Opacity is not updated here, which keeps a fade from
// running twice a frame.
unsigned DrawSecond(IProps* props, float time, uint32_t frameId, TArray<HGrModel>* models) {
    unsigned drawn = 0;
    for (IProps::Prop* prop : props->secondList) {
        if (!prop->model)
            CreateModel(props, prop);
        if (!prop->model)
            continue;
        ModelDraw(prop->model, prop->lastFrameId == frameId ? 0.0f : time, models, 2);
        prop->lastFrameId = frameId;
        ++drawn;
    }
    return drawn;
}

}  // namespace

// Modes 0 to 2 put an overlay on props that lack the tested flags, not on those that have them. A
// prop with only PROP_FLAG_MARK_80 gets 2, 0 and 0 in these modes. Modes 3 and 4 ignore the flags,
// mode 5 works through the texture mode alone, and mode 6 shows no overlay.
unsigned PropsEffectType(unsigned visMode, uint32_t flags, bool* textureMode2) {
    *textureMode2 = false;
    switch (visMode) {
        case 0:
            return flags & PROP_FLAG_NO_COLLIDE ? 0 : 2;
        case 1:
            return flags & PROP_FLAG_MARK_80 ? 0 : 1;
        case 2:
            return flags & (PROP_FLAG_NO_COLLIDE | PROP_FLAG_MARK_80) ? 0 : 3;
        case 3:
            return 9;
        case 4:
            return 10;
        case 5:
            *textureMode2 = true;
            return 0;
        case 6:
            return 0;
        default:
            AssertFail("No valid case for switch variable 'props->visMode'", __FILE__, __LINE__);
            return 0;
    }
}

// Must run before PropsRender: it builds the lists that are drawn there and sets the eye,
// direction and distance that PropsUpdateOpacity uses.
void PropsUpdate(IProps* props, const MathVec3* eye, const MathVec3* target, float farDistance) {
    ASSERT_MSG(props, "props");
    if (!props)
        return;
    props->eye = *eye;
    props->toTarget = {target->x - eye->x, target->y - eye->y, target->z - eye->z};
    const MathVec3& v = props->toTarget;
    props->targetDistance = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
    // An eye on its target has no direction: no prop can stand between.
    const float L = props->targetDistance;
    props->unit = L > 0.0f ? MathVec3{v.x / L, v.y / L, v.z / L} : MathVec3{0, 0, 0};
    float reach = fminf(props->drawDistance, farDistance) / PROPS_CHUNK_UNITS;
    // Negative or NaN reach becomes 0, and the cap bounds an infinite distance before the
    // conversion to an integer. A distance of 4000 is 2.6 chunks and rounds up to 3.
    reach = reach > 0.0f ? fminf(reach, 4194303.0f) : 0.0f;
    props->viewRange = MathCeilToUnsigned(reach);
    props->mainList.Truncate(0);
    props->secondList.Truncate(0);
    const uint32_t* rows0 = MapVisGetLevel(MAP_VIS_CONTENT, props->visLevel, nullptr);
    const uint32_t* rows1 = MapVisGetLevel(MAP_VIS_WATER, props->visLevel, nullptr);
    // The visibility rows cover the window of the map's visibility, whose
    // first chunk is not the partition's first.
    float windowX, windowY;
    MapVisGetWindowOrigin(&windowX, &windowY);
    const PartitionRect& world = props->partition.m_worldRect;
    // Adding 0.5 before floorf rounds to the nearest chunk, so a small float error in the origin
    // cannot shift the rows by one. Columns count up from x0 and rows count down from y1: a window
    // starting 3072 units right of x0 gives column 2.
    const int rowsX = (int)floorf((windowX - world.x0) / PROPS_CHUNK_UNITS + 0.5f);
    const int rowsY = (int)floorf((world.y1 - windowY) / PROPS_CHUNK_UNITS + 0.5f);
    props->partition.m_frustumRange = props->viewRange;
    props->partition.m_frustumLevel = props->visLevel;
    props->partition.CollectFrustum({eye->x, eye->y}, rows0, rows1, rowsX, rowsY);
    // A new stamp outdates the marks of all earlier updates, so no prop has to be cleared. The two
    // lists have separate stamps because one prop may belong to both.
    props->listStamp += 1;
    const int32_t stamp = props->listStamp;
    for (IPartition::Chunk* chunk : props->partition.m_result) {
        for (IPartition::Tag* tag = chunk->m_tags.Head(); tag; tag = chunk->m_tags.Next(tag)) {
            IProps::Prop* prop = static_cast<IProps::Prop*>(tag->m_object);
            if ((chunk->m_user & 1) && prop->mainStamp != stamp) {
                prop->mainStamp = stamp;
                props->mainList.Add(prop);
            }
            if ((chunk->m_user & 2) && prop->secondStamp != stamp) {
                prop->secondStamp = stamp;
                props->secondList.Add(prop);
            }
        }
    }
    for (IProps::Prop* prop : props->alwaysDrawn) {
        props->mainList.Add(prop);
        props->secondList.Add(prop);
    }
}

unsigned PropsRender(IProps* props, unsigned view, float dt, uint32_t frameId, TArray<HGrModel>* models,
                     TArray<HGrModel>* screenModels) {
    ASSERT_MSG(props, "props");
    ASSERT_MSG(models, "models");
    if (!props || !models)
        return 0;
    HGrTexture target = PostProcGetRenderTarget(3);
    // Only existing models need the new target; those made later pick it up in CreateModel.
    if (target != props->screenTexture) {
        props->screenTexture = target;
        for (IProps::Prop* prop : props->propArray)
            if ((prop->flags & PROP_FLAG_SCREEN) && prop->model)
                ModelSetBlitTexture(prop->model, 5, target);
    }
    return view == MAP_VIEW_REFLECTION ? DrawSecond(props, dt, frameId, models)
                                       : DrawMain(props, dt, frameId, models, screenModels);
}

// fadeDelay serves both directions. It rests at 1.5 and runs down to 0 while the prop blocks; then
// opacity falls by 2 a second, from 1 to 0.2 in 0.4 seconds. Once clear, the delay climbs to 0.5,
// then opacity rises by 4 a second, taking 0.2 seconds, and reaching 1 sets the delay back to 1.5.
void PropsUpdateOpacity(IProps* props, float time, IProps::Prop* prop) {
    const PropModelData* data = prop->modelData;
    bool blocked = false;
    const float L = props->targetDistance;
    if (props->fading && !(data->flags & PROP_MODEL_NO_FADE) && data->height > 36.0f && L > 0.0f) {
        const MathVec3& u = props->unit;
        const float lengthSq = u.x * u.x + u.y * u.y + u.z * u.z;
        // Written as a negated range so that a NaN length is caught too. Such a direction counts
        // as not blocked.
        if (!(lengthSq >= 0.8f && lengthSq <= 1.2f)) {
            LogMsg(LOG_SEVERITY_WARNING, "Props: uVec=(%g,%g,%g) pos=(%g,%g,%g) dist=%g", (double)u.x, (double)u.y,
                   (double)u.z, (double)props->eye.x, (double)props->eye.y, (double)props->eye.z, (double)L);
            AssertFail("Props::UpdateOpacity", __FILE__, __LINE__);
        } else {
            // A flat circle test against the line from eye to target comes first, so the ray tests
            // on the drawn models run only for props near that line.
            const MathCircle circle = {prop->position.x, prop->position.y, data->radius};
            float t0, t1;
            if (MathIntersectLineCircle(circle, {props->eye.x, props->eye.y}, {props->toTarget.x, props->toTarget.y},
                                        &t0, &t1))
                for (unsigned k = 0; k < prop->grCount && !blocked; ++k) {
                    // Set again for each model, since the call takes the distance by pointer and
                    // may change it.
                    float dist = L;
                    blocked = GrModelIntersectRay(props->grModels[prop->grIndex + k], &props->eye, &u, 0.0f, &dist,
                                                  0) != 0;
                }
        }
    }
    float o = prop->opacity, d = prop->fadeDelay;
    if (blocked) {
        // The exact comparison works because fmaxf below clamps the delay to precisely 0.
        if (d == 0.0f) {
            o = o - 2.0f * time;
            if (o <= 0.2f)
                o = 0.2f;
        } else {
            d = fmaxf(d - time, 0.0f);
        }
    } else if (d < 0.5f) {
        // A short block costs little: after 1.2 seconds the delay is 0.3, so 0.2 clear seconds
        // bring it to 0.5 and the next update resets it to 1.5, with opacity never having left 1.
        d = fminf(d + time, 0.5f);
    } else {
        o = o + 4.0f * time;
        if (o >= 1.0f) {
            o = 1.0f;
            d = 1.5f;
        }
    }
    // The model is told only when the value moves, so props at rest cost no call. The lowest
    // opacity, 0.2, is sent as 51.
    const bool changed = o != prop->opacity;
    prop->opacity = o;
    prop->fadeDelay = d;
    if (changed && prop->model)
        ModelSetOpacity(prop->model, (uint8_t)MathRoundToUnsigned(o * 255.0f));
}

void PropsCycleDisplay(IProps* props) {
    ASSERT_MSG(props, "props");
    if (!props)
        return;
    const unsigned old = props->visMode;
    if (old > 6) {
        AssertFail("No valid case for switch variable 'props->visMode'", __FILE__, __LINE__);
        return;
    }
    // Props without a model are skipped below, as CreateModel applies the current mode when it
    // makes one.
    props->visMode = old == 6 ? 0 : old + 1;
    for (IProps::Prop* prop : props->propArray) {
        if (!prop->model)
            continue;
        // Needed before ApplyEffect, which sets texture mode 2 but has no path back to 0.
        if (old == 5)
            ModelSetTextureMode(prop->model, 0);
        ApplyEffect(props, prop);
    }
}

void PropsApplyTint(IProps* props, IProps::Prop* prop) {
    if (!prop->model)
        return;
    bool second;
    HGrTexture texture = PaintTexture(prop->model, &second);
    if (!texture)
        return;
    // Index 0 means no tint. PaintTexture has already restored the texture by now, so calling this
    // with 0 or an index out of range removes an earlier tint.
    if (prop->tintIndex && prop->tintIndex < props->tints.Count()) {
        const float* t = props->tints[prop->tintIndex].values;
        GrTextureAdjustColors(texture, t[0], t[1], t[2], t[3], t[4]);
    }
    HandleClose(texture);
}

void PropsApplyPainter(IProps* props, IProps::Prop* prop) {
    if (!prop->model)
        return;
    bool second;
    HGrTexture texture = PaintTexture(prop->model, &second);
    if (!texture)
        return;
    // As with tints, index 0 or one out of range leaves the restored texture. The painter is also
    // told whether it works on slot 2 or on slot 1.
    if (prop->painterIndex && prop->painterIndex < props->painters.Count()) {
        const PropPainter& p = props->painters[prop->painterIndex];
        if (p.painter)
            p.painter(texture, p.parameter, second);
    }
    HandleClose(texture);
}
