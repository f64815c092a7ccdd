#include "selvarium/savegame.h"

#include <math.h>

#include "common/debug.h"
#include "common/endian.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "common/textconsole.h"
#include "engines/savecontainer.h"
#include "graphics/screen.h"

#include "selvarium/selvarium.h"
#include "selvarium/vr.h"

namespace Selvarium {

namespace {

const uint32 kDibInfoSize = 40;
const uint32 kDibHeaderSize = 52; // the information header and three colour masks
// The longest text a record holds, its NUL included: the game saves a script's file name, a
// label of a script line and the date, all far shorter.
const uint32 kMaxRecordString = 0xFFFF;
// The bytes of a record before its state blob, at the longest: its three texts, the bitmap
// header, the pixels of the largest thumbnail a game makes and the state's size.
const uint32 kMaxRecordHead = 3 * (4 + kMaxRecordString) + kDibHeaderSize +
                              2 * kTessanyThumbnailWidth * kTessanyThumbnailHeight + 4;
const uint32 kNumSounds = 8;
const uint32 kNumSavedLockKeys = 12;
// The flip of ManagedSurface::scale that turns a picture upside down.
const int kFlipVertical = 2;

const char *const kMonths[12] = { "January", "February", "March", "April", "May", "June", "July", "August",
                                  "September", "October", "November", "December" };
const char *const kDays[7] = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };

// Joins strings with a NUL between each pair.
Common::String joinWithNul(const Common::String &a, const Common::String &b) {
	Common::String r = a;
	r += '\0';
	r += b;
	return r;
}

void writeRecordString(Common::WriteStream &out, const Common::String &s) {
	out.writeUint32LE(s.size() + 1);
	out.write(s.c_str(), s.size());
	out.writeByte(0);
}

// A length and that many bytes, NULs read as line feeds; false when they reach past the end or
// are more than a record's text holds.
bool readRecordString(Common::SeekableReadStream &in, Common::String &s) {
	uint32 n = in.readUint32LE();
	if (in.eos() || n > kMaxRecordString || (int64)n > in.size() - in.pos())
		return false;
	Common::Array<byte> bytes(n);
	if (n && in.read(bytes.data(), n) != n)
		return false;
	s.clear();
	for (byte b : bytes)
		s += b ? (char)b : '\n';
	return true;
}

bool readBytes(Common::SeekableReadStream &in, uint32 n, Common::Array<byte> &out) {
	if ((int64)n > in.size() - in.pos())
		return false;
	out.resize(n);
	return !n || in.read(out.data(), n) == n;
}

// A name field: the characters (at most 256) and NULs up to 257 bytes.
void writeName(Common::WriteStream &out, const Common::String &name) {
	byte field[kStateNameField] = {};
	uint32 n = MIN<uint32>(name.size(), kStateNameLength);
	memcpy(field, name.c_str(), n);
	out.write(field, kStateNameField);
}

Common::String readName(Common::ReadStream &in) {
	char field[kStateNameField + 1] = {};
	in.read(field, kStateNameField);
	field[kStateNameLength] = 0;
	return Common::String(field);
}

// A name field the game writes: at most 256 characters, then NULs to its end.
bool readNameField(Common::ReadStream &in, Common::String &name) {
	byte field[kStateNameField];
	if (in.read(field, kStateNameField) != kStateNameField)
		return false;
	uint32 n = 0;
	while (n < kStateNameLength && field[n])
		n++;
	for (uint32 i = n; i < kStateNameField; i++)
		if (field[i])
			return false;
	name = Common::String((const char *)field, n);
	return true;
}

// Whether a state blob can be restored into the script: empty (nothing was captured), or of
// the length the script gives it, its warp indices naming warps of the script or none, the
// fields the game writes as zero or empty so, its name fields ended by NULs and its volumes
// within 0 to 255. What is wrong goes to why.
bool checkStateBlob(const Common::Array<byte> &blob, const Script &script, Common::String &why) {
	if (blob.empty())
		return true;
	uint32 tests = 0;
	for (uint w = 0; w < script.numWarps(); w++) {
		Script::ConstWarpPtr warp = script.getWarp((int)w);
		tests += warp ? warp->tests.size() : 0;
	}
	const uint32 expected = 36 + 2 * kStateNameField + kStateNameField * tests + 4 * script.getVars().size() + 8 +
	                        kNumSavedLockKeys * kStateNameField + kStateNameField + 4 + kNumSounds * (kStateNameField + 8) +
	                        kNumSounds * (kStateNameField + 12);
	if (blob.size() != expected) {
		why = Common::String::format("its state is %u bytes, not the %u of its script", blob.size(), expected);
		return false;
	}
	Common::MemoryReadStream in(blob.data(), blob.size());
	int32 f[9];
	for (int32 &v : f)
		v = in.readSint32LE();
	auto isWarp = [&](int32 idx) { return idx == -1 || (idx >= 0 && (uint32)idx < script.numWarps()); };
	bool testsKnown = f[8] == 0;
	for (uint w = 0; w < script.numWarps() && !testsKnown; w++) {
		Script::ConstWarpPtr warp = script.getWarp((int)w);
		testsKnown = warp && (int64)warp->tests.size() == f[8];
	}
	if (!isWarp(f[7]) || !testsKnown) {
		why = Common::String::format("its warp %d (of %d tests) is not one of its script", f[7], f[8]);
		return false;
	}
	if (f[2] != 0 || f[3] != 0) {
		why = "its sound pans are not 0";
		return false;
	}
	Common::String name;
	const uint32 names = 2 + tests;
	for (uint32 i = 0; i < names; i++)
		if (!readNameField(in, name) || (i < 2 && !name.empty())) {
			why = "a name of its state is damaged";
			return false;
		}
	in.skip(4 * script.getVars().size());
	const int32 subroutine = in.readSint32LE(), prevWarp = in.readSint32LE();
	if (subroutine != 0 || !isWarp(prevWarp)) {
		why = Common::String::format("its previous warp %d is not one of its script", prevWarp);
		return false;
	}
	for (uint32 i = 0; i < kNumSavedLockKeys; i++)
		if (!readNameField(in, name)) {
			why = "a lock key of its state is damaged";
			return false;
		}
	const bool music = readNameField(in, name);
	const int32 musicVolume = in.readSint32LE();
	if (!music || musicVolume < 0 || musicVolume > 255) {
		why = "its music is damaged";
		return false;
	}
	for (uint32 i = 0; i < 2 * kNumSounds; i++) {
		const bool positioned = i >= kNumSounds;
		const bool named = readNameField(in, name);
		const int32 angle = positioned ? in.readSint32LE() : 0;
		const int32 volume = in.readSint32LE(), flags = in.readSint32LE();
		// An entry no sound fills is empty with volume 255.
		if (!named || volume < 0 || volume > 255 || flags != 0 || (name.empty() && (volume != 255 || angle != 0))) {
			why = Common::String::format("its sound %u is damaged", i + 1);
			return false;
		}
	}
	return true;
}

// Sets a flag for its lifetime.
class FlagScope {
public:
	explicit FlagScope(bool &flag) : _flag(flag) { _flag = true; }
	~FlagScope() { _flag = false; }

private:
	bool &_flag;
};

} // End of anonymous namespace

