#ifndef VEMRA_GAME_FILE_H
#define VEMRA_GAME_FILE_H

// The run file: the game's program with every module, resource and movie appended behind it,
// indexed by a trailer at the very end.
//
// End of the file (little-endian, backwards): magic 0x3D53563D (4), 4 bytes not read, header
// length H (4); before them the header block of H bytes (entry count, data base; only the first
// 8 bytes count); before that the directory, 5 bytes per entry (offset u32, id u8).

#include "common/array.h"
#include "common/file.h"
#include "common/types.h"

namespace Vemra {

struct GameFileDir {
	uint32 offset;
	uint8 id;
};

class GameFile : public Common::File {
public:
	enum {
		kMagic = 0x3D53563D,
		kTrailerSize = 12
	};

	GameFile();

	using Common::File::open;
	bool open(const Common::Path &path) override;
	// Reads trailer, header and directory of an open file; false when they do not fit.
	bool readDirectory();

	void setVersion(int32 v) { version = v; }
	int16 findDirByID(uint32 id) const;
	bool seekDir(uint32 id);

	int32 readPackedInt();
	bool readCompressedData(Common::Array<byte> *out);
	// A new array owned by the caller, or null when the record could not be read.
	Common::Array<byte> *readCompressedData();
	// Unpacks a whole compressed payload into out, which the caller sized to the unpacked
	// length. False when the payload is corrupt (a back-reference before the output, or output
	// past its end, or a reference cut off by the end of the input); the output stays inside
	// its buffer either way.
	static bool decompress(const Common::Array<byte> *in, Common::Array<byte> *out);
	// The most a payload of this many bytes can unpack to: every group of 17 bytes gives 8
	// copies of 18 bytes.
	static uint64 maxUnpackedSize(uint32 packed);

	int32 version;
	uint8 dirCount;
	uint32 dataBase;
	uint32 tailLength;
	Common::Array<GameFileDir> dirs;
	uint32 lastRawSize;
	uint32 lastUnpackedSize;
	uint32 lastDataPos;

private:
	uint32 readLE(uint32 n);
};

} // End of namespace Vemra

#endif
