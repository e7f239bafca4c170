// Unsigned multi-precision integers: little-endian arrays of 32-bit digits
// without leading zero digits (zero has no digits).
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"

typedef uint32_t Val;

// The digits are a TArray (growth chunk 64); storage lent by the caller
// (stack memory of the algorithms' temporaries) is never freed and is left
// for the heap only when the number outgrows it.
class CBignum : protected TArray<Val> {
public:
    CBignum();                      // BignumInit
    explicit CBignum(Val value);    // BignumInitInt
    CBignum(unsigned bytes, const void* data);  // BignumInitBytes
    CBignum(Val* storage, unsigned capacity);   // lent storage of capacity digits
    ~CBignum();                     // BignumDestroy

    using TArray<Val>::Count;
    const Val* Ptr() const { return m_data; }
    // Asserts "index < m_count" (0 after a returning assertion hook).
    Val operator[](unsigned index) const;

    bool IsLent() const { return m_lent; }

private:
    friend struct BignumOps;        // the operations below
    bool m_lent;                    // m_data is the caller's: never freed
};

void BignumInit(CBignum* bn);
void BignumInitInt(CBignum* bn, Val value);
void BignumInitBytes(CBignum* bn, unsigned bytes, const void* data);
void BignumDestroy(CBignum* bn);

// Sets the number from bytes, least significant first.
void BignumSetBytes(CBignum* bn, unsigned bytes, const void* data);
// The digit array; *bytes = 4 * count (the number's bytes, least significant
// first).
const Val* BignumGetData(const CBignum& bn, unsigned* bytes);
void BignumSetInt(CBignum* bn, Val value);
void BignumCopy(CBignum* bn, const CBignum& source);
// 1, 0 or -1.
int BignumCompare(const CBignum& a, const CBignum& b);
// The number (2^count - 1) << first.
void BignumSetBitRange(CBignum* bn, unsigned first, unsigned count);
// source << b and source >> b for b < 32.
void BignumShiftLeft(CBignum* bn, const CBignum& source, unsigned b);
void BignumShiftRight(CBignum* bn, const CBignum& source, unsigned b);
void BignumMul(CBignum* bn, const CBignum& a, const CBignum& b);
void BignumSquare(CBignum* bn, const CBignum& a);
// Remainder and/or quotient of numer / divisor (either may be null; they
// must differ).  A zero divisor is logged and returns false (both zero).
bool BignumDivide(const CBignum& numer, const CBignum& divisor, CBignum* remainder,
                  CBignum* quotient);
// Remainder by a divisor whose top bit is set.
void BignumMod(CBignum* bn, const CBignum& numer, const CBignum& normalizedDivisor);
// base ^ exponent mod modulus.  A zero modulus is logged and returns false
// (result zero).
bool BignumModExp(CBignum* bn, const CBignum& base, const CBignum& exponent,
                  const CBignum& modulus);
// bits random bits expanded from the seed number, which it advances.
void BignumRandom(CBignum* bn, unsigned bits, CBignum* seed);
// Count becomes count minus the leading zero digits below it.
void BignumTrim(CBignum* bn, unsigned count);