Common::Array<byte> GameState::makeDibHeader(int16 w, int16 h) {
	Common::Array<byte> hdr(kDibHeaderSize);
	byte *p = hdr.data();
	WRITE_LE_UINT32(p + 0, kDibInfoSize);
	WRITE_LE_UINT32(p + 4, (uint32)w);
	WRITE_LE_UINT32(p + 8, (uint32)h);
	WRITE_LE_UINT16(p + 12, 1);
	WRITE_LE_UINT16(p + 14, 16);
	WRITE_LE_UINT32(p + 16, 3);
	WRITE_LE_UINT32(p + 20, 2u * (uint32)w * (uint32)h);
	WRITE_LE_UINT32(p + 32, 3);
	WRITE_LE_UINT32(p + 40, 0xF800);
	WRITE_LE_UINT32(p + 44, 0x07E0);
	WRITE_LE_UINT32(p + 48, 0x001F);
	return hdr;
}

bool GameState::loadHead(Common::SeekableReadStream &stream) {
	if (!readRecordString(stream, script) || !readRecordString(stream, game) || !readRecordString(stream, datetime))
		return false;
	debug("save.script: %s", script.c_str());
	debug("save.game: %s", game.c_str());
	debug("save.datetime: %s", datetime.c_str());
	uint32 headerSize = stream.readUint32LE();
	if (stream.eos() || headerSize < 12 || !stream.seek(-4, SEEK_CUR))
		return false;
	if (headerSize > 0xffffffffu - 12 || !readBytes(stream, headerSize + 12, dibHeader) || dibHeader.size() < 24)
		return false;
	const uint32 w = READ_LE_UINT32(&dibHeader[4]), h = READ_LE_UINT32(&dibHeader[8]);
	const uint32 imageSize = READ_LE_UINT32(&dibHeader[20]);
	if (w > 0x7fff || h > 0x7fff)
		return false;
	width = (int16)w;
	height = (int16)h;
	debug("save.image %dx%d, %u", width, height, imageSize);
	// The header is the one the game writes for a thumbnail of that size, its pixels
	// following it: 16 bits each, no more and no fewer.
	if (width <= 0 || height <= 0 || dibHeader != makeDibHeader(width, height))
		return false;
	return readBytes(stream, imageSize, pixels);
}

