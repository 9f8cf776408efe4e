// Plate corners for tests that place a plate by hand.
//
// Header only.
#pragma once

#include "tarvo/geometry.h"

namespace plenar_testing {

// The quadrangle of an upright plate with inclusive corners, clockwise from
// the top left.
inline Tarvo::quad2_i16 Quad(short left, short top, short right, short bottom)
{
    Tarvo::quad2_i16 q{};
    q.points[0] = {left, top};
    q.points[1] = {right, top};
    q.points[2] = {right, bottom};
    q.points[3] = {left, bottom};
    return q;
}

} // namespace plenar_testing
