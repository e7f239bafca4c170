// Account feature records: one per account feature id below
// ACCOUNT_FEATURES.
#pragma once

enum : unsigned { ACCOUNT_FEATURES = 132 };

// The feature's name text id; asserts the id (0 after the assertion).
unsigned ConstAccountGetFeature(unsigned feature);