bool GameState::load(Common::SeekableReadStream &stream) {
	if (!loadHead(stream))
		return false;
	uint32 stateSize = stream.readUint32LE();
	if (stream.eos())
		return false;
	debug("save.state %u bytes", stateSize);
	return readBytes(stream, stateSize, state);
}

bool GameState::save(Common::WriteStream &stream) const {
	assert(dibHeader.size() == kDibHeaderSize);
	writeRecordString(stream, script);
	writeRecordString(stream, game);
	writeRecordString(stream, datetime);
	stream.write(dibHeader.data(), dibHeader.size());
	if (!pixels.empty())
		stream.write(pixels.data(), pixels.size());
	stream.writeUint32LE(state.size());
	if (!state.empty())
		stream.write(state.data(), state.size());
	return !stream.err();
}

Common::String formatSaveDate(const TimeDate &td, bool tessany, const Common::String &label) {
	const char *day = kDays[(uint)td.tm_wday % 7];
	const int year = td.tm_year + 1900;
	if (tessany) {
		Common::String line1 = Common::String::format("%s, %s %d, %04d", day, kMonths[(uint)td.tm_mon % 12], td.tm_mday, year);
		Common::String line2 = Common::String::format("%02d:%02d:%02d %s", td.tm_hour, td.tm_min, td.tm_sec,
		                                              td.tm_hour < 12 ? "AM" : "PM");
		return joinWithNul(joinWithNul(line1, line2), label);
	}
	return joinWithNul(Common::String::format("%s %02d %02d %04d", day, td.tm_mday, td.tm_mon + 1, year),
	                   Common::String::format("%02d h %02d", td.tm_hour, td.tm_min));
}

Graphics::ManagedSurface *GameState::getThumbnail(const Graphics::PixelFormat &format, int w) const {
	// The pixels as an RGB 5-6-5 picture of width x height, rows bottom-up; a record whose
	// pixels do not fill that picture has no thumbnail.
	if (width <= 0 || height <= 0 || pixels.size() / (uint32)height < 2u * (uint32)width)
		return nullptr;
	const uint32 pitch = pixels.size() / (uint32)height;
	Common::ScopedPtr<Graphics::ManagedSurface> surf(
		new Graphics::ManagedSurface(width, height, Graphics::PixelFormat::createFormatRGB565()));
	for (int y = 0; y < height; y++) {
		const byte *src = &pixels[(uint32)y * pitch];
		uint16 *dst = (uint16 *)surf->getBasePtr(0, y);
		for (int x = 0; x < width; x++)
			dst[x] = READ_LE_UINT16(src + 2 * x);
	}
	surf->convertToInPlace(format);
	if (w > 0)
		return surf->scale((int16)w, (int16)(height * w / width), true, kFlipVertical);
	surf->rawSurface().flipVertical();
	return surf.release();
}

