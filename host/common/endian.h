/*
 * Reads and writes integers of 16 to 64 bits in a stated byte order, and swaps values between the
 * host's order and a fixed one. The LE and BE functions shift single bytes, so ptr needs no
 * alignment, but it must have as many bytes behind it as the width in the name; nothing checks
 * this. The signed and 64-bit forms are built on the unsigned, narrower ones.
 */
#ifndef COMMON_ENDIAN_H
#define COMMON_ENDIAN_H

#include "common/types.h"

// Byte-order helpers. Every read of game data goes through these: they assemble values byte by
// byte, so they are correct whatever the host's own byte order and alignment rules are.

inline uint16 READ_LE_UINT16(const void *ptr) {
	const byte *b = (const byte *)ptr;
	// The bytes 34 12 give 0x1234.
	return (uint16)(b[0] | (b[1] << 8));
}
inline uint16 READ_BE_UINT16(const void *ptr) {
	const byte *b = (const byte *)ptr;
	return (uint16)((b[0] << 8) | b[1]);
}
// Touches three bytes only; the result lies in 0..0xFFFFFF with no sign extension.
inline uint32 READ_LE_UINT24(const void *ptr) {
	const byte *b = (const byte *)ptr;
	return (uint32)b[0] | ((uint32)b[1] << 8) | ((uint32)b[2] << 16);
}
inline uint32 READ_BE_UINT24(const void *ptr) {
	const byte *b = (const byte *)ptr;
	return ((uint32)b[0] << 16) | ((uint32)b[1] << 8) | (uint32)b[2];
}
inline uint32 READ_LE_UINT32(const void *ptr) {
	const byte *b = (const byte *)ptr;
	// Each byte is widened to uint32 before its shift: left as a byte it would become a signed
	// int, which 0x80 << 24 overflows.
	return (uint32)b[0] | ((uint32)b[1] << 8) | ((uint32)b[2] << 16) | ((uint32)b[3] << 24);
}
inline uint32 READ_BE_UINT32(const void *ptr) {
	const byte *b = (const byte *)ptr;
	return ((uint32)b[0] << 24) | ((uint32)b[1] << 16) | ((uint32)b[2] << 8) | (uint32)b[3];
}
inline uint64 READ_LE_UINT64(const void *ptr) {
	const byte *b = (const byte *)ptr;
	// The cast to uint64 has to come before the shift, as shifting a 32-bit value by 32 is
	// undefined.
	return (uint64)READ_LE_UINT32(b) | ((uint64)READ_LE_UINT32(b + 4) << 32);
}
inline uint64 READ_BE_UINT64(const void *ptr) {
	const byte *b = (const byte *)ptr;
	return ((uint64)READ_BE_UINT32(b) << 32) | (uint64)READ_BE_UINT32(b + 4);
}
// The cast keeps the bits and reads them as two's complement: the bytes FE FF give 0xFFFE, which
// is -2.
inline int16 READ_LE_INT16(const void *ptr) { return (int16)READ_LE_UINT16(ptr); }
inline int16 READ_BE_INT16(const void *ptr) { return (int16)READ_BE_UINT16(ptr); }
inline int32 READ_LE_INT32(const void *ptr) { return (int32)READ_LE_UINT32(ptr); }
inline int32 READ_BE_INT32(const void *ptr) { return (int32)READ_BE_UINT32(ptr); }

inline void WRITE_LE_UINT16(void *ptr, uint16 v) {
	byte *b = (byte *)ptr;
	b[0] = (byte)v;
	b[1] = (byte)(v >> 8);
}
inline void WRITE_BE_UINT16(void *ptr, uint16 v) {
	byte *b = (byte *)ptr;
	b[0] = (byte)(v >> 8);
	b[1] = (byte)v;
}
// The top byte of v is dropped: 0x12345678 is stored as 78 56 34.
inline void WRITE_LE_UINT24(void *ptr, uint32 v) {
	byte *b = (byte *)ptr;
	b[0] = (byte)v;
	b[1] = (byte)(v >> 8);
	b[2] = (byte)(v >> 16);
}
inline void WRITE_BE_UINT24(void *ptr, uint32 v) {
	byte *b = (byte *)ptr;
	b[0] = (byte)(v >> 16);
	b[1] = (byte)(v >> 8);
	b[2] = (byte)v;
}
inline void WRITE_LE_UINT32(void *ptr, uint32 v) {
	byte *b = (byte *)ptr;
	b[0] = (byte)v;
	b[1] = (byte)(v >> 8);
	b[2] = (byte)(v >> 16);
	b[3] = (byte)(v >> 24);
}
inline void WRITE_BE_UINT32(void *ptr, uint32 v) {
	byte *b = (byte *)ptr;
	b[0] = (byte)(v >> 24);
	b[1] = (byte)(v >> 16);
	b[2] = (byte)(v >> 8);
	b[3] = (byte)v;
}
inline void WRITE_LE_UINT64(void *ptr, uint64 v) {
	WRITE_LE_UINT32(ptr, (uint32)v);
	WRITE_LE_UINT32((byte *)ptr + 4, (uint32)(v >> 32));
}
inline void WRITE_BE_UINT64(void *ptr, uint64 v) {
	WRITE_BE_UINT32(ptr, (uint32)(v >> 32));
	WRITE_BE_UINT32((byte *)ptr + 4, (uint32)v);
}

// Native-order access for in-memory buffers the host itself produced (never for file data).
inline uint16 READ_UINT16(const void *ptr) { uint16 v; memcpy(&v, ptr, 2); return v; }
// Copying with memcpy allows an unaligned ptr and keeps to the aliasing rules, which reading
// through a cast pointer would not.
inline uint32 READ_UINT32(const void *ptr) { uint32 v; memcpy(&v, ptr, 4); return v; }
inline void WRITE_UINT16(void *ptr, uint16 v) { memcpy(ptr, &v, 2); }
inline void WRITE_UINT32(void *ptr, uint32 v) { memcpy(ptr, &v, 4); }

inline uint16 SWAP_BYTES_16(uint16 a) { return (uint16)((a >> 8) | (a << 8)); }
// Each byte is moved and then masked to its new place: 0x11223344 becomes 0x44332211.
inline uint32 SWAP_BYTES_32(uint32 a) {
	return ((a >> 24) & 0xFF) | ((a >> 8) & 0xFF00) | ((a << 8) & 0xFF0000) | ((a << 24) & 0xFF000000u);
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
#define TAVRINO_BIG_ENDIAN 1
inline uint16 TO_LE_16(uint16 a) { return SWAP_BYTES_16(a); }
inline uint32 TO_LE_32(uint32 a) { return SWAP_BYTES_32(a); }
inline uint16 TO_BE_16(uint16 a) { return a; }
inline uint32 TO_BE_32(uint32 a) { return a; }
#else
// Also taken when the compiler does not define __BYTE_ORDER__.
#define TAVRINO_LITTLE_ENDIAN 1
inline uint16 TO_LE_16(uint16 a) { return a; }
inline uint32 TO_LE_32(uint32 a) { return a; }
inline uint16 TO_BE_16(uint16 a) { return SWAP_BYTES_16(a); }
inline uint32 TO_BE_32(uint32 a) { return SWAP_BYTES_32(a); }
#endif
// Swapping twice restores the value, so converting from an order is the same operation as
// converting to it.
#define FROM_LE_16(a) TO_LE_16(a)
#define FROM_LE_32(a) TO_LE_32(a)
#define FROM_BE_16(a) TO_BE_16(a)
#define FROM_BE_32(a) TO_BE_32(a)

#endif
