// Agreement texts per territory: one archive pseudo-path per text variant
// (in the order of the embedded texts).
#pragma once
#include <stdint.h>
#include <wchar.h>

enum : unsigned { CONST_EULA_TERRITORIES = 7, CONST_EULA_VARIANTS = 11 };

struct ConstEula {
    uint32_t territory;          // equals the index
    uint32_t value;
    const wchar_t* files[CONST_EULA_VARIANTS];
};

const ConstEula* ConstEulaGet(unsigned territory);