void SelvariumEngine::saveThumbnail() {
	if (!_screen)
		return;
	Common::ScopedPtr<Graphics::ManagedSurface> small(_screen->scale(_thumbnail.w, _thumbnail.h, true, kFlipVertical));
	if (small)
		_thumbnail.blitFrom(*small);
}

bool SelvariumEngine::readSaveSlot(int32 slot, GameState &state) {
	Common::SaveFileManager *sfm = g_system ? g_system->getSavefileManager() : nullptr;
	if (!sfm)
		return false;
	const Common::String name = getSaveStateName(slot);
	if (!sfm->exists(name))
		return false;
	// A save whose record is damaged, or whose thumbnail is not of the size this game makes,
	// shows no card; it is told once, naming it. One the system cannot read is told as such.
	sfm->clearError();
	if (readSaveFileHead(*sfm, name, state) && state.width == _thumbnail.w && state.height == _thumbnail.h)
		return true;
	const bool unreadable = sfm->getError().getCode() != Common::kNoError;
	const Common::String why = unreadable ? sfm->whyNotLoaded(name) : Common::String();
	if (!_damagedSaves.contains(name)) {
		_damagedSaves.setVal(name, true);
		if (unreadable)
			Common::fileWarning(name, "the saved game cannot be read (%s); its card is not shown", why.c_str());
		else
			Common::fileWarning(name, "the saved game is damaged; its card is not shown");
	}
	return false;
}

bool readSaveFileHead(Common::SaveFileManager &saves, const Common::String &name, GameState &state) {
	ExtendedSavegameHeader header;
	int64 recordAt = 0, fileSize = 0;
	if (!SaveContainer::readHeaderFields(saves, name, header, recordAt))
		return false;
	Common::ScopedPtr<Common::InSaveFile> part(saves.openForLoadingPart(name, recordAt, kMaxRecordHead, fileSize));
	if (!part || !state.loadHead(*part))
		return false;
	const uint32 stateSize = part->readUint32LE();
	return !part->eos() && !part->err() && (int64)stateSize <= fileSize - recordAt - part->pos();
}

int cubeQuadrant(int face, int x, int y) {
	if (y < 256)
		return 4 * face + (x < 256 ? 0 : 1);
	return 4 * face + (x >= 256 ? 2 : 3);
}

void copyFaceFromPanorama(const Graphics::Surface &pic, int face, Graphics::Surface &out) {
	for (int y = 0; y < 512; y++)
		for (int x = 0; x < 512; x++)
			out.setPixel(x, y, pic.getPixel(x % 256, 256 * cubeQuadrant(face, x, y) + y % 256));
}

void copyFaceToPanorama(const Graphics::Surface &in, int face, Graphics::Surface &pic) {
	for (int y = 0; y < 512; y++)
		for (int x = 0; x < 512; x++)
			pic.setPixel(x % 256, 256 * cubeQuadrant(face, x, y) + y % 256, in.getPixel(x, y));
}

// --- The engine's side of saving ---

