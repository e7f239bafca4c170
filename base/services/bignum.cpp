// Unsigned multi-precision integers.
#include "base/services/bignum.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"

#include <malloc.h>
#include <string.h>

// Computes with unsigned numbers of 32-bit digits, from plain arithmetic up to modular
// exponentiation. The public functions size the result through BignumOps, run raw digit loops on
// its storage and then trim leading zero digits. Division shifts both operands until the divisor's
// top bit is set, reduces the numerator in place and shifts the remainder back. Modular
// exponentiation builds on this but keeps its accumulator in the shifted scale until the end.
// Temporaries use lent stack storage where they can, and a number that outgrows it moves to the
// heap.
enum : unsigned {
    BIGNUM_CHUNK = 64,
    // Temporaries up to this many digits (16384 bits) live on the stack;
    // larger ones (never needed by the program's moduli) go to the heap.
    BIGNUM_MAX_LENT_DIGITS = 512,
};
static constexpr unsigned VAL_BITS = 8 * sizeof(Val);

// A temporary number with digits stack storage of the given count.
#define BIGNUM_LOCAL(name, digits)                                                  \
    const unsigned name##Digits = (digits);                                         \
    Val* name##Storage = name##Digits && name##Digits <= BIGNUM_MAX_LENT_DIGITS                     \
                             ? (Val*)alloca((size_t)name##Digits * sizeof(Val))     \
                             : nullptr;                                             \
    CBignum name(name##Storage, name##Storage ? name##Digits : 0)

struct BignumOps {
    static Val* Data(CBignum* bn) { return bn->m_data; }
    static unsigned Alloc(const CBignum& bn) { return bn.m_alloc; }

    // Capacity for count digits, keeping the digits in use.
    static bool Reserve(CBignum* bn, unsigned count) {
        if (count <= bn->m_alloc)
            return true;
        if (!bn->m_lent)
            return bn->TArray<Val>::Reserve(count);
        // Outgrown lent storage: move to the heap, leave the caller's alone.
        unsigned alloc = ArrayCalcAlloc(count, bn->m_alloc, &bn->m_chunk);
        if (!((size_t)alloc <= (size_t)MAX_ALLOC / sizeof(Val))) {
            AssertFail("alloc <= MAX_ALLOC / sizeof(Val)", __FILE__, __LINE__);
            return false;
        }
        Val* data = (Val*)ALLOC((size_t)alloc * sizeof(Val), 0);
        if (!data)
            return false;
        if (bn->m_count)
            memcpy(data, bn->m_data, (size_t)bn->m_count * sizeof(Val));
        // The old pointer is dropped without being freed, since it belongs to the lender. With
        // m_lent cleared, Destroy treats the new block as owned.
        bn->m_data = data;
        bn->m_alloc = alloc;
        bn->m_lent = false;
        return true;
    }

    // Count of digits in use (new digits not initialised); on failure the
    // number becomes zero.
    static bool SetCount(CBignum* bn, unsigned count) {
        // Reserve keeps the old digits, so growing a number leaves its low digits intact. Pointers
        // taken earlier from Data or Ptr may be stale after this call.
        if (!Reserve(bn, count)) {
            bn->m_count = 0;
            return false;
        }
        bn->m_count = count;
        return true;
    }

    // Restores the rule that the top digit is nonzero. BignumCompare depends on it to rank numbers
    // by digit count, and division to find the divisor's top bit. Digits {5, 0, 0} become {5}, and
    // digits that are all zero give count 0.
    static void Trim(CBignum* bn) {
        unsigned count = bn->m_count;
        while (count && !bn->m_data[count - 1])
            --count;
        bn->m_count = count;
    }

    static void Init(CBignum* bn) {
        Destroy(bn);
        bn->m_chunk = BIGNUM_CHUNK;
    }

    static void Destroy(CBignum* bn) {
        // Lent storage is only detached. The number is then empty and owns whatever block it gets
        // next.
        if (bn->m_lent) {
            bn->m_data = nullptr;
            bn->m_alloc = bn->m_count = 0;
            bn->m_lent = false;
        } else {
            bn->Clear();
        }
    }

    static void SetCountUnchecked(CBignum* bn, unsigned count) { bn->m_count = count; }
};

//===========================================================================
// Digit-array helpers
//===========================================================================

// r[0..na+nb) = a * b; r must not overlap a or b.
static void MulDigits(Val* r, const Val* a, unsigned na, const Val* b, unsigned nb) {
    // Schoolbook multiplication: row i adds a[i] * b, shifted up by i digits, into r. The rows
    // accumulate, so r has to start at zero.
    memset(r, 0, (size_t)(na + nb) * sizeof(Val));
    for (unsigned i = 0; i < na; ++i) {
        uint64_t ai = a[i];
        if (!ai)
            continue;
        uint64_t carry = 0;
        for (unsigned j = 0; j < nb; ++j) {
            // Cannot overflow: with both factors, the old digit and the carry at 2^32 - 1, the sum
            // is (2^32 - 1)^2 + 2 * (2^32 - 1) = 2^64 - 1.
            uint64_t t = ai * b[j] + r[i + j] + carry;
            r[i + j] = (Val)t;
            carry = t >> 32;
        }
        r[i + nb] = (Val)carry;
    }
}

// r[0..2n) = a * a; r must not overlap a.
static void SquareDigits(Val* r, const Val* a, unsigned n) {
    // Computes each product a[i] * a[j] with i < j once, which takes about half the
    // multiplications of MulDigits. For digits {3, 2} the three passes give {0, 6, 0, 0}, then {0,
    // 12, 0, 0}, then {9, 12, 4, 0}.
    memset(r, 0, (size_t)2 * n * sizeof(Val));
    // Off-diagonal products once...
    for (unsigned i = 0; i + 1 < n; ++i) {
        uint64_t ai = a[i];
        if (!ai)
            continue;
        uint64_t carry = 0;
        for (unsigned j = i + 1; j < n; ++j) {
            uint64_t t = ai * a[j] + r[i + j] + carry;
            r[i + j] = (Val)t;
            carry = t >> 32;
        }
        r[i + n] = (Val)carry;
    }
    // ...counted twice...
    Val top = 0;
    // A one-bit left shift of the whole array. No bit is lost at the end, because the doubled sum
    // is at most a * a.
    for (unsigned k = 0; k < 2 * n; ++k) {
        Val v = r[k];
        r[k] = (v << 1) | top;
        top = v >> 31;
    }
    // ...plus the squares on the diagonal.
    uint64_t carry = 0;
    for (unsigned i = 0; i < n; ++i) {
        uint64_t t = (uint64_t)a[i] * a[i] + r[2 * i] + carry;
        r[2 * i] = (Val)t;
        t = (t >> 32) + r[2 * i + 1];
        r[2 * i + 1] = (Val)t;
        carry = t >> 32;
    }
}

// Window w[0..d] (d + 1 digits) compared with the d digits of v.
static bool WindowBelow(const Val* w, const Val* v, unsigned d) {
    if (w[d])
        return false;
    for (unsigned k = d; k-- > 0;) {
        if (w[k] != v[k])
            return w[k] < v[k];
    }
    return false;
}

//===========================================================================
// Construction and plain operations
//===========================================================================
CBignum::CBignum() : TArray<Val>(BIGNUM_CHUNK), m_lent(false) {}

CBignum::CBignum(Val value) : TArray<Val>(BIGNUM_CHUNK), m_lent(false) {
    BignumSetInt(this, value);
}

CBignum::CBignum(unsigned bytes, const void* data) : TArray<Val>(BIGNUM_CHUNK), m_lent(false) {
    BignumSetBytes(this, bytes, data);
}

CBignum::CBignum(Val* storage, unsigned capacity) : TArray<Val>(BIGNUM_CHUNK), m_lent(false) {
    // A null storage or zero capacity gives an ordinary heap number; BIGNUM_LOCAL relies on this
    // for sizes of 0 or above its limit.
    if (storage && capacity) {
        m_data = storage;
        m_alloc = capacity;
        m_lent = true;
    }
}

CBignum::~CBignum() {
    BignumOps::Destroy(this);
}

Val CBignum::operator[](unsigned index) const {
    if (!(index < m_count)) {
        AssertFail("index < m_count", __FILE__, __LINE__);
        return 0;
    }
    return m_data[index];
}

void BignumInit(CBignum* bn) {
    BignumOps::Init(bn);
}

void BignumInitInt(CBignum* bn, Val value) {
    BignumOps::Init(bn);
    BignumSetInt(bn, value);
}

void BignumInitBytes(CBignum* bn, unsigned bytes, const void* data) {
    BignumOps::Init(bn);
    BignumSetBytes(bn, bytes, data);
}

void BignumDestroy(CBignum* bn) {
    BignumOps::Destroy(bn);
}

void BignumTrim(CBignum* bn, unsigned count) {
    if (!(count <= bn->Count())) {
        AssertFail("count <= Count()", __FILE__, __LINE__);
        count = bn->Count();
    }
    const Val* digits = bn->Ptr();
    while (count && !digits[count - 1])
        --count;
    BignumOps::SetCountUnchecked(bn, count);
}

void BignumSetBytes(CBignum* bn, unsigned bytes, const void* data) {
    ASSERT(data || !bytes);
    if (!data)
        bytes = 0;
    unsigned digits = bytes / 4 + (bytes % 4 ? 1 : 0);
    if (!BignumOps::SetCount(bn, digits))
        return;
    Val* d = BignumOps::Data(bn);
    const uint8_t* src = (const uint8_t*)data;
    for (unsigned i = 0; i < digits; ++i) {
        Val v = 0;
        // Builds digits by shifting, so the result does not depend on the host's byte order. A
        // short last group is filled with zeros: bytes 01 02 03 04 05 give digits 0x04030201 and
        // 0x00000005.
        for (unsigned k = 0; k < 4 && 4 * i + k < bytes; ++k)
            v |= (Val)src[4 * i + k] << (8 * k);
        d[i] = v;
    }
    BignumOps::Trim(bn);
}

// Returns the number's own storage, so the pointer holds only until the number next changes. The
// byte order relies on a little-endian host.
const Val* BignumGetData(const CBignum& bn, unsigned* bytes) {
    if (bytes)
        *bytes = 4 * bn.Count();
    return bn.Ptr();
}

void BignumSetInt(CBignum* bn, Val value) {
    if (!value) {
        BignumOps::SetCount(bn, 0);
        return;
    }
    if (BignumOps::SetCount(bn, 1))
        BignumOps::Data(bn)[0] = value;
}

void BignumCopy(CBignum* bn, const CBignum& source) {
    if (bn == &source)
        return;
    unsigned count = source.Count();
    if (BignumOps::SetCount(bn, count) && count)
        memcpy(BignumOps::Data(bn), source.Ptr(), (size_t)count * sizeof(Val));
}

// Compares counts first, then digits from the top down to the first difference. Both arguments
// must be trimmed: {5, 0} would rank above {7}.
int BignumCompare(const CBignum& a, const CBignum& b) {
    unsigned thisCount = a.Count();
    unsigned compCount = b.Count();
    if (thisCount && !a.Ptr()[thisCount - 1])
        AssertFail("!thisCount || (*this)[thisCount - 1]", __FILE__, __LINE__);
    if (compCount && !b.Ptr()[compCount - 1])
        AssertFail("!compCount || a[compCount - 1]", __FILE__, __LINE__);
    if (thisCount != compCount)
        return thisCount > compCount ? 1 : -1;
    const Val* x = a.Ptr();
    const Val* y = b.Ptr();
    for (unsigned k = thisCount; k-- > 0;) {
        if (x[k] != y[k])
            return x[k] > y[k] ? 1 : -1;
    }
    return 0;
}

void BignumSetBitRange(CBignum* bn, unsigned first, unsigned count) {
    if (!count) {
        BignumOps::SetCount(bn, 0);
        return;
    }
    uint64_t end = (uint64_t)first + count;     // one past the top bit
    uint64_t digits64 = (end + VAL_BITS - 1) / VAL_BITS;
    if (digits64 > MAX_ALLOC / sizeof(Val)) {
        LogMsg(2, "Bignum: bit range %u+%u too large", first, count);
        BignumOps::SetCount(bn, 0);
        return;
    }
    unsigned digits = (unsigned)digits64;
    if (!BignumOps::SetCount(bn, digits))
        return;
    Val* d = BignumOps::Data(bn);
    memset(d, 0, (size_t)digits * sizeof(Val));
    // Digits below first / VAL_BITS stay zero from the memset. For first = 30 and count = 4, digit
    // 0 has from = 30, to = 32 and mask 0xC0000000; digit 1 has from = 0, to = 2 and mask 3.
    // Together they are 15 << 30.
    for (unsigned k = first / VAL_BITS; k < digits; ++k) {
        uint64_t lo = (uint64_t)k * VAL_BITS;       // bit number of the digit's bit 0
        uint64_t from = first > lo ? first - lo : 0;
        uint64_t to = end - lo < VAL_BITS ? end - lo : VAL_BITS;
        Val mask = (to == VAL_BITS ? ~(Val)0 : (((Val)1 << to) - 1));
        mask &= ~(((Val)1 << from) - 1);
        d[k] = mask;
    }
    BignumOps::Trim(bn);
}

void BignumShiftLeft(CBignum* bn, const CBignum& source, unsigned b) {
    if (!(b < 8 * sizeof(Val))) {
        AssertFail("b < 8 * sizeof(Val)", __FILE__, __LINE__);
        return;
    }
    if (!b) {
        BignumCopy(bn, source);
        return;
    }
    unsigned n = source.Count();
    if (!n) {
        BignumOps::SetCount(bn, 0);
        return;
    }
    // Growing bn first keeps source valid when they are the same number.
    if (!BignumOps::Reserve(bn, n + 1)) {
        BignumOps::SetCount(bn, 0);
        return;
    }
    // Both pointers are read after Reserve, which may have moved the digits if bn is also the
    // source.
    const Val* s = source.Ptr();
    Val* r = BignumOps::Data(bn);
    // From the top down, so that the shift works in place.
    r[n] = s[n - 1] >> (VAL_BITS - b);
    for (unsigned i = n - 1; i > 0; --i)
        r[i] = (s[i] << b) | (s[i - 1] >> (VAL_BITS - b));
    r[0] = s[0] << b;
    BignumOps::SetCountUnchecked(bn, n + 1);
    BignumOps::Trim(bn);
}

void BignumShiftRight(CBignum* bn, const CBignum& source, unsigned b) {
    if (!(b < 8 * sizeof(Val))) {
        AssertFail("b < 8 * sizeof(Val)", __FILE__, __LINE__);
        return;
    }
    if (!b) {
        BignumCopy(bn, source);
        return;
    }
    unsigned n = source.Count();
    if (!BignumOps::Reserve(bn, n)) {
        BignumOps::SetCount(bn, 0);
        return;
    }
    const Val* s = source.Ptr();
    Val* r = BignumOps::Data(bn);
    // From the bottom up, so that the shift works in place.
    for (unsigned i = 0; i + 1 < n; ++i)
        r[i] = (s[i] >> b) | (s[i + 1] << (VAL_BITS - b));
    if (n)
        r[n - 1] = s[n - 1] >> b;
    BignumOps::SetCountUnchecked(bn, n);
    BignumOps::Trim(bn);
}

void BignumMul(CBignum* bn, const CBignum& a, const CBignum& b) {
    unsigned na = a.Count(), nb = b.Count();
    if (!na || !nb) {
        BignumOps::SetCount(bn, 0);
        return;
    }
    // MulDigits clears its output first, so an operand used as the result would be lost. The
    // product is built in a temporary; the inner call takes the other path, since product is
    // neither operand.
    if (bn == &a || bn == &b) {
        BIGNUM_LOCAL(product, na + nb);
        BignumMul(&product, a, b);
        BignumCopy(bn, product);
        return;
    }
    if (!BignumOps::SetCount(bn, na + nb))
        return;
    MulDigits(BignumOps::Data(bn), a.Ptr(), na, b.Ptr(), nb);
    BignumOps::Trim(bn);
}

void BignumSquare(CBignum* bn, const CBignum& a) {
    unsigned n = a.Count();
    if (!n) {
        BignumOps::SetCount(bn, 0);
        return;
    }
    if (bn == &a) {
        BIGNUM_LOCAL(square, 2 * n);
        BignumSquare(&square, a);
        BignumCopy(bn, square);
        return;
    }
    if (!BignumOps::SetCount(bn, 2 * n))
        return;
    SquareDigits(BignumOps::Data(bn), a.Ptr(), n);
    BignumOps::Trim(bn);
}

//===========================================================================
// Division
//===========================================================================

// numer becomes numer mod v and quotient (when given) numer / v, for a
// divisor whose top bit is set.  quotient must differ from numer and v, and
// v from numer.
static void DivideNormalized(CBignum* numer, const CBignum& v, CBignum* quotient) {
    // Long division in base 2^32. Each step looks at denomCount + 1 digits of numer, estimates one
    // quotient digit from the top two, subtracts the estimate times v and corrects it upwards.
    // What is left in numer at the end is the remainder.
    unsigned numerCount = numer->Count();
    unsigned denomCount = v.Count();
    if (!denomCount || MathHighBitPos(v[denomCount - 1]) != 8 * sizeof(Val) - 1) {
        AssertFail("MathHighBitPos(b[b.Count() - 1]) == 8 * sizeof(Val) - 1", __FILE__, __LINE__);
        return;
    }
    if (numerCount < denomCount || BignumCompare(*numer, v) < 0) {
        if (quotient)
            BignumOps::SetCount(quotient, 0);
        return;
    }
    // One spare digit beyond the top of the working number, so that every
    // window q .. q + d lies inside the storage.
    if (!BignumOps::Reserve(numer, numerCount + 1)) {
        BignumOps::SetCount(numer, 0);
        if (quotient)
            BignumOps::SetCount(quotient, 0);
        return;
    }
    unsigned quotientCount = numerCount - denomCount + 1;
    Val* q = nullptr;
    if (quotient) {
        if (!BignumOps::SetCount(quotient, quotientCount))
            return;
        q = BignumOps::Data(quotient);
    }
    Val* w = BignumOps::Data(numer);
    w[numerCount] = 0;
    const Val* d = v.Ptr();
    // One more than the top divisor digit, kept in 64 bits because 0xFFFFFFFF + 1 does not fit in
    // a Val. Dividing by this larger number can make the estimate too small, but never too large.
    const uint64_t t = (uint64_t)d[denomCount - 1] + 1;

    for (unsigned quotientIndex = quotientCount; quotientIndex-- > 0;) {
        Val* window = w + quotientIndex;
        uint64_t high = window[denomCount];
        // The first window has 0 here. Each later step starts from a window left below v, so its
        // top digit is at most v's. The estimate therefore fits in 32 bits.
        ASSERT(high < t);
        uint64_t estimate = ((high << 32) | window[denomCount - 1]) / t;
        if (estimate) {
            // window -= estimate * v
            uint64_t carry = 0;
            uint64_t borrow = 0;
            for (unsigned k = 0; k < denomCount; ++k) {
                uint64_t p = estimate * d[k] + carry;
                carry = p >> 32;
                // A negative difference wraps and sets the upper half, so bit 32 is the borrow
                // into the next digit: 0 - 1 gives 0xFFFFFFFF and borrow 1.
                uint64_t diff = (uint64_t)window[k] - (Val)p - borrow;
                window[k] = (Val)diff;
                borrow = (diff >> 32) & 1;
            }
            uint64_t diff = (uint64_t)window[denomCount] - carry - borrow;
            window[denomCount] = (Val)diff;
            borrow = (diff >> 32) & 1;
            ASSERT(!borrow);        // the estimate is never above the digit
        }
        // Makes up for a low estimate. With v = {0x80000000} and window {0x80000000, 0}, the
        // estimate is 0x80000000 / 0x80000001 = 0; one subtraction then leaves 0 and the digit
        // becomes 1. The set top bit of v keeps the number of rounds small.
        while (!WindowBelow(window, d, denomCount)) {
            uint64_t borrow = 0;
            for (unsigned k = 0; k < denomCount; ++k) {
                uint64_t diff = (uint64_t)window[k] - d[k] - borrow;
                window[k] = (Val)diff;
                borrow = (diff >> 32) & 1;
            }
            window[denomCount] -= (Val)borrow;
            ++estimate;
        }
        ASSERT((quotientIndex + denomCount == numerCount) || !w[quotientIndex + denomCount]);
        if (q)
            q[quotientIndex] = (Val)estimate;
    }
    BignumOps::SetCountUnchecked(numer, denomCount < numerCount ? denomCount : numerCount);
    BignumOps::Trim(numer);
    if (quotient)
        BignumOps::Trim(quotient);
}

bool BignumDivide(const CBignum& numer, const CBignum& divisor, CBignum* remainder,
                  CBignum* quotient) {
    const CBignum* instance = quotient;
    if (!(instance != remainder) && remainder) {
        AssertFail("instance != remainder", __FILE__, __LINE__);
        return false;
    }
    unsigned denomCount = divisor.Count();
    if (!denomCount) {
        LogMsg(2, "Bignum: division by zero");
        if (remainder)
            BignumOps::SetCount(remainder, 0);
        if (quotient)
            BignumOps::SetCount(quotient, 0);
        return false;
    }
    if (!divisor[denomCount - 1]) {
        AssertFail("b.Count() && b[b.Count() - 1]", __FILE__, __LINE__);
        return false;
    }
    if (!remainder && !quotient)
        return true;

    // Normalize: the divisor's top bit set, the numerator shifted alike.
    unsigned s = 8 * sizeof(Val) - 1 - MathHighBitPos(divisor[denomCount - 1]);
    // Shifting both operands by s leaves the quotient unchanged and multiplies the remainder by
    // 2^s. Dividing 7 by 3 has s = 30 and divides 7 * 2^30 by 3 * 2^30: quotient 2, remainder
    // 2^30, shifted back to 1.
    const CBignum* v = &divisor;
    BIGNUM_LOCAL(shiftedDivisor,
                 (s || v == remainder || v == quotient) ? denomCount + 1 : 0);
    // A copy is needed even for s = 0 when the divisor is also an output, because writing that
    // output would destroy it.
    if (s || v == remainder || v == quotient) {
        BignumShiftLeft(&shiftedDivisor, divisor, s);
        v = &shiftedDivisor;
    }
    // The working number is the remainder itself when one is wanted.
    BIGNUM_LOCAL(work, remainder ? 0 : numer.Count() + 2);
    // Filled before quotient is written, so quotient may be the same object as numer. The two
    // extra digits of work hold the shift and DivideNormalized's spare digit.
    CBignum* numerWork = remainder ? remainder : &work;
    BignumShiftLeft(numerWork, numer, s);

    DivideNormalized(numerWork, *v, quotient);
    if (remainder && s)
        BignumShiftRight(remainder, *remainder, s);
    return true;
}

void BignumMod(CBignum* bn, const CBignum& numer, const CBignum& normalizedDivisor) {
    unsigned denomCount = normalizedDivisor.Count();
    if (!denomCount ||
        MathHighBitPos(normalizedDivisor[denomCount - 1]) != 8 * sizeof(Val) - 1) {
        AssertFail("MathHighBitPos(b[b.Count() - 1]) == 8 * sizeof(Val) - 1", __FILE__, __LINE__);
        return;
    }
    const CBignum* v = &normalizedDivisor;
    BIGNUM_LOCAL(divisorCopy, v == bn ? denomCount : 0);
    if (v == bn) {
        BignumCopy(&divisorCopy, normalizedDivisor);
        v = &divisorCopy;
    }
    BignumCopy(bn, numer);
    DivideNormalized(bn, *v, nullptr);
}

//===========================================================================
// Modular exponentiation
//===========================================================================
bool BignumModExp(CBignum* bn, const CBignum& base, const CBignum& exponent,
                  const CBignum& modulus) {
    unsigned d = modulus.Count();
    if (!d) {
        LogMsg(2, "Bignum: modular exponentiation with a zero modulus");
        BignumOps::SetCount(bn, 0);
        return false;
    }
    if (!modulus[d - 1]) {
        AssertFail("b.Count() && b[b.Count() - 1]", __FILE__, __LINE__);
        BignumOps::SetCount(bn, 0);
        return false;
    }

    // Every temporary lives in stack storage; the result is written last, so
    // bn may be any of the operands.
    unsigned s = 8 * sizeof(Val) - 1 - MathHighBitPos(modulus[d - 1]);
    // Scaling the modulus once lets the loop below reduce with BignumMod, without the shifts
    // BignumDivide would repeat each time.
    BIGNUM_LOCAL(scaledModulus, d + 1);
    BignumShiftLeft(&scaledModulus, modulus, s);

    unsigned nb = base.Count();
    BIGNUM_LOCAL(t1, (nb > d ? nb : d) + 2);
    BIGNUM_LOCAL(t2, 2 * d + 2);
    BIGNUM_LOCAL(t3, 2 * d + 2);
    // Builds base, base^2 and base^3 modulo the modulus, one for each nonzero 2-bit window. Entry
    // 0 of the table is null and must not be used.
    BignumDivide(base, modulus, &t1, nullptr);
    BignumSquare(&t2, t1);
    BignumDivide(t2, modulus, &t2, nullptr);
    BignumMul(&t3, t2, t1);
    BignumDivide(t3, modulus, &t3, nullptr);
    const CBignum* table[4] = {nullptr, &t1, &t2, &t3};

    // The accumulator holds (value mod m) * 2^s, reduced modulo m * 2^s.
    BIGNUM_LOCAL(acc, 2 * d + 2);
    BIGNUM_LOCAL(product, 2 * d + 2);
    // Bit s alone is 1 * 2^s, the value 1 in the accumulator's scale. With a zero exponent nothing
    // multiplies it, so the result is 1 modulo the modulus.
    BignumSetBitRange(&acc, s, 1);
    if (BignumCompare(acc, scaledModulus) >= 0)
        BignumMod(&acc, acc, scaledModulus);        // modulus 1: the result is 0

    bool seen = false;
    const Val* e = exponent.Ptr();
    // Reads the exponent two bits at a time from the top. For 11 (binary 1011) the first nonzero
    // window is 2 and gives base^2; two squarings give base^8, and window 3 multiplies by base^3,
    // which makes base^11.
    for (unsigned k = exponent.Count(); k-- > 0;) {
        Val digit = e[k];
        for (int shift = (int)VAL_BITS - 2; shift >= 0; shift -= 2) {
            if (seen) {
                for (int n = 0; n < 2; ++n) {
                    BignumSquare(&product, acc);
                    // Squaring x * 2^s gives x^2 * 2^(2s), so one factor 2^s is shifted out. The
                    // shift is exact, as the low s bits of the square are zero.
                    BignumShiftRight(&product, product, s);
                    BignumMod(&acc, product, scaledModulus);
                }
            }
            unsigned window = (digit >> shift) & 3;
            if (window) {
                seen = true;
                // Table entries carry no factor 2^s, so the product keeps a single one and needs
                // no shift.
                BignumMul(&product, acc, *table[window]);
                BignumMod(&acc, product, scaledModulus);
            }
        }
    }
    BignumShiftRight(&acc, acc, s);
    BignumCopy(bn, acc);
    return true;
}

//===========================================================================
// Random bits
//===========================================================================
static inline Val RandomStep(Val x) {
    // The 32-bit product may wrap, which does not disturb the low 31 bits kept by the mask. An
    // input of 0 yields 0.
    return (48271u * x + x / 44488u) & 0x7FFFFFFFu;
}

void BignumRandom(CBignum* bn, unsigned bits, CBignum* seed) {
    ASSERT(seed);
    if (!seed)
        return;
    if (seed == bn) {
        AssertFail("seed != this", __FILE__, __LINE__);
        return;
    }
    unsigned n = bits / VAL_BITS + (bits % VAL_BITS ? 1 : 0);
    if (!BignumOps::SetCount(bn, n))
        return;
    if (!n)
        return;
    if (!seed->Count()) {
        if (!BignumOps::SetCount(seed, 1)) {
            BignumOps::SetCount(bn, 0);
            return;
        }
        BignumOps::Data(seed)[0] = 0;
    }

    Val* out = BignumOps::Data(bn);
    Val* sd = BignumOps::Data(seed);
    unsigned seedCount = seed->Count();
    unsigned i = 0;
    for (unsigned j = 0; j < n; ++j) {
        Val x = sd[i];
        // i and j are equal just on the first pass over the seed, so each seed digit used is
        // altered once per call. Without this a zero digit would keep stepping to zero.
        if (i == j)
            x ^= 123459876u;
        x = RandomStep(x);
        Val low = x & 0xFFFF;
        x = RandomStep(x);
        out[j] = low | (x & 0xFFFF) << 16;
        sd[i] = x;
        if (++i == seedCount)
            i = 0;
    }
    // Bits wanted in the last digit, 1 to 32. For bits = 40, n is 2 and topBits is 8, so the mask
    // is 0xFF. A full digit is left alone, as a shift by 32 is undefined.
    unsigned topBits = bits - VAL_BITS * (n - 1);
    if (topBits < VAL_BITS)
        out[n - 1] &= ((Val)1 << topBits) - 1;
    BignumOps::Trim(bn);

    // Rotate the seed so that the next call starts with the digit that comes next.
    if (i) {
        // With 3 seed digits and 4 output digits, i ends at 1 and {s0, s1, s2} becomes {s1, s2,
        // s0}. Rotating directly in sd would overwrite digits still to be read.
        BIGNUM_LOCAL(rotated, seedCount);
        BignumOps::SetCount(&rotated, seedCount);
        Val* r = BignumOps::Data(&rotated);
        for (unsigned k = 0; k < seedCount; ++k)
            r[k] = sd[(k + i) % seedCount];
        memcpy(sd, r, (size_t)seedCount * sizeof(Val));
    }
    BignumOps::Trim(seed);
}
