// The whole engine on the fair demo of the PC edition, one file of it replaced by the input: the
// booths library, the opening's animations or the balloon game's library, damaged as the
// fuzzer likes, are read from the start of the game on (the opening, its title picture, the
// entrance and the walk to the balloon game). A library is damaged where its reader looks
// first as often as anywhere else: the sizes and offsets of its group and member directories
// are set to other values, and runs of bytes are cut out of it or put into it.

#include "engine_target.h"
#include "fuzz.h"

#include <string.h>

#include <random>

#include "common/endian.h"
#include "common/util.h"
#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "quon/detection.h"
#include "quon/metaengine.h"

namespace {

// The game entry the undamaged game is detected as; a damaged file must not keep the engine
// from starting with it.
const ADGameDescription *g_description = nullptr;

// The input choice bytes (modulo the number of files) that name a library.
std::vector<size_t> g_libraries;
size_t g_fileCount = 0;

bool writeGame(Testing::TestHost &host, Common::String &events) {
	if (!QuonFixtures::writeFairDemo(host.gameDir(), events))
		return false;
	const Common::StringArray files = Fuzz::listGameFiles(host.gameDir());
	g_fileCount = files.size();
	for (size_t i = 0; i < files.size(); i++) {
		if (files[i].hasSuffix(".qnb"))
			g_libraries.push_back(i);
	}
	const DetectedGames found = Quon::QuonMetaEngineDetection().detectGames(host.gameDir());
	if (found.size() != 1)
		return false;
	g_description = found[0].desc;
	return true;
}

Engine *createEngine(Testing::TestHost &host) {
	static Quon::QuonMetaEngine meta;
	return g_description ? host.createEngine(meta, g_description) : nullptr;
}

// Past the opening (its animation shows some 1,100 host frames), its title and into the
// entrance.
const Fuzz::EngineGame kGame = { writeGame, createEngine, 1300, 0 };

// The places of the directory fields of a library: per group its data size and directory
// offset, per member of a directory that lies in the file its size and offset (all
// big-endian 32-bit).
std::vector<size_t> directoryFields(const uint8_t *lib, size_t size) {
	std::vector<size_t> fields;
	if (size < 16)
		return fields;
	const size_t groups = lib[11] ? lib[11] : 256;
	for (size_t g = 0; g < groups && 16 + 16 * g + 16 <= size; g++) {
		const size_t entry = 16 + 16 * g;
		fields.push_back(entry + 4);
		fields.push_back(entry + 8);
		const size_t count = lib[entry + 3] ? lib[entry + 3] : 256;
		const size_t directory = READ_BE_UINT32(lib + entry + 8);
		for (size_t m = 0; m < count && directory <= size && 16 * (m + 1) <= size - directory; m++) {
			fields.push_back(directory + 16 * m + 4);
			fields.push_back(directory + 16 * m + 8);
		}
	}
	return fields;
}

// One damage of the library behind the choice byte; the new size.
size_t damageLibrary(uint8_t *data, size_t size, size_t maxSize, std::minstd_rand &random) {
	uint8_t *lib = data + 1;
	const size_t libSize = size - 1;
	switch (random() % 4) {
	case 0:
	case 1: { // a directory field set to another value, and bytes cut out right behind it
		const std::vector<size_t> fields = directoryFields(lib, libSize);
		if (fields.empty())
			break;
		const size_t at = fields[random() % fields.size()];
		const uint32 old = READ_BE_UINT32(lib + at);
		const uint32 values[5] = { (uint32)random(), (uint32)random() % 0x400000, old + (uint32)(random() % 64) - 32,
			                       old * 2, 0 };
		WRITE_BE_UINT32(lib + at, values[random() % 5]);
		if (random() % 2 || at + 4 >= libSize)
			return size;
		const size_t n = MIN<size_t>(1 + random() % 32, libSize - at - 4);
		memmove(lib + at + 4, lib + at + 4 + n, libSize - at - 4 - n);
		return size - n;
	}
	case 2: { // a run of bytes cut out
		const size_t n = MIN<size_t>(1 + random() % 64, libSize);
		const size_t at = random() % (libSize - n + 1);
		memmove(lib + at, lib + at + n, libSize - at - n);
		return size - n;
	}
	default: { // a run of bytes put in
		const size_t n = MIN<size_t>(1 + random() % 64, maxSize - size);
		const size_t at = random() % (libSize + 1);
		memmove(lib + at + n, lib + at, libSize - at);
		for (size_t i = 0; i < n; i++)
			lib[at + i] = (uint8_t)random();
		return size + n;
	}
	}
	return size;
}

} // End of anonymous namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t maxSize);

// Three in four mutations of a library's input damage its structure, the others are libFuzzer's.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t maxSize, unsigned int seed) {
	std::minstd_rand random(seed);
	bool library = false;
	for (size_t i : g_libraries)
		library |= size > 17 && g_fileCount && data[0] < Fuzz::kSaveChoice && data[0] % g_fileCount == i;
	if (library && size < maxSize && random() % 4)
		return damageLibrary(data, size, maxSize, random);
	return LLVMFuzzerMutate(data, size, maxSize);
}

TAVRINO_WHOLE_ENGINE_TARGET(kGame)