void SelvariumEngine::captureContext() {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	const float halfPi = (float)M_PI / 2;
	out.writeSint32LE(fromAngle(halfPi - _angleY.angle()));
	out.writeSint32LE(fromAngle(_angleX.angle()));
	out.writeSint32LE(0);
	out.writeSint32LE(0);
	out.writeSint32LE(fromAngle(_angleY.rangeMax() + halfPi));
	out.writeSint32LE(fromAngle(_angleX.rangeMin()));
	out.writeSint32LE(fromAngle(_angleX.rangeMax()));
	// The second dialect comes back to the script's last panorama, or to where the game
	// stands when the script has shown none yet.
	out.writeSint32LE(version() == 1 || _lastVRWarpIdx < 0 ? _warpIdx : _lastVRWarpIdx);
	out.writeSint32LE(_warp ? (int32)_warp->tests.size() : 0);
	writeName(out, Common::String());
	writeName(out, Common::String());
	for (const Common::Array<WarpCursorState> &warp : _cursorStates)
		for (const WarpCursorState &test : warp)
			writeName(out, test.cursor);
	if (_script)
		for (const Script::VariableDeclaration &decl : _script->getVars())
			out.writeSint32LE(getVariable(decl.name));
	out.writeSint32LE(0);
	out.writeSint32LE(_prevWarp);
	for (uint i = 0; i < kNumSavedLockKeys; i++)
		writeName(out, _lockKeys[i]);
	// The music, then the endless sounds that are not the music, the first eight of each
	// kind in the table's order; entries no sound fills are empty with volume 255.
	writeName(out, _currentMusic);
	out.writeSint32LE(_musicVolume);
	Common::Array<SoundTable::const_iterator> flat, positioned;
	for (SoundTable::const_iterator it = _sounds.begin(); it != _sounds.end(); ++it) {
		if (it->second.loops >= 0 || it->first == _currentMusic)
			continue;
		Common::Array<SoundTable::const_iterator> &kind = it->second.spatial ? positioned : flat;
		if (kind.size() < kNumSounds)
			kind.push_back(it);
	}
	for (uint i = 0; i < kNumSounds; i++) {
		writeName(out, i < flat.size() ? flat[i]->first : Common::String());
		out.writeSint32LE(i < flat.size() ? flat[i]->second.volume : 255);
		out.writeSint32LE(0);
	}
	for (uint i = 0; i < kNumSounds; i++) {
		writeName(out, i < positioned.size() ? positioned[i]->first : Common::String());
		out.writeSint32LE(i < positioned.size() ? fromAngle(positioned[i]->second.angle) : 0);
		out.writeSint32LE(i < positioned.size() ? positioned[i]->second.volume : 255);
		out.writeSint32LE(0);
	}
	_capturedContext = Common::Array<byte>(out.getData(), (uint32)out.size());
	debug("captured %u bytes of state", _capturedContext.size());
}

