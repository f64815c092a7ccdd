#ifndef MATH_VECTOR3D_H
#define MATH_VECTOR3D_H

#include "math/matrix.h"

namespace Math {

typedef Matrix<3, 1> Vector3d;

// The vector product a x b, as an operation on the vector type itself.
inline Vector3d cross(const Vector3d &a, const Vector3d &b) { return crossProduct(a, b); }

} // End of namespace Math

#endif
