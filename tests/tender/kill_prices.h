// The prices the killed price writer writes: item i at version v, shared by
// the helper program and the test that checks what survived.
#pragma once

namespace killprice
{

inline double price(int i, int v)
{
    return v * 10.0 + (i % 100) / 100.0;
}

// The version a stored price was written at (0: the tender's own price).
inline int version_of(double price, int i)
{
    const double v = (price - (i % 100) / 100.0) / 10.0;
    const int r = static_cast<int>(v + 0.5);
    return r >= 1 && r * 10.0 + (i % 100) / 100.0 == price ? r : 0;
}

} // namespace killprice
