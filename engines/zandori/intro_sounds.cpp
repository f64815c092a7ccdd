/*
 * Turns the sound file's directory into a map from name to offset and size, then reads one sound's
 * bytes on request. Both functions seek for themselves, so the stream's position between calls
 * does not matter. A directory that breaks off early still counts as success and keeps the entries
 * read so far.
 */
#include "zandori/intro_sounds.h"

#include "common/textconsole.h"

namespace Zandori {

namespace {

// No name of the directory is this long; a longer one is a damaged directory.
const uint32 kMaxNameLength = 256;

} // End of anonymous namespace

bool readVoiceIndex(Common::SeekableReadStream &file, VoiceIndex &index) {
	index.clear();
	if (!file.seek(0))
		return false;
	char magic[4];
	if (file.read(magic, 4) != 4 || memcmp(magic, "PACK", 4) != 0)
		return false;
	const uint32 count = file.readUint32LE();
	const int64 fileSize = file.size();
	for (uint32 i = 0; i < count && !file.eos() && !file.err(); i++) {
		Common::String name;
		byte c = 0;
		bool ended = false;
		while (name.size() <= kMaxNameLength && file.read(&c, 1) == 1) {
			if (c == 0) {
				ended = true;
				break;
			}
			name += (char)c;
		}
		if (!ended)
			break;
		VoiceData v;
		v._offset = file.readUint32LE();
		v._size = file.readUint32LE();
		if (file.eos() || file.err())
			break;
		// The sum is made in 64 bits: offset 0xFFFFFFFF with size 2 would wrap to 1 in 32 bits and
		// pass.
		if ((int64)v._offset + v._size > fileSize) {
			Common::fileWarning(file, "the sound %s lies outside the file", name.c_str());
			continue;
		}
		index[name] = v;
	}
	return true;
}

ByteBuffer readVoice(Common::SeekableReadStream &file, const VoiceData &voice) {
	ByteBuffer samples;
	if ((int64)voice._offset + voice._size > file.size() || !file.seek(voice._offset))
		return samples;
	samples.resize(voice._size);
	samples.resize(file.read(samples.data(), voice._size));
	return samples;
}

} // End of namespace Zandori
