// Material constants: named four-float shader values ("trnShinyScale", the
// water and sky values) get a small index that is the same in every shader
// and on every device.  Devices keep one value per index; shaders name the
// constants they read.  Indices are handed out from 0 and never change.
#pragma once

// The index of name (case-sensitive), registered with registerCount when
// new.  A known name asked with another count logs it and keeps the
// smaller count.
unsigned GrMatConstLookup(const char* name, unsigned registerCount);
unsigned GrMatConstFind(const char* name);
// The name of an index, "" for one never handed out.
const char* GrMatConstGetName(unsigned index);
// Register count of an index, 0 for one never handed out.
unsigned GrMatConstGetRegisterCount(unsigned index);
