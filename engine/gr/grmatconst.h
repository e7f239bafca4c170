// Named material constants: one index per constant name, shared by every
// material and shader that uses the name.
#pragma once

// The index of a constant name, registered with registerCount registers
// when new; 0xFFFFFFFF when the name cannot be registered.
unsigned GrMatConstLookup(const char* name, unsigned registerCount);