bool SelvariumEngine::enterScript() {
	if (_loadedContext.empty())
		return false;
	// The blob was checked against the script of its save and holds that script's warps, tests
	// and variables: a script that took over before it was entered would read it as its own.
	if (_runningScriptFile != _loadedContextScript) {
		Common::fileWarning(_loadedSaveName, "the saved game's state belongs to its script %s, not to %s: it is not entered",
		                    _loadedContextScript.c_str(), _runningScriptFile.c_str());
		_loadedContext.clear();
		return false;
	}
	// Reads past a short blob give zeros and empty names.
	Common::MemoryReadStream in(_loadedContext.data(), _loadedContext.size());
	int32 f[9];
	for (int32 &v : f)
		v = in.readSint32LE();
	debug("angle: %d %d, sound pan: %d %d, angle X max %d, angle Y range %d %d, warp: %u, tests: %u", f[0], f[1], f[2],
	      f[3], f[4], f[5], f[6], (uint32)f[7], (uint32)f[8]);
	setAngle(toAngle(f[0]), toAngle(f[1]));
	if (f[4] != -1)
		setXMax(toAngle(f[4]));
	if (f[5] != -1 && f[6] != -1)
		setYMax(toAngle(f[5]), toAngle(f[6]));
	_nextWarp = f[7];
	readName(in);
	readName(in);
	for (Common::Array<WarpCursorState> &warp : _cursorStates)
		for (WarpCursorState &test : warp) {
			Common::String name = readName(in);
			test.cursor = name.hasSuffix(".VR") || name.hasSuffix(".vr") ? Common::String() : name;
			// A cursor the game cannot show is told once, naming the save it came from; the
			// region shows the default cursor.
			if (!test.cursor.empty() && !_failedCursors.contains(test.cursor) && !loadCursor(test.cursor, -1, -1))
				Common::fileWarning(_loadedSaveName, "the saved cursor %s cannot be loaded", test.cursor.c_str());
		}
	if (_script)
		for (const Script::VariableDeclaration &decl : _script->getVars())
			setVariable(decl.name, in.readSint32LE());
	in.readSint32LE();
	_prevWarp = in.readSint32LE();
	for (uint i = 0; i < kNumSavedLockKeys; i++) {
		Common::String name = readName(in);
		if (version() == 1)
			_lockKeys[i] = name;
	}
	stopAllSounds();
	// A sound the game cannot play again is told once, naming the save it came from; the game
	// goes on without it.
	auto playSaved = [&](const Common::String &name, Audio::Mixer::SoundType type, int32 volume, bool spatial, float angle) {
		playSound(name, type, (uint8)CLIP<int32>(volume, 0, 255), -1, spatial, angle);
		if (!_sounds.contains(name))
			Common::fileWarning(_loadedSaveName, "the saved sound %s cannot be played", name.c_str());
	};
	_currentMusic = readName(in);
	_musicVolume = in.readSint32LE();
	const Common::String music = _currentMusic;
	if (!music.empty() && _musicVolume > 0)
		playSaved(music, Audio::Mixer::kMusicSoundType, _musicVolume, false, 0.0f);
	for (uint i = 0; i < kNumSounds; i++) {
		Common::String name = readName(in);
		int32 volume = in.readSint32LE();
		in.readSint32LE();
		if (!name.empty() && name != _currentMusic && !_sounds.contains(name))
			playSaved(name, Audio::Mixer::kSFXSoundType, volume, false, 0.0f);
	}
	for (uint i = 0; i < kNumSounds; i++) {
		Common::String name = readName(in);
		int32 angle = in.readSint32LE();
		int32 volume = in.readSint32LE();
		in.readSint32LE();
		if (!name.empty() && !_sounds.contains(name))
			playSaved(name, Audio::Mixer::kSFXSoundType, volume, true, toAngle(angle));
	}
	_loadedContext.clear();
	return true;
}

Common::Error SelvariumEngine::saveGameStream(Common::WriteStream *stream, bool isAutosave) {
	(void)isAutosave;
	GameState state;
	// A script named without its folder is read from the folder of the script before it: the
	// record names that folder too, or a game started again (in no folder yet) would not find it.
	const Common::String named = removeDrive(_currentScript);
	state.script = named.contains('\\') || _scriptDir.empty() ? _currentScript : _scriptDir.toString('\\') + '\\' + named;
	state.game = _contextLabel;
	Common::String label;
	if (!_levels.empty()) {
		label = getLevelLabel(_currentScript);
		state.game.clear();
	}
	TimeDate td = {};
	if (g_system)
		g_system->getTimeAndDate(td);
	state.datetime = formatSaveDate(td, gameIdMatches("tessany"), label);
	state.dibHeader = GameState::makeDibHeader(_thumbnail.w, _thumbnail.h);
	for (int y = 0; y < _thumbnail.h; y++) {
		const byte *row = (const byte *)_thumbnail.getBasePtr(0, y);
		for (int x = 0; x < _thumbnail.w; x++) {
			uint16 v = READ_UINT16(row + 2 * x);
			state.pixels.push_back((byte)(v & 0xff));
			state.pixels.push_back((byte)(v >> 8));
		}
	}
	state.state = _capturedContext;
	if (!state.save(*stream))
		return Common::Error(Common::kWritingFailed, "the save record could not be written");
	return Common::kNoError;
}

