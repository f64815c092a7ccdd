/*
 * Provides fixed-size float matrices whose dimensions are part of the type, so mismatched shapes
 * fail to compile. Element (row, col) lives at row * cols + col, and both the index and the
 * raw-data accessors expose that layout. The compound operators do the arithmetic in place, while
 * their binary forms copy the left operand and call them. Vectors are the one-column case, and the
 * length and normalising functions build on dotProduct().
 */
#ifndef MATH_MATRIX_H
#define MATH_MATRIX_H

#include "common/types.h"

#include <cmath>
#include <type_traits>

namespace Math {

// A rows x cols matrix of floats, stored row by row. Column matrices (cols == 1) serve as
// vectors: Matrix<3, 1> is Vector3d and Matrix<2, 1> is Vector2d.
template<int rows, int cols>
class Matrix {
public:
	static const int kSize = rows * cols;

	// Starts at zero; identity() relies on this and writes only the diagonal.
	Matrix() { for (int i = 0; i < kSize; ++i) _values[i] = 0.0f; }
	// One value per element, row by row: Matrix<3, 1>(x, y, z).
	template<typename... Args, typename std::enable_if<sizeof...(Args) == kSize && (kSize > 1), int>::type = 0>
	Matrix(Args... args) : _values{ (float)args... } {}
	// Copies kSize floats in row order, so data must point to at least that many.
	explicit Matrix(const float *data) { for (int i = 0; i < kSize; ++i) _values[i] = data[i]; }

	// In a 2x3 matrix, (1, 0) is element 1 * 3 + 0 = 3. The range checks are asserts and vanish
	// when NDEBUG is defined.
	float getValue(int row, int col) const { assert(row >= 0 && row < rows && col >= 0 && col < cols); return _values[row * cols + col]; }
	void setValue(int row, int col, float v) { assert(row >= 0 && row < rows && col >= 0 && col < cols); _values[row * cols + col] = v; }
	float &operator()(int row, int col) { assert(row >= 0 && row < rows && col >= 0 && col < cols); return _values[row * cols + col]; }
	float operator()(int row, int col) const { return getValue(row, col); }
	// Element i, row by row (the i-th component of a vector).
	float &operator[](int i) { assert(i >= 0 && i < kSize); return _values[i]; }
	float operator[](int i) const { assert(i >= 0 && i < kSize); return _values[i]; }
	// Points at the matrix's own storage, so it is valid only as long as the matrix and writes
	// change it directly.
	float *getData() { return _values; }
	const float *getData() const { return _values; }

	Matrix &operator+=(const Matrix &o) { for (int i = 0; i < kSize; ++i) _values[i] += o._values[i]; return *this; }
	Matrix &operator-=(const Matrix &o) { for (int i = 0; i < kSize; ++i) _values[i] -= o._values[i]; return *this; }
	Matrix &operator*=(float s) { for (int i = 0; i < kSize; ++i) _values[i] *= s; return *this; }
	Matrix &operator/=(float s) { for (int i = 0; i < kSize; ++i) _values[i] /= s; return *this; }
	Matrix operator+(const Matrix &o) const { Matrix r(*this); r += o; return r; }
	Matrix operator-(const Matrix &o) const { Matrix r(*this); r -= o; return r; }
	Matrix operator-() const { Matrix r(*this); r *= -1.0f; return r; }
	Matrix operator*(float s) const { Matrix r(*this); r *= s; return r; }
	Matrix operator/(float s) const { Matrix r(*this); r /= s; return r; }
	// Compares exactly, without tolerance; a matrix containing NaN is not equal even to itself.
	bool operator==(const Matrix &o) const { for (int i = 0; i < kSize; ++i) if (_values[i] != o._values[i]) return false; return true; }
	bool operator!=(const Matrix &o) const { return !(*this == o); }

	template<int other>
	Matrix<rows, other> operator*(const Matrix<cols, other> &o) const {
		// The result is separate from both operands, so m = m * m never reads an element already
		// overwritten.
		Matrix<rows, other> r;
		for (int i = 0; i < rows; ++i)
			for (int j = 0; j < other; ++j) {
				float sum = 0.0f;
				for (int k = 0; k < cols; ++k)
					sum += getValue(i, k) * o.getValue(k, j);
				r.setValue(i, j, sum);
			}
		return r;
	}

	Matrix<cols, rows> transposed() const {
		Matrix<cols, rows> r;
		for (int i = 0; i < rows; ++i)
			for (int j = 0; j < cols; ++j)
				r.setValue(j, i, getValue(i, j));
		return r;
	}

	static Matrix identity() {
		// For a non-square matrix the ones stop at the shorter side.
		Matrix r;
		for (int i = 0; i < rows && i < cols; ++i)
			r.setValue(i, i, 1.0f);
		return r;
	}

	// --- Vector operations (column matrices) ---
	float x() const { return _values[0]; }
	// The assertion fires only if y() is used, so one-element matrices still compile.
	float y() const { static_assert(kSize >= 2, "no y component"); return _values[1]; }
	// The defaulted parameter n makes the condition depend on the function itself. A Vector2d thus
	// simply has no z(), instead of failing when its class is instantiated.
	template<int n = kSize> typename std::enable_if<(n >= 3), float>::type z() const { return _values[2]; }
	float &x() { return _values[0]; }
	float &y() { static_assert(kSize >= 2, "no y component"); return _values[1]; }
	template<int n = kSize> typename std::enable_if<(n >= 3), float &>::type z() { return _values[2]; }
	void set(float a, float b) { static_assert(kSize == 2, "two components"); _values[0] = a; _values[1] = b; }
	void set(float a, float b, float c) { static_assert(kSize == 3, "three components"); _values[0] = a; _values[1] = b; _values[2] = c; }

	float dotProduct(const Matrix &o) const {
		// Row vectors and general matrices are refused at compile time.
		static_assert(cols == 1, "vectors only");
		float s = 0.0f;
		for (int i = 0; i < kSize; ++i)
			s += _values[i] * o._values[i];
		return s;
	}
	float getSquareMagnitude() const { return dotProduct(*this); }
	float getMagnitude() const { return std::sqrt(getSquareMagnitude()); }
	// Scales to length 1; a zero vector stays zero.
	Matrix &normalize() {
		// For (3, 0, 4) the length is 5, giving (0.6, 0, 0.8). The test below keeps a zero length
		// from dividing.
		float m = getMagnitude();
		if (m > 0.0f)
			*this /= m;
		return *this;
	}
	Matrix getNormalized() const { Matrix r(*this); r.normalize(); return r; }

protected:
	float _values[kSize];
};

// The member operator needs the matrix on the left; this one accepts 2.0f * m.
template<int rows, int cols>
inline Matrix<rows, cols> operator*(float s, const Matrix<rows, cols> &m) { return m * s; }

// The cross product of two 3-component vectors.
inline Matrix<3, 1> crossProduct(const Matrix<3, 1> &a, const Matrix<3, 1> &b) {
	// Each component uses the other two axes, so swapping a and b flips the sign and parallel
	// vectors give zero.
	return Matrix<3, 1>(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
}

// Both arguments must share n, so vectors of different sizes do not compile.
template<int n>
inline float dot(const Matrix<n, 1> &a, const Matrix<n, 1> &b) { return a.dotProduct(b); }

} // End of namespace Math

#endif
