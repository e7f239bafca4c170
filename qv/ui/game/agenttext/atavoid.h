// Overlap avoidance of names, speech balloons and party tags: once per time
// step every such text is projected and pushed upward until it no longer
// covers the texts below it.
#pragma once

// Part of AgentTextStartup and AgentTextShutdown.
void AvoidStartup();
void AvoidShutdown();
// The placement pass that AgentTextResolve runs.
void AvoidResolve();
