#include "common/memstream.h"
#include "tovan/tovan.h"
#include "tovan/translation.h"

// Script texts: a scene's or an object's string block is a run of strings, each a 16-bit length
// and that many bytes (little-endian lengths and scrambled bytes in the PC data, big-endian
// lengths and plain bytes in the planar-disk edition). A translation, once loaded into the
// engine's tables, replaces strings by their ordinal within the block.

namespace Tovan {

namespace {

uint16 readLength(Common::MemoryReadStream &s, bool bigEndian) {
	return bigEndian ? s.readUint16BE() : s.readUint16LE();
}

} // End of anonymous namespace

byte TovanEngine::stringKeyByte(uint position) const {
	if (_stringKey.empty() || position == 0)
		return 0;
	return _stringKey[(position - 1) % _stringKey.size()];
}

int TovanEngine::computeStringIndex(Common::MemoryReadStream *strings, int position) {
	if (!strings)
		return 0;
	strings->seek(0);
	int count = 0;
	while (strings->pos() < position && !strings->eos() && strings->size() - strings->pos() >= 2) {
		const uint16 len = readLength(*strings, isAmiga());
		if (len == 0)
			break;
		strings->skip(len);
		count++;
	}
	return count;
}

Common::StringArray TovanEngine::decodeStrings(Common::MemoryReadStream *strings, int position, int count,
                                               int sceneKey, int objectKey) {
	Common::StringArray out;
	if (!strings || position < 0 || position >= strings->size())
		return out;
	strings->seek(position);
	// The count comes from the script: a block ends the run early rather than padding it with
	// empty strings.
	for (int i = 0; i < count && strings->size() - strings->pos() >= 2; i++) {
		const uint16 len = readLength(*strings, isAmiga());
		Common::String s;
		for (uint p = 1; p <= len && strings->pos() < strings->size(); p++) {
			const byte b = strings->readByte();
			s += (char)(isAmiga() ? b : (byte)(b ^ stringKeyByte(p)));
		}
		out.push_back(s);
	}

	if (_sceneTranslations.empty() && _objectTranslations.empty())
		return out;
	// Packages number objects and scene strings as the full game does.
	const uint32 key = isDemo() ? remapDemoTranslationObjectId((uint16)objectKey) : (uint32)objectKey;
	const TranslationEntry *entry = nullptr;
	bool sceneTexts = false;
	if (key != 0 && _objectTranslations.contains(key)) {
		entry = &_objectTranslations[key];
	} else if (sceneKey != 0 && _sceneTranslations.contains((uint32)sceneKey)) {
		entry = &_sceneTranslations[(uint32)sceneKey];
		sceneTexts = true;
	}
	if (!entry)
		return out;
	const int base = computeStringIndex(strings, position);
	for (uint i = 0; i < out.size(); i++) {
		int index = base + (int)i;
		if (sceneTexts && isDemo())
			index = remapDemoTranslationSceneStringIndex(sceneKey, index);
		if (index >= 0 && index < (int)entry->strings.size() && !entry->strings[index].empty())
			out[i] = entry->strings[index];
	}
	return out;
}

} // End of namespace Tovan
