// Shared helpers of the agent-view tests.
#pragma once
#include "qv/agentview/avapi.h"

// The interface's screens disable and enable the selection too, and an
// earlier test may end between the two: brings the count back to zero
// (enabled, no enable in hand).
inline void AvTestResetSelection() {
    while (!ManagerSelectionEnabled())
        AgentViewSelectionEnable();
    while (ManagerSelectionEnabled())
        AgentViewSelectionDisable();
    AgentViewSelectionEnable();
}

#include <math.h>

#include "qv/agentview/avview.h"

// A view placed by hand: position, radius and height, a weight for the
// picking and cycling distances, and a label.
class AvTestView : public IAgentView {
public:
    AvTestView(unsigned agentId, unsigned type, MathVec3 position, float radius = 20.0f, float height = 100.0f)
        : IAgentView(agentId, type) {
        Place(position, radius, height);
    }
    bool CollectModels(bool culled, float, TArray<HGrModel>*) override {
        ++collected;
        lastCulled = culled;
        return false;
    }
    unsigned TestFlags(unsigned mask, float* w) override {
        if (w)
            *w = weight;
        return mask & ViewType();
    }
    void GetLabel(Label* primary, Label* secondary) override {
        *primary = Label{label, 1, 0xFF00FF00u, 0x8000FF00u, 0};
        if (secondary)
            *secondary = Label();
    }
    void GetSelectStyle(bool targeted, SelectStyle* style) override {
        style->color = targeted ? 0xFFFF0000u : 0xFFFFFF00u;
        style->art = targeted ? 1 : 2;
    }
    void Place(MathVec3 position, float radius, float height) {
        m_position = position;
        m_size[1][0] = radius;
        m_size[1][1] = height;
    }
    void Face(float angle) {
        m_facingAngle = angle;
        m_facingDir = MathVec2{cosf(angle), sinf(angle)};
    }
    float weight = 0.0f;
    uint32_t label = 0;
    int collected = 0;
    bool lastCulled = false;
};
