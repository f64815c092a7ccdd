// The state file and the save files.
//
// State file "<RUN>0.<saveExt>": the 76-byte settings record, then the VM memory of range
// lists 0 and 1 (exactly the bytes each range names, no header). Save file "<RUN><n>.sav": the
// settings record, the memory of lists 0, 1 and 2, then every loaded game screen: its number
// (u32), its grid (typeId, flags, direction per cell), its object count (u32) and the objects
// (index u16, flags, priority, cell x, y u16; an action object: typeId, direction, the covered
// cell's three bytes, inputFlags, baseGfx, linkedGfx u16, storage length u32 and bytes; a
// graphic: spriteId, seqId u32, frame, frameCount, pixel x, y, ownerIndex u16). All
// little-endian.

#include "vemra/vemra.h"

#include "common/endian.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "gui/dialogs.h"

namespace Vemra {

namespace {

// Writing, reading or deleting a save file costs the scripts' budget this many instructions,
// and one more for each of this many bytes of the file.
const uint32 kSaveFileWork = VM::kInstructionBudget / 64;
const uint32 kSaveBytesPerInstruction = 16;

void putLE(Common::Array<byte> &out, uint32 v, uint32 n) {
	for (uint32 k = 0; k < n; k++)
		out.push_back((byte)(v >> (8 * k)));
}

// Whether a parked object's link names none (-1) or an object of its screen of the kind asked
// for: an action object, or a picture.
bool namesParked(const Common::Array<Object> &objects, int16 index, bool action) {
	if (index == -1)
		return true;
	return index >= 0 && (uint32)index < objects.size() && ((objects[index].flags & kObjAction) != 0) == action;
}

// Whether a picture stands at a frame its own animation reaches. A sprite has at most 255
// frames, and a picture of more than one runs from its first frame to its last, one a pass,
// then starts again: at a frame before the first or past the last it would count on through
// its word, up to 65,535 passes, holding its owner's move and actions all that time. A picture
// of one frame or none (a subtitle's letter among them) does not run, at whatever frame.
bool atFrameItReaches(const Object &picture) {
	return picture.frameCount <= 255 &&
	       (picture.frameCount <= 1 || (picture.frame >= 0 && picture.frame < picture.frameCount));
}

// Whether a save showing the screen shown holds a record of screen s: of each screen whose
// background is loaded, and of the one shown, which a script may have switched to without one.
bool savesScreen(const Common::Array<GameScreen> &screens, uint32 s, uint32 shown) {
	return s < screens.size() && (screens[s].loaded || s == shown);
}

uint32 savedScreenCount(const Common::Array<GameScreen> &screens, uint32 shown) {
	uint32 n = 0;
	for (uint32 s = 0; s < screens.size(); s++)
		n += savesScreen(screens, s, shown) ? 1 : 0;
	return n;
}

uint64 rangeBytes(const Common::Array<XorArg> &list) {
	uint64 n = 0;
	for (const XorArg &r : list)
		n += r.length;
	return n;
}

} // End of anonymous namespace

// A bounded cursor over a file read whole; reading past the end fails the whole read.
class SaveReader {
public:
	SaveReader(const Common::Array<byte> &data, uint32 start = 0) : _data(data), _pos(start), _failed(false) {}
	bool has(uint64 n) const { return !_failed && (uint64)_pos + n <= _data.size(); }
	uint32 le(uint32 n) {
		if (!has(n)) {
			_failed = true;
			return 0;
		}
		uint32 v = 0;
		for (uint32 k = 0; k < n; k++)
			v |= (uint32)_data[_pos + k] << (8 * k);
		_pos += n;
		return v;
	}
	const byte *bytes(uint32 n) {
		if (!has(n)) {
			_failed = true;
			return nullptr;
		}
		const byte *p = _data.data() + _pos;
		_pos += n;
		return p;
	}
	bool failed() const { return _failed; }
	uint32 pos() const { return _pos; }

private:
	const Common::Array<byte> &_data;
	uint32 _pos;
	bool _failed;
};

Common::SaveFileManager *VemraEngine::saveFiles() const {
	return _system->getSavefileManager();
}

Common::String VemraEngine::makeSaveName(const Common::String &runFile, uint32 number, const Common::String &ext) {
	Common::String name = runFile;
	name.toUppercase();
	const size_t cut = name.find(".EXE");
	if (cut != Common::String::npos)
		name = Common::String(name.c_str(), cut);
	return Common::String::format("%s%u.%s", name.c_str(), number, ext.c_str());
}

Common::String VemraEngine::stateFileName() const {
	return makeSaveName(getRunFile(), 0, saveExt);
}

bool VemraEngine::isStateFile(const Common::String &name) const {
	return name == stateFileName();
}

bool VemraEngine::readWholeSave(const Common::String &name, Common::Array<byte> &out) {
	// The size is learnt before anything is read: a file too large is refused unread.
	int64 size = 0;
	if (!Common::ScopedPtr<Common::InSaveFile>(saveFiles()->openForLoadingStart(name, 0, size)))
		return false;
	if (size < 0 || size > kMaxFileSize) {
		warning("The file %s is too large", name.c_str());
		return false;
	}
	int64 now = 0;
	Common::ScopedPtr<Common::InSaveFile> in(saveFiles()->openForLoadingStart(name, (uint32)size, now));
	if (!in || now != size || in->size() != size) {
		warning("The file %s cannot be read", name.c_str());
		return false;
	}
	out.resize((uint32)size);
	if (size && in->read(out.data(), (uint32)size) != (uint32)size) {
		warning("The file %s cannot be read", name.c_str());
		return false;
	}
	return !in->err();
}

bool VemraEngine::writeWholeSave(const Common::String &name, const Common::Array<byte> &data) {
	// The callers say what could not be written.
	Common::ScopedPtr<Common::OutSaveFile> out(saveFiles()->openForSaving(name, true));
	if (!out)
		return false;
	out->write(data.data(), data.size());
	out->finalize();
	return !out->err();
}

void VemraEngine::writeVMData(Common::Array<byte> &out, const Common::Array<XorArg> &list) {
	for (const XorArg &r : list) {
		const uint32 at = out.size();
		out.resize(at + r.length);
		if (r.length)
			vm.readMemBlocks(out.data() + at, r.address, r.length);
	}
}

void VemraEngine::readVMData(const byte *data, const Common::Array<XorArg> &list) {
	for (const XorArg &r : list) {
		vm.writeMemory(r.address, data, r.length);
		data += r.length;
	}
}

void VemraEngine::zeroVMData(const Common::Array<XorArg> &list) {
	for (const XorArg &r : list)
		vm.zeroMemory(r.address, r.length);
}

bool VemraEngine::writeFreshStateFile() {
	bgCount = 0;
	Common::Array<byte> out;
	out.resize(kSettingsSize);
	writeSettings(out.data());
	writeVMData(out, vmRanges[0]);
	writeVMData(out, vmRanges[1]);
	if (!writeWholeSave(stateFileName(), out))
		return failLoad(Common::kWritingFailed, "Cannot write the state file " + stateFileName() + " in the save folder");
	return true;
}

bool VemraEngine::holdsOwnSettings(const Common::Array<byte> &data) const {
	if (data.size() < kSettingsSize)
		return false;
	// The extension at the record's start: up to four characters, ended by a zero byte.
	Common::String ext;
	for (uint32 i = 0; i < 4 && data[i]; i++)
		ext += (char)data[i];
	return ext == saveExt;
}

bool VemraEngine::writeStateFile() {
	if (freshStart)
		return writeFreshStateFile();
	const Common::String name = stateFileName();
	if (!saveFiles()->exists(name))
		return true;
	Common::Array<byte> old;
	if (!readWholeSave(name, old) || !holdsOwnSettings(old))
		return failLoad(Common::kReadingFailed, "The state file " + name + " is damaged");
	// The record is carried along as the file holds it.
	old.resize(kSettingsSize);
	writeVMData(old, vmRanges[0]);
	writeVMData(old, vmRanges[1]);
	if (!writeWholeSave(name, old))
		return failLoad(Common::kWritingFailed, "Cannot write the state file " + name + " in the save folder");
	return true;
}

bool VemraEngine::loadStateFile() {
	const Common::String name = stateFileName();
	const bool exists = saveFiles()->exists(name);
	if (freshStart && !exists) {
		// The new file holds what the engine holds: it counts as read, so that the next module
		// change carries the run's memory along instead of reading the first values back.
		if (!writeFreshStateFile())
			return false;
		freshStart = false;
		return true;
	}
	if (!exists)
		return true;
	Common::Array<byte> data;
	const uint64 needed = kSettingsSize + rangeBytes(vmRanges[0]) + rangeBytes(vmRanges[1]);
	Common::String fault;
	if (!readWholeSave(name, data) || data.size() < needed)
		fault = "does not hold the settings and the memory ranges";
	else if (!holdsOwnSettings(data))
		// Another game's file, or one of zeros: its settings would be taken whole (the mouse and
		// keys off among them) and written back at every exit.
		fault = "is not one of this game: its settings name another state file";
	if (!fault.empty()) {
		// A damaged file is replaced at the start of a run; later it is an error.
		if (!freshStart)
			return failLoad(Common::kReadingFailed, "The state file " + name + " " + fault);
		warning("The state file %s %s", name.c_str(), fault.c_str());
		if (!writeFreshStateFile())
			return false;
		freshStart = false;
		return true;
	}
	if (freshStart)
		readSettings(data.data(), kSettingsSize, 24);
	const byte *p = data.data() + kSettingsSize;
	readVMData(p, vmRanges[0]);
	readVMData(p + rangeBytes(vmRanges[0]), vmRanges[1]);
	if (freshStart) {
		zeroVMData(vmRanges[1]);
		freshStart = false;
	}
	return true;
}

void VemraEngine::writeObjectData(Common::Array<byte> &out, const Object &o) {
	putLE(out, (uint16)o.index, 2);
	out.push_back(o.flags);
	out.push_back(o.priority);
	putLE(out, (uint16)o.cell.x, 2);
	putLE(out, (uint16)o.cell.y, 2);
	if (o.flags & kObjAction) {
		out.push_back(o.typeId);
		out.push_back(o.direction);
		out.push_back(o.underCell.typeId);
		out.push_back(o.underCell.flags);
		out.push_back(o.underCell.direction);
		out.push_back(o.inputFlags);
		putLE(out, (uint16)o.baseGfx, 2);
		putLE(out, (uint16)o.linkedGfx, 2);
		putLE(out, o.storage.size(), 4);
		out.push_back(o.storage);
	} else {
		putLE(out, (uint32)o.spriteId, 4);
		putLE(out, (uint32)o.seqId, 4);
		putLE(out, (uint16)o.frame, 2);
		putLE(out, (uint16)o.frameCount, 2);
		putLE(out, (uint16)o.pixelPos.x, 2);
		putLE(out, (uint16)o.pixelPos.y, 2);
		putLE(out, (uint16)o.ownerIndex, 2);
	}
}

bool VemraEngine::loadObjectData(SaveReader &r, Object &o) {
	o = Object();
	o.index = (int16)r.le(2);
	o.flags = (uint8)r.le(1);
	o.priority = (uint8)r.le(1);
	o.cell.x = (int16)r.le(2);
	o.cell.y = (int16)r.le(2);
	if (o.flags & kObjAction) {
		o.typeId = (uint8)r.le(1);
		o.direction = (uint8)r.le(1);
		o.underCell.typeId = (uint8)r.le(1);
		o.underCell.flags = (uint8)r.le(1);
		o.underCell.direction = (uint8)r.le(1);
		o.inputFlags = (uint8)r.le(1);
		o.baseGfx = (int16)r.le(2);
		o.linkedGfx = (int16)r.le(2);
		const uint32 n = r.le(4);
		// An object's storage is at most 256 bytes.
		if (n > 256 || !r.has(n))
			return false;
		const byte *p = r.bytes(n);
		o.storage = Common::Array<byte>(p, n);
	} else {
		o.spriteId = (int32)r.le(4);
		o.seqId = (int32)r.le(4);
		o.frame = (int16)r.le(2);
		o.frameCount = (int16)r.le(2);
		o.pixelPos.x = (int16)r.le(2);
		o.pixelPos.y = (int16)r.le(2);
		o.ownerIndex = (int16)r.le(2);
	}
	return !r.failed();
}

bool VemraEngine::writeSaveFile(uint32 slot) {
	const Common::String name = makeSaveName(getRunFile(), slot, "sav");
	if (isStateFile(name))
		return tellPlayer("The game could not be saved in " + name + ": it is the game's state file");
	Common::Array<byte> out;
	if (!makeSaveImage(out)) {
		warning("No game screen is shown: nothing to save");
		return false;
	}
	vm.spendBudget(kSaveFileWork + out.size() / kSaveBytesPerInstruction);
	// A file the game would not read back is not written: the slot keeps what it held.
	if (out.size() > kMaxFileSize)
		return tellPlayer(Common::String::format("The game could not be saved in %s: it holds %u bytes, more than a saved game can (%u)",
		                                         name.c_str(), out.size(), kMaxFileSize));
	// The host writes the file beside the old one and replaces it only when it is whole.
	// A save that is not written is told as a refused load is: the game's own screen may go on
	// as if it had saved.
	if (!writeWholeSave(name, out))
		return tellPlayer("The game could not be saved in " + name);
	return true;
}

bool VemraEngine::makeSaveImage(Common::Array<byte> &out) {
	if (currentScreen < 0 || (uint32)currentScreen >= gameScreens.size())
		return false;
	savedFps = vm.memory().getU8(vmFpsAddr);
	savedFrameCounter = vm.memory().getU32(vmFrameCounterAddr);
	moduleToLoad = currentModule;
	screenToShow = (uint32)currentScreen;
	// A record for each screen the load reads one of.
	bgCount = savedScreenCount(gameScreens, screenToShow);
	out.clear();
	out.resize(kSettingsSize);
	writeSettings(out.data());
	for (const Common::Array<XorArg> &list : vmRanges)
		writeVMData(out, list);
	// The live screen is written as parking would leave it, without disturbing the pool that
	// the running step goes on with.
	Common::Array<Object> live;
	collectParked(live);
	for (uint32 s = 0; s < gameScreens.size(); s++) {
		const GameScreen &gs = gameScreens[s];
		if (!savesScreen(gameScreens, s, screenToShow))
			continue;
		const bool isLive = (int32)s == currentScreen;
		const Array2D<ObjState> &cells = isLive ? grid : gs.grid;
		putLE(out, s, 4);
		for (uint32 i = 0; i < gridWidth * gridHeight; i++) {
			const ObjState c = i < cells.data.size() ? cells.data[i] : ObjState();
			out.push_back(c.typeId);
			out.push_back(c.flags);
			out.push_back(c.direction);
		}
		const Common::Array<Object> &parked = isLive ? live : gs.objects;
		putLE(out, parked.size(), 4);
		for (const Object &o : parked)
			writeObjectData(out, o);
	}
	return true;
}

bool VemraEngine::loadSaveFile(uint32 slot) {
	const Common::String name = makeSaveName(getRunFile(), slot, "sav");
	vm.spendBudget(kSaveFileWork);
	if (!saveFiles()->exists(name))
		return false;
	if (isStateFile(name))
		return refuseSave(name, "is the game's state file");
	Common::Array<byte> data;
	const bool read = readWholeSave(name, data);
	vm.spendBudget(data.size() / kSaveBytesPerInstruction);
	if (!read || data.size() < kSettingsSize)
		return refuseSave(name, "cannot be read");
	// A file of zeros or another game's would load module 0 with its settings, the mouse and keys
	// off among them, and the state file would keep them at the next exit.
	if (!holdsOwnSettings(data))
		return refuseSave(name, "is not a saved game of this game");
	// The moment the game is at, as a save of it would hold it: a refused file brings it back
	// whole. Before a game screen is shown, the settings and the memory the state file keeps,
	// of the module playing now.
	Common::Array<byte> moment;
	const bool haveMoment = makeSaveImage(moment);
	const uint32 playing = currentModule;
	byte keptSettings[kSettingsSize];
	writeSettings(keptSettings);
	Common::Array<byte> keptMemory;
	writeVMData(keptMemory, vmRanges[0]);
	writeVMData(keptMemory, vmRanges[1]);

	Common::String fault;
	if (applySaveImage(data, fault))
		return true;
	Common::String again;
	if (!haveMoment || !applySaveImage(moment, again))
		restartAfterFailedLoad(playing, keptSettings, keptMemory);
	return refuseSave(name, fault);
}

bool VemraEngine::applySaveImage(const Common::Array<byte> &data, Common::String &fault) {
	const bool sound = soundEnabled, music = musicEnabled, input = inputEnabled, movies = moviesEnabled,
	           option = optionFlag;
	readSettings(data.data(), kSettingsSize, 24);
	sfxLevel = sfxTarget;
	musicLevel = 0;
	soundEnabled = sound;
	musicEnabled = music;
	inputEnabled = input;
	moviesEnabled = movies;
	optionFlag = option;
	setMusicVolume(0);
	// The image's own track and cursor come back with it.
	const int32 track = (int32)currentMidiTrack, cursor = cursorSprite;

	freshStart = loadingSave = true;
	const bool loaded = loadModule(moduleToLoad);
	freshStart = loadingSave = false;
	if (!loaded) {
		fault = Common::String::format("names module %u, which does not load", moduleToLoad);
		return false;
	}
	// Everything the file holds is checked before any of it is used.
	SaveReader r(data, kSettingsSize);
	const byte *ranges[3];
	for (int l = 0; l < 3; l++) {
		const uint64 n = rangeBytes(vmRanges[l]);
		ranges[l] = r.has(n) ? r.bytes((uint32)n) : nullptr;
	}
	Common::Array<ParkedScreen> parked;
	bool ok = ranges[0] && ranges[1] && ranges[2];
	// A record for each loaded screen of the module and the one shown, in the order of their
	// numbers: a module that states a screen's background twice still has the screen once.
	const uint32 records = savedScreenCount(gameScreens, screenToShow);
	for (uint32 k = 0; ok && k < records; k++) {
		ParkedScreen p;
		p.screen = r.le(4);
		ok = !r.failed() && savesScreen(gameScreens, p.screen, screenToShow) &&
		     (parked.empty() || p.screen > parked.back().screen) && r.has((uint64)gridWidth * gridHeight * 3);
		if (!ok)
			break;
		p.grid.resize((uint16)gridWidth, (uint16)gridHeight);
		for (ObjState &c : p.grid.data) {
			c.typeId = (uint8)r.le(1);
			c.flags = (uint8)r.le(1);
			c.direction = (uint8)r.le(1);
		}
		const uint32 count = r.le(4);
		// Every object record holds at least 8 bytes, and no screen holds more objects than the
		// pool takes.
		ok = !r.failed() && count <= kMaxObjects && r.has((uint64)count * 8);
		if (ok)
			p.objects.resize(count);
		for (uint32 i = 0; ok && i < count; i++) {
			ok = loadObjectData(r, p.objects[i]);
			Object &o = p.objects[i];
			// Only objects in use are parked, each at its own place: the screen's switch brings
			// them back there, in every screen, not only the one shown.
			ok = ok && (o.flags & kObjInUse) && o.index == (int16)i;
			if (ok && !(o.flags & kObjAction) && o.spriteId >= 0 && o.seqId >= 0 && o.frame >= 0)
				o.imagePos = frameAt(o.spriteId, o.seqId, o.frame);
		}
		// Parking keeps the links inside the screen: an action object's pictures are pictures
		// parked with it, a picture's owner an action object parked with it. An action object
		// stands on a cell of the grid and is of a type that makes action objects, with the
		// storage its type gives; a picture stands at a frame its animation reaches.
		for (uint32 i = 0; ok && i < count; i++) {
			const Object &o = p.objects[i];
			if (o.flags & kObjAction)
				ok = pathInside(o.cell) && namesParked(p.objects, o.baseGfx, false) && namesParked(p.objects, o.linkedGfx, false) &&
				     o.typeId != kEmptyType && o.typeId < objectTypes.size() && objectTypes[o.typeId].actType != 0 &&
				     o.storage.size() == objectTypes[o.typeId].storageSize;
			else
				ok = namesParked(p.objects, o.ownerIndex, true) && atFrameItReaches(o);
		}
		parked.push_back(std::move(p));
	}
	fault = ok ? "" : "is damaged";
	if (ok && !canShowSavedScreen(screenToShow, parked)) {
		ok = false;
		fault = "shows a game screen that cannot be shown";
	}
	if (!ok)
		return false;
	for (int l = 0; l < 3; l++)
		readVMData(ranges[l], vmRanges[l]);
	for (ParkedScreen &p : parked) {
		GameScreen &gs = gameScreens[p.screen];
		gs.grid = p.grid;
		gs.objects = std::move(p.objects);
	}
	// Checked above: the screen is there, and its objects come back at their own indexes.
	switchToGameScreen((int32)screenToShow, false);
	vm.memory().setU8(vmFpsAddr, savedFps);
	vm.memory().setU32(vmFrameCounterAddr, savedFrameCounter);
	if (track != -1)
		playMidiTrack((uint32)track);
	musicLevel = 0;
	if (cursor != -1)
		setCursor(cursor, false);
	setNeedReload();
	return true;
}

bool VemraEngine::canShowSavedScreen(uint32 screen, const Common::Array<ParkedScreen> &parked) const {
	if (screen >= gameScreens.size())
		return false;
	// The screen brings back the objects the file parked in it, else those the module built; a
	// screen without a background only from its record.
	const Common::Array<Object> *back = gameScreens[screen].loaded ? &gameScreens[screen].objects : nullptr;
	for (const ParkedScreen &p : parked)
		if (p.screen == screen)
			back = &p.objects;
	if (!back)
		return false;
	for (uint32 i = 0; i < back->size(); i++)
		if ((*back)[i].index != (int16)i)
			return false;
	return true;
}

bool VemraEngine::refuseSave(const Common::String &name, const Common::String &why) {
	// The game goes on with the module it played; the player learns which file was refused.
	return tellPlayer("The saved game " + name + " " + why + ": it was not loaded");
}

bool VemraEngine::tellPlayer(const Common::String &message) {
	warning("%s", message.c_str());
	GUIErrorMessage(Common::U32String(message));
	return false;
}

void VemraEngine::restartAfterFailedLoad(uint32 module, const byte settings[kSettingsSize],
                                         const Common::Array<byte> &keptMemory) {
	// The load replaced the module and cleared the VM memory: the state file is not written
	// from it. The module is entered as a module change would, with the memory of lists 0
	// and 1 that the change would have carried along.
	readSettings(settings, kSettingsSize, 24);
	if (!enterModule(module)) {
		warning("Module %u does not load again", module);
	} else if (keptMemory.size() == rangeBytes(vmRanges[0]) + rangeBytes(vmRanges[1])) {
		readVMData(keptMemory.data(), vmRanges[0]);
		readVMData(keptMemory.data() + rangeBytes(vmRanges[0]), vmRanges[1]);
	}
	setNeedReload();
}

bool VemraEngine::deleteSaveFile(uint32 slot) {
	const Common::String name = makeSaveName(getRunFile(), slot, "sav");
	vm.spendBudget(kSaveFileWork);
	if (!saveFiles()->exists(name))
		return true;
	if (isStateFile(name))
		return tellPlayer("The saved game " + name + " is the game's state file: it was not deleted");
	return saveFiles()->removeSavefile(name);
}

} // End of namespace Vemra
