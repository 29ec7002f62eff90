#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Every real number that becomes whole pixels or a shown value is rounded to the nearest
// integer, ties to the even neighbour (2.5 gives 2, 3.5 gives 4), as a real number.
inline double RoundHalfEvenReal(double value) {
    if (std::fabs(value - std::trunc(value)) == 0.5)
        return 2.0 * std::round(value / 2.0);
    return std::round(value);
}

// The same as a 32-bit integer. Values beyond its range, which only damaged settings can
// produce, are held at its limits; NaN gives 0.
inline int RoundHalfEven(double value) {
    if (std::isnan(value))
        return 0;
    const double rounded = RoundHalfEvenReal(value);
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

// percent % of value: the product is formed as an integer, the division is real and rounded.
inline int PercentOf(int value, int percent) {
    return RoundHalfEven(static_cast<double>(static_cast<int64_t>(value) * percent) / 100.0);
}
