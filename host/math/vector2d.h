#ifndef MATH_VECTOR2D_H
#define MATH_VECTOR2D_H

#include "math/matrix.h"

namespace Math {

typedef Matrix<2, 1> Vector2d;

// The z component of the 3-D cross product of two vectors in the plane.
inline float crossProduct(const Vector2d &a, const Vector2d &b) { return a[0] * b[1] - a[1] * b[0]; }

} // End of namespace Math

#endif