Common::Error SelvariumEngine::loadGameStream(Common::SeekableReadStream *stream) {
	// A loaded script's first test that loads a saved game would load again from within this
	// load, without end.
	if (_startingLoadedScript)
		return Common::Error(Common::kReadingFailed, "a saved game cannot load while a loaded game's script starts");
	// The whole record is read and checked before anything of the running game changes.
	GameState state;
	if (!state.load(*stream))
		return Common::Error(Common::kReadingFailed, "damaged save record");
	if (state.width != _thumbnail.w || state.height != _thumbnail.h)
		return Common::Error(Common::kReadingFailed, Common::String::format("damaged save record: its thumbnail is %dx%d, not %dx%d",
		                                                                      state.width, state.height, _thumbnail.w, _thumbnail.h));
	Common::String script = state.script;
	while (!script.empty() && (script.lastChar() == '\n' || script.lastChar() == '\r'))
		script.deleteLastChar();

	// A save naming a script the game does not have is refused like a damaged one, before
	// anything of the running game changes.
	const Common::String oldCurrent = _currentScript, oldNext = _nextScript;
	const Common::Path oldDir = _scriptDir;
	setNextScript(script);
	bool damaged = false;
	Common::ScopedPtr<Common::SeekableReadStream> scriptFile(open(_nextScript, nullptr, &damaged));
	Common::String failure;
	Common::ScopedPtr<Script> parsed(scriptFile ? Script::tryLoad(*scriptFile, version(), failure) : nullptr);
	// The state blob is checked against the script it is to be restored into.
	Common::String blobFault;
	if (!parsed || !checkStateBlob(state.state, *parsed, blobFault)) {
		_currentScript = oldCurrent;
		_nextScript = oldNext;
		_scriptDir = oldDir;
		if (parsed)
			return Common::Error(Common::kReadingFailed, Common::String::format("the saved game does not fit its script %s: %s", script.c_str(), blobFault.c_str()));
		if (!scriptFile)
			return Common::Error(Common::kReadingFailed, Common::String::format(damaged ? "the saved game's script %s is damaged" : "the saved game's script %s is missing", script.c_str()));
		// What the parser found is in the log only: the file may hold any bytes.
		debug("the saved game's script %s: %s", script.c_str(), failure.c_str());
		return Common::Error(Common::kReadingFailed, Common::String::format("the saved game's script %s is not a script", script.c_str()));
	}
	const Common::String savedScriptFile = nextScriptFile();
	_nextScript.clear();

	_loaded = true;
	// Saved games do not hold the script timer.
	killTimer();
	if (!_levels.empty()) {
		int found = levelIndexOf(script);
		if (found >= 0) {
			_nextLevel = found + 1;
			debug("current level is %u", (uint)_nextLevel);
		} else {
			warning("couldn't find current level index for script %s", script.c_str());
		}
	}
	debug("loading script from %s", script.c_str());
	installScript(parsed.release());
	_runningScriptFile = _loadedContextScript = savedScriptFile;
	_loadedContext = state.state;
	Script::ConstWarpPtr warp = _script->getWarp(0);
	Script::TestPtr test = warp ? warp->getDefaultTest() : Script::TestPtr();
	if (test) {
		const FlagScope starting(_startingLoadedScript);
		ExecutionContext ctx;
		test->scope.exec(ctx);
	}
	_loaded = false;
	return Common::kNoError;
}

Common::Error SelvariumEngine::loadGameState(int slot) {
	_loadedSaveName = getSaveStateName(slot);
	return Engine::loadGameState(slot);
}

bool SelvariumEngine::testSaveSlot(int32 slot) {
	Common::SaveFileManager *sfm = g_system ? g_system->getSavefileManager() : nullptr;
	if (!sfm)
		return false;
	// Only whether the file opens: none of it is read, for a slot may hold a file of any size.
	int64 fileSize = 0;
	Common::ScopedPtr<Common::InSaveFile> file(sfm->openForLoadingStart(getSaveStateName(slot), 0, fileSize));
	return (bool)file;
}

int32 SelvariumEngine::retrieveState(int32 index) const {
	if (index < 0 || index >= kNumStoredStates) {
		warning("stored state %d out of range", index);
		return 0;
	}
	return _states[index];
}

void SelvariumEngine::storeState(int32 index, int32 value) {
	if (index < 0 || index >= kNumStoredStates) {
		warning("stored state %d out of range", index);
		return;
	}
	_states[index] = value;
}

} // End of namespace Selvarium
