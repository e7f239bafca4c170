// Envelopes: a value (volume in hundredths of a decibel, pitch or pan) that
// moves through keyed points over time while a sound plays.  Between two
// keys the value is interpolated on a straight line; past the last key it
// stays at the last key's value.  Scripts build the keys (an envelope whose
// first key is not at time 0 gets one at time 0 of the same value); the
// instance advances the envelope by the milliseconds of each envelope step.
#pragma once
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"

template <class V>
struct SndEnvelopeKey {
    V value;
    unsigned time;      // ms from the envelope's start
};

template <class V>
class TSndEnvelope {
public:
    TSndEnvelope() : m_keys(32), m_index(0), m_elapsed(0) {}
    TSndEnvelope(const TSndEnvelope& other) : m_keys(32), m_index(other.m_index), m_elapsed(other.m_elapsed) {
        m_keys.Set(other.m_keys.Ptr(), other.m_keys.Count());
    }
    TSndEnvelope& operator=(const TSndEnvelope& other) {
        if (this != &other) {
            m_keys.Set(other.m_keys.Ptr(), other.m_keys.Count());
            m_index = other.m_index;
            m_elapsed = other.m_elapsed;
        }
        return *this;
    }

    void AddKey(V value, unsigned time) { m_keys.Add(SndEnvelopeKey<V>{value, time}); }
    // The value after t more milliseconds.
    V Advance(unsigned t) {
        ASSERT(m_keys.Count());
        if (!m_keys.Count())
            return V();
        m_elapsed += t;
        while (m_index + 1 < m_keys.Count() && m_elapsed >= m_keys[m_index + 1].time)
            ++m_index;
        return Value();
    }
    V Value() const {
        if (!m_keys.Count())
            return V();
        const SndEnvelopeKey<V>& key = m_keys[m_index];
        if (m_index + 1 >= m_keys.Count())
            return key.value;
        const SndEnvelopeKey<V>& next = m_keys[m_index + 1];
        const unsigned span = next.time - key.time;
        if (!span || m_elapsed <= key.time)
            return key.value;
        return (V)(key.value + (next.value - key.value) * (double)(m_elapsed - key.time) / (double)span);
    }
    // The index has reached the last key: the value no longer changes.
    bool Finished() const { return m_index + 1 >= m_keys.Count(); }

    TArray<SndEnvelopeKey<V>> m_keys;
    unsigned m_index;
    unsigned m_elapsed;
};
