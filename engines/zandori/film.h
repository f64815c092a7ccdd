#ifndef ZANDORI_FILM_H
#define ZANDORI_FILM_H

// The intro film's chunk file: chunks of whole 20480-byte blocks, each with a block count, a
// word the player does not use and a type; pictures coded as runs or as changed byte runs over a
// 640x400 frame.

#include "common/stream.h"
#include "common/types.h"

#include "zandori/decoders.h"

namespace Zandori {

enum FilmChunkType {
	kChunkPictureRle = 1,
	kChunkPictureRuns = 2,
	kChunkEnd = 3,
	kChunkPalette = 4,
	kChunkPause = 6
};

struct ChunkHeader {
	uint32 _blockCount = 0;
	uint32 _reserved = 0;
	uint8 _type = 0;
	ByteBuffer _data; // the chunk less its 9-byte header; shorter when the file ends inside it
};

// The intro film's chunk file.
static const char *const kFilmFile = "ESCENAX.SSN";
static const uint32 kFilmBlockSize = 20480;
static const uint32 kFilmHeaderSize = 9;
static const uint32 kFilmFrameBytes = 640 * 400;

// Reads the next chunk. False at the end of the file, for a header cut short, and for a block
// count of 0, after which no later chunk can be found.
bool readChunk(Common::SeekableReadStream &stream, ChunkHeader &chunk);

// Type 1 data: 4 unused bytes, then the run stream (a byte of 0xC0 or more holds a count in its
// low six bits and is followed by the value; any other byte is one pixel) into a new all-zero
// 640x400 picture.
void decodeRLE(const ByteBuffer &data, ByteBuffer &picture);
// Type 2 data: 4 unused bytes, then records of a 3-byte offset, an unused byte, a count and the
// count bytes, into a new all-zero picture; a count of 0, a record that would pass the picture's
// end and one that would pass the chunk's end end the records.
void decodeCopyBlock(const ByteBuffer &data, ByteBuffer &picture);

// The first picture of the film replaces the frame; every later one is laid over it by
// exclusive-or.
void applyPicture(ByteBuffer &frame, const ByteBuffer &picture, int pictureNumber);

// Type 4 data: 256 entries of 6-bit red, green and blue made 8-bit; false when the chunk is too
// short to hold them.
bool readFilmPalette(const ByteBuffer &data, byte *palette);

} // End of namespace Zandori

#endif
