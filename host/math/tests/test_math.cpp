/*
 * Exercises the vector and matrix templates and the scalar helpers on values small enough to work
 * out by hand. Results that pass through roots or trigonometry are compared with a tolerance, and
 * the ray test checks geometric properties instead of fixed numbers.
 */
#include "math/vector3d.h"
#include "math/vector2d.h"
#include "math/utils.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Math;

namespace {
// Compares each component separately, so a failure names the axis.
void expectVec(const Vector3d &v, float x, float y, float z) {
	EXPECT_NEAR(x, v.x(), 1e-5f);
	EXPECT_NEAR(y, v.y(), 1e-5f);
	EXPECT_NEAR(z, v.z(), 1e-5f);
}
} // namespace

TEST(Vector3d, ArithmeticCrossAndNormalize) {
	Vector3d a(1, 2, 3), b(4, 5, 6);
	expectVec(a + b, 5, 7, 9);
	expectVec(b - a, 3, 3, 3);
	expectVec(a * 2.0f, 2, 4, 6);
	expectVec(2.0f * a, 2, 4, 6);
	expectVec(-a, -1, -2, -3);
	EXPECT_FLOAT_EQ(32.0f, a.dotProduct(b));

	// The first two rows swap operands to show the sign change; the last has parallel vectors.
	struct Case { Vector3d a, b, cross; };
	const Case cases[] = {
		{ Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1) },
		{ Vector3d(0, 1, 0), Vector3d(1, 0, 0), Vector3d(0, 0, -1) },
		{ Vector3d(1, 2, 3), Vector3d(4, 5, 6), Vector3d(-3, 6, -3) },
		{ Vector3d(2, 2, 2), Vector3d(1, 1, 1), Vector3d(0, 0, 0) },
	};
	for (const Case &c : cases)
		expectVec(cross(c.a, c.b), c.cross.x(), c.cross.y(), c.cross.z());

	Vector3d n = Vector3d(3, 0, 4).getNormalized();
	expectVec(n, 0.6f, 0, 0.8f);
	EXPECT_NEAR(1.0f, n.getMagnitude(), 1e-6f);
	Vector3d zero;
	zero.normalize();
	expectVec(zero, 0, 0, 0);
}

// The panorama ray set-up: forward f from two angles, right r = f x (0, 0, -1), down d = f x r.
// The three come out unit length and at right angles for any angles away from the poles.
TEST(Vector3d, RayBasisIsOrthonormal) {
	const float angles[][2] = { { 0.3f, 0.2f }, { 1.0f, -0.5f }, { -2.0f, 1.1f } };
	for (const auto &ang : angles) {
		float ax = ang[0], ay = ang[1];
		Vector3d f = Vector3d(std::cos(ax) * std::sin(-ay), std::sin(ax) * std::sin(-ay), std::cos(-ay)).getNormalized();
		// This product is (-f.y, f.x, 0), whose length is |sin(ay)|. It needs normalising, and it
		// would be zero at ay = 0, where f lies on the z axis.
		Vector3d r = cross(f, Vector3d(0, 0, -1)).getNormalized();
		// Needs no normalising: f and r are already perpendicular unit vectors.
		Vector3d d = cross(f, r);
		EXPECT_NEAR(0.0f, f.dotProduct(r), 1e-5f);
		EXPECT_NEAR(0.0f, f.dotProduct(d), 1e-5f);
		EXPECT_NEAR(0.0f, r.dotProduct(d), 1e-5f);
		EXPECT_NEAR(1.0f, d.getMagnitude(), 1e-5f);
	}
}

TEST(Matrix, MultiplyAndTranspose) {
	Matrix<2, 3> m(1, 2, 3, 4, 5, 6);
	Vector3d v(1, 0, -1);
	// Row 0 gives 1 - 3 = -2 and row 1 gives 4 - 6 = -2.
	Vector2d mv = m * v;
	EXPECT_FLOAT_EQ(-2.0f, mv[0]);
	EXPECT_FLOAT_EQ(-2.0f, mv[1]);
	Matrix<3, 2> t = m.transposed();
	// t(0, 1) is m(1, 0), and t(2, 0) is m(0, 2).
	EXPECT_FLOAT_EQ(4.0f, t(0, 1));
	EXPECT_FLOAT_EQ(3.0f, t(2, 0));
	EXPECT_TRUE((Matrix<3, 3>::identity() * v) == v);
	EXPECT_FLOAT_EQ(-1.0f, crossProduct(Vector2d(0, 1), Vector2d(1, 0)));
}

TEST(MathUtils, AnglesAndClamp) {
	EXPECT_NEAR(3.14159265f, deg2rad(180.0f), 1e-6f);
	// M_PI makes this the double version, hence the tighter tolerance.
	EXPECT_NEAR(90.0, rad2deg(M_PI / 2), 1e-9);
	struct Case { int v, lo, hi, out; };
	const Case cases[] = { { 5, 0, 10, 5 }, { -1, 0, 10, 0 }, { 11, 0, 10, 10 }, { 0, 0, 0, 0 } };
	for (const Case &c : cases)
		EXPECT_EQ(c.out, clamp(c.v, c.lo, c.hi));
	EXPECT_TRUE(isApprox(0.1f + 0.2f, 0.3f));
}
