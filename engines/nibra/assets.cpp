// Loading a scene: the object file and the picture file of the data directory, the tables
// sized by the object file's header, the runtime-state block and its five environment slots,
// and the look-up tables copied into emulated extended memory. Unloading undoes all of it.

#include "common/events.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <stdarg.h>

#include "nibra/nibra.h"

namespace Nibra {

namespace {

// Builds everything a scene needs in a fixed order, runs the frame loop over it, and tears it
// down. The object file's header comes first because its counts size the tables; those give the
// packed state size, which sizes the emulated-memory allocations, and what remains becomes the
// picture cache. Each loading step that fails returns false at once and leaves earlier steps in
// place, with assetsUnload as the routine that clears them. The main loop relies on the loaded
// tables and packs the runtime state when it ends.
uint32 alignEven(uint32 n) {
	return (n + 1) & ~1u;
}

const uint32 kMidiStateSizeOld = 359;
const uint32 kMidiStateSizeNew = 383;
const uint32 kTimerQueuesSize = 396;
const uint32 kPcPoolBytes = 800;
const uint32 kTableChunk = 32768;

} // End of anonymous namespace

// Logs the reason and returns false in every case, so a caller can report and leave in one return
// statement. It releases nothing.
bool NibraEngine::assetsRefuse(const char *format, ...) {
	va_list va;
	va_start(va, format);
	const Common::String why = Common::String::vformat(format, va);
	va_end(va);
	warning("Cannot load the scene: %s", why.c_str());
	return false;
}

// Opens the picture file briefly with a small cache, just to learn the count, because the sprite
// tables are sized before the large cache can be. The count is written even when the result is
// false.
bool NibraEngine::readPictureCount(uint16 &count) {
	Common::String why;
	ObjFile *pic = objFileOpen(Common::Path("PICFILE.DAT"), 2048, 20480, &why);
	if (!pic)
		return assetsRefuse("%s", why.c_str());
	byte word[2] = { 0, 0 };
	// Kept before the close, since the checks below still need the size. Closing ahead of them
	// means no return path leaves the file open.
	const uint32 size = pic->fileSize;
	objFileReadField(word, 0, 2, pic);
	objFileClose(pic);
	count = READ_LE_UINT16(word);
	if (size < 2)
		return assetsRefuse("PICFILE.DAT holds %u bytes, too few for its 2-byte sprite count", size);
	// The sprite headers follow the count; the file must hold all of them before the scene's
	// tables are sized by it.
	if (2 + (uint64)count * kSpriteHeaderRecordSize > size)
		return assetsRefuse("PICFILE.DAT counts %u sprites, whose %u-byte headers run past the file's %u bytes", (uint)count,
		                    (uint)count * kSpriteHeaderRecordSize, size);
	return true;
}

// The buffer is needed only if there are MIDI entries, and must then hold the table's length
// rounded up to even. The reserve is the number of bytes kept out of the scene pool.
bool NibraEngine::assetsLoad(uint32 reserve, byte *buffer) {
	selPoolInit();
	if (memCompactAndCheck(0x200000) == 0)
		return assetsRefuse("the emulated extended memory holds less than 2 MiB");

	Common::String why;
	_objFile = objFileOpen(Common::Path("NIBRA.OBJ"), 2048, _engineVersion == 3 ? 204800 : 40960, &why);
	if (!_objFile)
		return assetsRefuse("%s", why.c_str());
	// The header must be there whole, and the code area must hold at least one instruction.
	if (_objFile->fileSize < kObjectFileHeaderSize)
		return assetsRefuse("NIBRA.OBJ holds %u bytes, fewer than its %u-byte header", _objFile->fileSize,
		                    (uint)kObjectFileHeaderSize);
	byte header[kObjectFileHeaderSize];
	objFileReadField(header, 0, kObjectFileHeaderSize, _objFile);
	readObjectFileHeader(header, sizeof(header), _objectHeader);
	_stringTableCount = _objectHeader.stringCount + 1;
	_hasAnimationFile = _objectHeader.hasAnimationFile;
	_objFileOpen = 1;
	// Scene 1 is the main script, which every scene starts from.
	if (_objectHeader.highestScene == 0)
		return assetsRefuse("NIBRA.OBJ gives 0 as its highest scene number, so it has no main scene 1");
	if (_objectHeader.objectDataSize == 0)
		return assetsRefuse("NIBRA.OBJ gives a code length of 0");
	if (_objectHeader.objectDataSize > _objFile->fileSize)
		return assetsRefuse("NIBRA.OBJ gives a code length of %u bytes, more than the file's %u",
		                    _objectHeader.objectDataSize, _objFile->fileSize);
	// One block more than the code fills: 2048 bytes give 2 and 2049 give 3. A length of 0 was
	// refused above because the subtraction would wrap. The limit checked next lets the count fit
	// 16 bits.
	const uint32 blocks = ((_objectHeader.objectDataSize - 1) >> 11) + 2;
	if (blocks >= 0xFFFF)
		return assetsRefuse("NIBRA.OBJ gives a code length of %u bytes, more blocks of 2048 bytes than a scene can count",
		                    _objectHeader.objectDataSize);
	_objectBlockCount = (uint16)blocks;

	// Reads a few bytes from each leading block to bring it into the cache; the results are not
	// used. The bound of 100 is the 204800-byte cache divided by 2048.
	if (_engineVersion == 3) {
		const uint32 warm = MIN<uint32>(_objectBlockCount, 100);
		for (uint32 b = 0; b < warm; b++)
			objFileReadTiled(b * 2048, 8, _objFile);
	}

	if (!readPictureCount(_spriteCount))
		return false;
	_soundReady = 1;

	uint32 size = 0;
	if (!sceneFrameInitTables(_objectHeader.highestScene, kActorSlots, _objectHeader.keyBitCount,
	                          _objectHeader.variableCount, size))
		return false;
	_sceneOpened = 1;
	if (!memIsReady())
		return assetsRefuse("the emulated extended memory is not ready");

	// Rounds up to whole KiB: a state of 3000 bytes needs 15000 for five copies, which gives 15.
	// The cap keeps a larger result from wrapping in the 16-bit argument.
	const int16 env = memAllocTrackFar((uint16)MIN<uint32>((size * 5 + 1023) >> 10, 0xFFFF));
	if (env < 0)
		return assetsRefuse("the emulated extended memory cannot hold five copies of the %u-byte scene state", size);
	_environmentHandle = (uint16)env;
	_stateBlockAllocated = 1;

	const uint32 midiLength = alignEven((uint32)_midiEntryCount * kMidiEntryBytes);
	uint16 soundCount = 0, soundEntrySize = 0;
	soundGetTileParams(&soundCount, &soundEntrySize);
	const uint32 soundLength = alignEven((uint32)soundCount * soundEntrySize);
	const uint32 spriteLength = alignEven((uint32)_spriteCount * kSpriteHeaderRecordSize);
	const uint32 tablesLength = spriteLength + midiLength + soundLength;
	// Unlike the rounding above, an exact multiple of 1024 gets one KiB more, so 2048 bytes ask
	// for 3 and empty tables still ask for 1.
	const int16 tables = memAllocTrackFar((uint16)((tablesLength + 1024) >> 10));
	if (tables < 0)
		return assetsRefuse("the emulated extended memory cannot hold the %u bytes of the sprite, MIDI and sound tables",
		                    tablesLength);
	_tablesHandle = (uint16)tables;
	videoInit();

	// The sprites are loaded anew (their load counts start again).
	forgetDrawnPictures();
	// Clearing before resizing makes every entry a new one; resizing alone would keep the old
	// entries and their load counts.
	_spriteResources.clear();
	_spriteResources.resize(_spriteCount);
	for (uint32 i = 0; i < _spriteResources.size(); i++)
		_spriteResources[i].number = (int16)i;
	_spriteCacheEntries.clear();
	_spriteCacheEntries.resize(_spriteCount);
	_blockCacheEntries.clear();
	_blockCacheEntries.resize((uint32)_objectBlockCount + 1);
	spriteInvalidateHostCache(_blockResource);
	_blockResource = SpriteResource();
	if (_hasBackgroundBuffer) {
		_backgroundBuffer.assign(framebufferBytes(), 0);
		_previousFrame = 0;
	}

	const uint32 limit = memGetXmsLimitFar();
	// A reserve larger than the limit gives an empty pool instead of a wrapped size, and the mask
	// keeps the size even.
	_scenePoolSize = (limit > reserve ? limit - reserve : 0) & ~1u;
	_scenePool.assign(_scenePoolSize, 0);
	_scenePoolHead = _scenePoolTail = 0;
	if (_engineVersion < 3 && _scenePoolSize >= 2)
		WRITE_LE_UINT16(_scenePool.data(), 0x8000);

	// Asked only after the state copies and the tables have taken their memory, so the cache gets
	// what is left. A large file gives up one KiB: 301 free then make a cache of 307200 bytes.
	const uint16 freeKB = memGetFreeKBThunk();
	if (freeKB <= 300)
		return assetsRefuse("%u KiB of emulated extended memory are left for the picture cache, 300 or less", (uint)freeKB);
	const uint32 cacheBytes = (objFileIsLarge() ? freeKB - 1u : (uint32)freeKB) * 1024;
	_picFile = objFileOpen(Common::Path("PICFILE.DAT"), 32768, cacheBytes, &why);
	if (!_picFile)
		return assetsRefuse("%s", why.c_str());
	_picFileOpen = 1;

	// The sprite headers follow the count; the file must hold all of them.
	if (2 + (uint64)_spriteCount * kSpriteHeaderRecordSize > _picFile->fileSize)
		return assetsRefuse("PICFILE.DAT counts %u sprites, whose %u-byte headers run past the file's %u bytes",
		                    (uint)_spriteCount, (uint)_spriteCount * kSpriteHeaderRecordSize, _picFile->fileSize);
	// The same counter gives the place in the file, past the 2-byte count, and the place in the
	// tables' memory, so the pieces land end to end.
	for (uint32 done = 0; done < spriteLength;) {
		const uint32 chunk = MIN(kTableChunk, spriteLength - done);
		const byte *data = objFileReadTiled(2 + done, chunk, _picFile);
		if (!data)
			return assetsRefuse("PICFILE.DAT: the sprite headers at offset %u cannot be read", 2 + done);
		if (!xmsCopyIn(_tablesHandle, done, data, chunk))
			return assetsRefuse("PICFILE.DAT: the sprite headers do not fit the emulated extended memory");
		done += chunk;
	}
	// The offsets come in pairs of start and length for sprites, MIDI and sound. Lengths of 600,
	// 100 and 40 give 0, 600, 600, 100, 700, 40.
	_tableOffsets[0] = 0;
	_tableOffsets[1] = spriteLength;

	_tableOffsets[2] = spriteLength;
	_tableOffsets[3] = midiLength;
	if (midiLength != 0) {
		if (!buffer)
			return assetsRefuse("MIDIFILE.DAT: no work buffer for its entry table");
		// Zeroed so that a padding byte added by the even rounding does not carry old buffer
		// contents.
		memset(buffer, 0, midiLength);
		if (!midiFileReadEntries(buffer))
			return assetsRefuse("MIDIFILE.DAT: its entry table cannot be read");
		if (!xmsCopyIn(_tablesHandle, spriteLength, buffer, midiLength))
			return assetsRefuse("MIDIFILE.DAT: its entry table does not fit the emulated extended memory");
	}
	_tableOffsets[4] = spriteLength + midiLength;
	_tableOffsets[5] = soundLength;
	if (soundLength != 0) {
		const byte *data = soundReadTiledData();
		if (!data)
			return assetsRefuse("VOCFILE.DAT: its directory cannot be read");
		if (!xmsCopyIn(_tablesHandle, _tableOffsets[4], data, (uint32)soundCount * soundEntrySize))
			return assetsRefuse("VOCFILE.DAT: its directory does not fit the emulated extended memory");
	}

	_sceneVariableCount = _objectHeader.variableCount;
	_scriptFault = 0;
	return true;
}

// Sizes the script tables and works out where each part sits in the packed scene block, returning
// the block's size through size. Most tables have one entry more than their count, so the highest
// number is itself a valid index.
bool NibraEngine::sceneFrameInitTables(uint16 idCount, uint16 actorSlots, uint16 keyBits, uint16 variables, uint32 &size) {
	_stringTable.assign(_stringTableCount, 0);
	_handleTable.assign((uint32)idCount + 1, 0);
	_scriptVariables.assign((uint32)variables + 1, 0);
	_actors.assign((uint32)actorSlots + 1, Actor());
	if (!keyBitAllocate(keyBits))
		return false;
	_keyBitCount = keyBits;

	// Each cell holds the index of the next in its top byte, so the first is 0x01000000; the last
	// holds 0 to end the chain.
	for (uint i = 0; i < kPcPoolCells; i++)
		_pcPool[i] = i + 1 < kPcPoolCells ? (uint32)(i + 1) << 24 : 0;

	const uint32 actorSize = actorPackedSize(_engineVersion);
	// These are byte offsets into the scene block, each built on the one before. In the oldest
	// layout entry 2 is 396, entry 3 is 396 + 359 = 755 and entry 4 is 755 + 800 = 1555. Changing
	// a size moves everything after it, and with it the form of a packed state.
	for (uint32 &w : _layout)
		w = 0;
	if (_engineVersion == 3) {
		_layout[1] = kTimerQueuesSize;
		_layout[8] = 985;
		_layout[2] = 1089;
		_layout[3] = _layout[2] + kMidiStateSizeNew;
	} else if (_gulvernMode) {
		_layout[1] = kTimerQueuesSize;
		_layout[8] = 586;
		_layout[2] = 689;
		_layout[3] = _layout[2] + kMidiStateSizeNew;
	} else {
		_layout[2] = kTimerQueuesSize;
		_layout[3] = _layout[2] + kMidiStateSizeOld;
	}
	_layout[4] = _layout[3] + kPcPoolBytes;
	_layout[5] = _layout[4] + 2 * (uint32)_stringTableCount;
	_layout[6] = _layout[5] + 2 * _handleTable.size();
	_layout[7] = _layout[6] + _actors.size() * actorSize;
	// Needs the key bits already allocated, since their array's size closes the block.
	const uint32 keyBitEnd = _layout[7] + _keyBits.size();
	if (_engineVersion != 3 && !_gulvernMode)
		_layout[8] = keyBitEnd;
	_sceneBlockSize = alignEven(keyBitEnd);
	size = _sceneBlockSize;
	_sceneBlock.assign(_sceneBlockSize, 0);
	_sceneVariableCount = variables;

	if (_gulvernMode || _engineVersion == 3)
		midiInitInstanceAt();
	else
		midiInitInstance();
	_currentSoundCue = _lastSoundCue = 0xFFFF;
	if (!(_blockSound ? vocQueueInit() : soundInit()))
		return false;
	if (_hasAnimationFile && !animFileOpen())
		return false;
	if (!sceneOpen())
		return false;

	// Chains the actor slots by index, with 0 ending the chain: three slots plus entry 0 give 1,
	// 2, 3, 0.
	for (uint32 k = 0; k < _actors.size(); k++) {
		_actors[k].next = k + 1 < _actors.size() ? (uint16)(k + 1) : 0;
		_actors[k].scene = 0;
	}
	_actors[0].selector = 0;
	return true;
}

// Puts the engine back to its unloaded state. The tables are simply emptied, so pointers into them
// must not be kept across this call.
void NibraEngine::assetsUnload(byte flag) {
	(void)flag;
	_cursorActor = nullptr;
	_cursorSprite = nullptr;
	// Records of drawn pictures refer to sprites by pointer, so they are dropped before the sprite
	// table is.
	forgetDrawnPictures();
	_spriteResources.clear();
	_previousFrame = 0;
	_spriteCacheEntries.clear();
	_blockCacheEntries.clear();
	_blockResource = SpriteResource();
	_scenePool.clear();
	_scenePoolHead = _scenePoolTail = 0;
	_backgroundBuffer.clear();
	objFileClose(_picFile);
	objFileClose(_objFile);
	animFileShutdown();
	soundShutdown();
	sceneShutdown();
	selPoolFree();
	_stringTable.clear();
	_handleTable.clear();
	_scriptVariables.clear();
	_actors.clear();
	_sceneBlock.clear();
	keyBitFree();
	_keyBitCount = 0;
	xmsReset();
	for (uint32 &c : _pcPool)
		c = 0;
	_objectHeader = ObjectFileHeader();
	_stringTableCount = 0;
	_hasAnimationFile = 0;
	_picFileOpen = 0;
	_objFileOpen = 0;
	_stateBlockAllocated = 0;
	_sceneOpened = 0;
	_soundReady = 0;
	_scriptFault = 0;
	_objectBlockCount = 0;
	_spriteCount = 0;
	_sceneBlockSize = 0;
	_sceneVariableCount = 0;
	_midiEntryCount = 0;
	_midiFileVariant = 0;
	for (uint32 &w : _layout)
		w = 0;
	_scenePoolSize = 0;
	_environmentSaveDeferred = 0;
	for (uint32 &o : _tableOffsets)
		o = 0;
}

// Makes each entry name the one after it, the last naming kSelPoolEntries. While the ready flag is
// set, another call changes nothing, so entries in use survive it.
bool NibraEngine::selPoolInit() {
	if (!_selPoolReady) {
		for (uint i = 0; i < kSelPoolEntries; i++)
			_selPool[i] = (uint16)(i + 1);
		_selPoolCount = 0;
		_selPoolReady = 1;
	}
	return true;
}

void NibraEngine::selPoolFree() {
	if (!_selPoolReady)
		return;
	for (uint16 &e : _selPool)
		e = 0;
	_selPoolCount = 0;
	_selPoolReady = 0;
}

// Starts the main script as actor 1 and runs frames until that actor goes inactive or the user
// quits. In each pass time, music and input advance before the scripts, and drawing comes after
// them.
void NibraEngine::gameMainLoop(uint16 sceneValue) {
	if (_engineVersion == 3)
		midiInitInstance();
	actorInit(1, 0, 1, 1, kMainScriptOffset, 0, 0, 0, 1);
	if (_engineVersion == 3)
		mouseSetActor(nullptr);
	keyBitSet(2);
	inputQueueReset();
	lptKeyboardInit();
	const uint16 mainHandle = sceneGetHandle(1);
	paletteLoadWithFade(0, 0);
	paletteVsyncFlip();
	paletteVsyncFlip();
	if (_sceneVariableCount != 0 && _scriptVariables.size() > 1)
		scriptVariableAddTo(1, (int16)sceneValue);

	bool running = true;
	// 0xFFFF stands for no key. A key taken from the queue late in one pass reaches the flags in
	// the next, ahead of the scripts.
	uint16 lastKey = 0xFFFF;
	while (running && !shouldQuit()) {
		beginFrameRequests();
		const uint16 elapsed = timerTick();
		midiTrackTickAndRemove();
		animFileTickCommands();
		sceneTickEvent();
		if (_musicPaused != 1)
			midiPollChannels(elapsed);
		paletteFadeStep(elapsed);
		lptKeyboardScanAndProcess();
		lptKeyToFlags(lastKey);
		actorTickTree(mainHandle);
		if (_engineVersion == 3) {
			// Done after the actors have run, so a release is visible to them for one tick before
			// it is cleared.
			mouseClearButtonEdges();
			mouseUpdateCursor();
		}
		const uint16 frame = actorGetFrame();
		if (frame != 0)
			backgroundTransitionFrames(frame, _previousFrame);
		// Updated after the transition call, which compares both numbers when a background buffer
		// is in use. A frame number of 0 is stored too, so the same picture is painted again when
		// it returns.
		_previousFrame = frame;
		if (actorDraw(mainHandle, 0, 0)) {
			paletteVsyncFlip();
			animFrameWaitForVocCounter();
			animFrameRecordVocCounter(3);
			videoPresentFrame();
			animFrameRecordVocCounter(4);
		} else {
			renderRequestFullFrameInvalidation();
		}
		lastKey = 0xFFFF;
		if (inputQueueHasItems())
			lastKey = lptReadKeyOrNext();
		if (Actor *main = actorGetPtr(mainHandle))
			running = main->active != 0;
		// Events may bring a quit request, which ends the loop after this pass; the environment
		// requests below are still handled, with the frame complete.
		processEvents();
		if (shouldQuit())
			running = false;
		environmentRequestsAfterFrame();
	}

	if (sceneGetHandle(1) != 0)
		actorFreeSlot(1);
	lptKeyboardShutdown();
	// Packed last, once the main actor's slot has been freed.
	sceneBlockPackRuntimeState();
}

// The down flag outlasts the release until this call, so a button pressed and let go between two
// ticks still counts as down for one of them.
void NibraEngine::mouseClearButtonEdges() {
	if (_leftButtonReleased) {
		_leftButtonReleased = false;
		_leftButtonDown = false;
	}
	if (_rightButtonReleased) {
		_rightButtonReleased = false;
		_rightButtonDown = false;
	}
}

} // End of namespace Nibra
