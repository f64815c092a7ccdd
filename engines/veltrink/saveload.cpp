#include "veltrink/saveload.h"

#include "common/config-manager.h"
#include "common/endian.h"
#include "common/savefile.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/thumbnail.h"
#include "gui/dialogs.h"
#include "gui/message.h"

#include "veltrink/resource.h"
#include "veltrink/script.h"
#include "veltrink/ui.h"
#include "veltrink/util.h"
#include "veltrink/veltrink.h"

#include <assert.h>

namespace Veltrink {

namespace {

const int kMaxSlot = 999;
const int kGameSlots = 4;
// The game's scene whose save carries its animation slots' records.
const int16 kSceneDataModuleWord = 0x0F02;
// The most a save file may hold; a larger file is not one of the game's.
const int64 kMaxSaveFileSize = 16 * 1024 * 1024;
const uint32 kTrailerSize = 4;

// A game file whole, read to check a save against it: none for a missing or unreadable one.
// Unlike the game's own loads, it takes no time of the imitated drive.
bool readGameFile(FIO &fio, int index, Common::Array<uint8> &bytes) {
	Common::ScopedPtr<Common::SeekableReadStream> stream(fio.readStream(index));
	if (!stream)
		return false;
	const int64 size = stream->size();
	if (size < 0 || size > (int64)FIO::kMaxFileSize)
		return false;
	bytes.resize((uint32)size);
	return size == 0 || stream->read(bytes.data(), (uint32)size) == (uint32)size;
}

} // End of anonymous namespace

SaveLoadManager::SaveLoadManager(VeltrinkEngine *vm)
	: _vm(vm), _savingEnabled(true), _titleLoadRefused(false) {
	ConfMan.registerDefault("controller_conf", 0);
	ConfMan.registerDefault("disable_stereo", false);
	ConfMan.registerDefault("lightgun_usage", false);
	ConfMan.registerDefault("lightgun_biasX", 0);
	ConfMan.registerDefault("lightgun_biasY", 0);
	ConfMan.registerDefault("mouse_control", false);
}

void SaveLoadManager::loadSettings(Config &config) {
	if (ConfMan.hasKey("mouse_control"))
		config.mouseControl = ConfMan.getBool("mouse_control") ? 1 : 0;
	// The layouts are 0 to 5; a hand-edited configuration does not pick a missing one.
	if (ConfMan.hasKey("controller_conf"))
		config.controllerConf = (int16)CLIP(ConfMan.getInt("controller_conf"), 0, 5);
	if (ConfMan.hasKey("disable_stereo"))
		config.disableStereo = ConfMan.getBool("disable_stereo") ? 1 : 0;
	if (ConfMan.hasKey("lightgun_usage"))
		config.lightGunUsage = ConfMan.getBool("lightgun_usage") ? 1 : 0;
	if (ConfMan.hasKey("lightgun_biasX"))
		config.lightGunBias.x = (int16)ConfMan.getInt("lightgun_biasX");
	if (ConfMan.hasKey("lightgun_biasY"))
		config.lightGunBias.y = (int16)ConfMan.getInt("lightgun_biasY");
}

void SaveLoadManager::saveSettings(const Config &config) {
	// The configuration file is written when the next start of the game would read other
	// settings from it than these; the title ends with every new game, most often changing none.
	Config stored;
	loadSettings(stored);
	const bool changed = (stored.mouseControl != 0) != (config.mouseControl != 0) ||
	                     (stored.disableStereo != 0) != (config.disableStereo != 0) ||
	                     (stored.lightGunUsage != 0) != (config.lightGunUsage != 0) ||
	                     stored.controllerConf != config.controllerConf || stored.lightGunBias != config.lightGunBias;
	ConfMan.setBool("mouse_control", config.mouseControl != 0);
	ConfMan.setBool("disable_stereo", config.disableStereo != 0);
	ConfMan.setBool("lightgun_usage", config.lightGunUsage != 0);
	ConfMan.setInt("controller_conf", config.controllerConf);
	ConfMan.setInt("lightgun_biasX", config.lightGunBias.x);
	ConfMan.setInt("lightgun_biasY", config.lightGunBias.y);
	if (changed)
		GUI::writeSettingsOrTellOnce();
}

Common::String SaveLoadManager::getSavegameFilename(int slot, const Common::String &target) {
	assert(slot >= 0 && slot <= 999);
	return target + Common::String::format(".%03d", slot);
}

Common::InSaveFile *SaveLoadManager::openSaveHeader(const Common::String &name) {
	int64 fileSize = 0;
	return g_system->getSavefileManager()->openForLoadingStart(name, kHeaderReadLimit, fileSize);
}

bool SaveLoadManager::isSaveSlotUsed(int16 slot) const {
	if (slot < 0 || slot > kMaxSlot)
		return false;
	Common::ScopedPtr<Common::InSaveFile> file(openSaveHeader(getSavegameFilename(slot, _vm->getTarget())));
	return (bool)file;
}

void SaveLoadManager::updateSaveSlotsStatus(GameState &state) {
	SaveInfo &info = state.saveInfo;
	info.usedSlots = 0;
	for (int i = 0; i < kGameSlots; i++) {
		if (!isSaveSlotUsed((int16)(i + 1)))
			continue;
		Common::ScopedPtr<Common::InSaveFile> file(openSaveHeader(getSavegameFilename(i + 1, _vm->getTarget())));
		SaveHeader header;
		// A file whose header does not read is shown as an empty slot, not with old values.
		if (!readSaveHeader(file.get(), header)) {
			info.slots[i] = SaveInfo::Slot();
			continue;
		}
		info.usedSlots |= (uint16)(1 << i);
		SaveInfo::Slot &slot = info.slots[i];
		slot.description = header.description;
		// Two decimal digits: the last two of the counter's low byte, which passes 99 in a long game.
		slot.saveNumber = Util::toBCD((uint8)((header.saveCounter & 0xFF) % 100));
		// Hours modulo 24 and minutes: whole days are dropped first, so that the milliseconds fit in
		// 32 bits however long the game was played.
		const uint32 ofTheDay = header.playTime % (24 * 3600);
		slot.playTime = (uint16)(Util::makeBCDTimeStamp(ofTheDay * 1000, Util::kBCDHoursMinutesSeconds) >> 16);
		slot.mark = (uint8)(header.saveMark & 0xFF);
	}
}

void SaveLoadManager::requestLoad(int slot) {
	Request r;
	r.request = slot + 1;
	r.flags = 0;
	_pending.push_back(r);
}

void SaveLoadManager::requestSave(int slot, const Common::String &description, bool inGame) {
	Request r;
	r.request = ~slot;
	r.description = description;
	r.flags = inGame ? kSaveInGame : 0;
	_pending.push_back(r);
}

void SaveLoadManager::handleSaveLoad(GameState &state) {
	if (state.loadRequest != 0) {
		// The title's load menu; the host's requests wait for the next frames.
		const int16 slot = state.loadRequest;
		state.loadRequest = 0;
		_titleLoadRefused = !loadState(slot, state);
		return;
	}
	if (_pending.empty())
		return;
	const Request r = _pending[0];
	_pending.remove_at(0);
	if (r.request > 0) {
		loadState(r.request - 1, state);
	} else {
		_pendingDescription = r.description;
		saveState(~r.request, state, r.flags);
	}
}

void SaveLoadManager::checkSceneSpecificSaveDataNeed(const GameState &state, SaveFlags &flags) {
	if (state.script.moduleWord == kSceneDataModuleWord)
		flags |= kSaveSceneData;
}

void SaveLoadManager::saveBlocks(Common::WriteStream *stream, const Script &script, SaveFlags flags) {
	_vm->scriptEngine()->saveState(stream, script, flags);
	_vm->gfx()->saveState(stream, flags);
	_vm->sound()->saveState(stream, flags);
	_vm->ui()->saveState(stream, flags);
}

bool SaveLoadManager::checkBlocks(Common::ReadStream *stream, SaveFlags flags) const {
	return _vm->scriptEngine()->checkState(stream, flags) && _vm->gfx()->checkState(stream, flags) &&
	       _vm->sound()->checkState(stream, flags) && _vm->ui()->checkState(stream, flags);
}

void SaveLoadManager::loadBlocks(Common::SeekableReadStream *stream, Script &script, SaveFlags flags) {
	_vm->scriptEngine()->loadState(stream, script, flags);
	_vm->gfx()->loadState(stream, flags);
	_vm->sound()->loadState(stream, flags);
	_vm->ui()->loadState(stream, flags);
}

void SaveLoadManager::saveTempState(Script &script) {
	_tempState.reset();
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::NO);
	saveBlocks(&out, script, kSaveTemp);
	_tempState.reset(new Common::MemoryReadStream(out.getData(), (uint32)out.size(), DisposeAfterUse::YES));
}

void SaveLoadManager::restoreTempState(Script &script) {
	Common::MemoryReadStream *m = _tempState.get();
	assert(m != nullptr);
	m->seek(0);
	loadBlocks(m, script, kSaveTemp);
	_tempState.reset();
}

void SaveLoadManager::tellPlayer(const Common::String &message) {
	warning("%s", message.c_str());
	const Common::U32String text(message);
	GUI::MessageDialog dialog(text);
	_vm->runDialog(dialog);
}

bool SaveLoadManager::writeSaveFile(Common::WriteStream &out, GameState &state, SaveFlags flags, uint16 counter) {
	const GameDescription &game = _vm->gameDescription();
	out.writeUint32BE(kSaveMagic);
	out.writeUint32BE(0);
	out.writeSint32BE((int8)game.platform);
	out.writeSint32BE((int8)game.language);
	out.writeUint32BE(_pendingDescription.size());
	out.write(_pendingDescription.c_str(), _pendingDescription.size());
	Graphics::Surface thumb;
	if (!Graphics::createThumbnailFromScreen(&thumb))
		return false;
	Graphics::saveThumbnail(out, thumb);
	thumb.free();
	TimeDate td;
	g_system->getTimeAndDate(td);
	const int dateTime[7] = { td.tm_sec, td.tm_min, td.tm_hour, td.tm_mday, td.tm_mon, td.tm_year, td.tm_wday };
	for (int v : dateTime)
		out.writeUint32BE((uint32)v);
	out.writeUint32BE(state.playTime);
	out.writeUint16BE(state.saveInfo.saveMark);
	out.writeUint16BE(counter);

	out.writeByte(_vm->spareSaveByte() ? 1 : 0);
	out.writeByte(_vm->lightGunEnabled() ? 1 : 0);
	const int16 words[11] = { state.mainState, (int16)state.mainStateFlags, state.countdown, state.moduleDone,
	                          state.frameProc, state.frameProcStep, state.resumeGame, state.modIndex,
	                          state.moduleStep, state.moduleState, state.gameMode };
	for (int16 w : words)
		out.writeSint16BE(w);
	checkSceneSpecificSaveDataNeed(state, flags);
	// A save made outside the game's own save menu keeps the colours on the screen: the scene's
	// graphics script sets its own again after a load, but not those of the last dialog box.
	if (!(flags & kSaveInGame))
		flags |= kSavePalette;
	out.writeUint16BE(flags);
	if (_tempState) {
		_tempState->seek(0);
		const uint32 size = (uint32)_tempState->size();
		// Its length is a 16-bit word of the file.
		if (size > 0xFFFF)
			return false;
		out.writeUint16BE((uint16)size);
		out.write(_tempState->getData(), size);
	} else {
		out.writeUint16BE(0);
	}
	saveBlocks(&out, state.script, flags);
	out.writeUint32BE(kSaveMagic);
	return true;
}

bool SaveLoadManager::saveState(int slot, GameState &state, SaveFlags flags) {
	// The file is made whole in memory first, and only a finished file reaches the slot.
	const uint16 counter = (uint16)(state.saveInfo.saveCounter + 1);
	const Common::String name = getSavegameFilename(slot, _vm->getTarget());
	Common::MemoryWriteStreamDynamic data(DisposeAfterUse::YES);
	if (!writeSaveFile(data, state, flags, counter)) {
		tellPlayer(Common::String::format("The game could not be saved in slot %d (%s).", slot, name.c_str()));
		return false;
	}
	Common::SaveFileManager *saves = g_system->getSavefileManager();
	Common::ScopedPtr<Common::OutSaveFile> file(saves->openForSaving(name, true));
	bool ok = (bool)file;
	if (ok) {
		file->write(data.getData(), (uint32)data.size());
		file->finalize();
		ok = !file->err();
	}
	if (!ok) {
		tellPlayer(Common::String::format("The game could not be saved in slot %d: %s could not be written.", slot,
		                                  name.c_str()));
		return false;
	}
	state.saveInfo.saveCounter = counter;
	updateSaveSlotsStatus(state);
	return true;
}

bool SaveLoadManager::loadState(int slot, GameState &state) {
	const Common::String refusal = loadSlot(slot, state);
	if (refusal.empty())
		return true;
	tellPlayer(refusal);
	return false;
}

Common::String SaveLoadManager::loadSlot(int slot, GameState &state) {
	if (slot < 0 || slot > kMaxSlot)
		return Common::String::format("There is no saved game in slot %d.", slot);
	const Common::String name = getSavegameFilename(slot, _vm->getTarget());
	Common::SaveFileManager *saves = g_system->getSavefileManager();
	saves->clearError();
	Common::ScopedPtr<Common::InSaveFile> file(saves->openForLoading(name));
	if (!file) {
		// A file that is there but cannot be read is told as it is, not as a missing one.
		if (saves->getError().getCode() == Common::kNoError)
			return Common::String::format("There is no saved game in slot %d (%s).", slot, name.c_str());
		return Common::String::format("The game in slot %d cannot be loaded: %s.", slot, saves->whyNotLoaded(name).c_str());
	}
	const int64 size = file->size();
	bool ok = size > 0 && size <= kMaxSaveFileSize;
	Common::ScopedPtr<Common::MemoryReadStream> whole;
	if (ok) {
		byte *bytes = (byte *)malloc((size_t)size);
		ok = bytes && file->read(bytes, (uint32)size) == (uint32)size && !file->err();
		if (bytes)
			whole.reset(new Common::MemoryReadStream(bytes, (uint32)size, DisposeAfterUse::YES));
	}
	if (!ok || !readSaveFile(*whole, state))
		return Common::String::format("The saved game in slot %d (%s) is damaged or not one of this game's.", slot,
		                              name.c_str());
	return Common::String();
}

// Saving is open only in the game proper (module state 5, which the game enters with game mode
// -1 and no step), and the game's own save command runs from its scripts there: a save is of
// that state. The main state starts again after the load; its flags are the three the main
// state machine knows.
bool SaveLoadManager::wordsArePossible(const int16 (&words)[11]) {
	const uint16 mainStateFlags = (uint16)words[1];
	const int16 moduleDone = words[3], resumeGame = words[6], modIndex = words[7], moduleStep = words[8],
	            moduleState = words[9], gameMode = words[10];
	return (mainStateFlags & ~(kMainWaitIdle | kMainPostProcess | kMainAwaitInput)) == 0 && moduleDone == 0 &&
	       (resumeGame == 0 || resumeGame == 1) && (modIndex == 0 || modIndex == 1) && moduleStep == 0 &&
	       moduleState == 5 && gameMode == -1;
}

// A function is where a new script starts (0), or one that a jump, a sub-script run or a
// call of the game's scripts names, holding an instruction there.
bool SaveLoadManager::functionIsPossible(uint8 scriptNo, const Common::Array<uint8> &script, uint16 function,
                                          uint32 codeSize) const {
	const ScriptEngine &engine = *_vm->scriptEngine();
	if (function >= codeSize || !engine.isInstruction(script.data(), script.size(), function))
		return false;
	if (function == 0)
		return true;
	Common::Array<uint8> other;
	for (int file = FIO::kFileFirstScript; file < FIO::kFileSubcode; file++) {
		const Common::Array<uint8> *code = &script;
		if (file != scriptNo) {
			if (!readGameFile(*_vm->fio(), file, other))
				continue;
			code = &other;
		}
		if (engine.namesFunction(code->data(), code->size(), (uint8)file, scriptNo, function))
			return true;
	}
	return false;
}

bool SaveLoadManager::positionIsPossible(Common::ReadStream *scriptBlock, SaveFlags flags, const GameState &state) const {
	ScriptEngine::SavedPosition at;
	if (!ScriptEngine::readPosition(scriptBlock, flags, at))
		return false;
	// The script is one of the game's script files, its function an instruction of its code.
	if (!FIO::isScriptFile(at.scriptNo))
		return false;
	FIO &fio = *_vm->fio();
	Common::Array<uint8> script;
	const uint32 codeSize = state.script.textOffset;
	if (!readGameFile(fio, at.scriptNo, script) || script.size() < codeSize)
		return false;
	if (at.hasFunction && !functionIsPossible(at.scriptNo, script, at.function, codeSize))
		return false;
	// The verbs offered are those an instruction of the script offers (none is offered once the
	// run has left it); the sentence's words were offered by one of the game's scripts.
	for (uint16 verb : at.verbs)
		if (!ScriptEngine::offersVerb(script.data(), codeSize, verb))
			return false;
	for (uint16 word : at.sentence) {
		bool offered = ScriptEngine::offersVerb(script.data(), codeSize, word);
		for (int file = FIO::kFileFirstScript; !offered && file < FIO::kFileSubcode; file++) {
			Common::Array<uint8> other;
			if (file != at.scriptNo && readGameFile(fio, file, other))
				offered = ScriptEngine::offersVerb(other.data(), MIN<uint32>(other.size(), codeSize), word);
		}
		if (!offered)
			return false;
	}
	// A save is made between runs of the script: the run had left the sentence and every
	// subroutine it called, whose callers it keeps only while they run.
	if (at.sentenceDepth != 0 || at.callsUnderWay != 0)
		return false;
	// Where the sub-scripts return to: each a script of the game and a function of it.
	if (!at.returnsWhole)
		return false;
	for (uint32 i = 0; i + 1 < at.returns.size(); i += 2) {
		// The whole word: a number past the script files is no script, whatever its low byte.
		const int returnScript = at.returns[i];
		Common::Array<uint8> code;
		if (!FIO::isScriptFile(returnScript) || !readGameFile(fio, returnScript, code) || code.size() < codeSize ||
		    !functionIsPossible((uint8)returnScript, code, at.returns[i + 1], codeSize))
			return false;
	}
	// The scene's data is saved in that scene alone.
	if (!(flags & kSaveTemp) && ((flags & kSaveSceneData) != 0) != (at.moduleWord == kSceneDataModuleWord))
		return false;
	// The module word: a data module in the high byte, one of its graphics scripts in the low.
	const int module = (uint16)at.moduleWord >> 8;
	Common::Array<uint8> data;
	if (!FIO::isDataModule(module) || !readGameFile(fio, module, data) || data.size() < 8)
		return false;
	return _vm->gfx()->holdsScript(data.data(), data.size(), at.moduleWord & 0xFF);
}

bool SaveLoadManager::readSaveFile(Common::SeekableReadStream &file, GameState &state) {
	SaveHeader header;
	if (!readSaveHeader(&file, header))
		return false;
	const bool spare = file.readByte() != 0;
	const bool lightGun = file.readByte() != 0;
	int16 words[11];
	for (int16 &w : words)
		w = file.readSint16BE();
	const SaveFlags flags = file.readUint16BE();
	const uint16 tempSize = file.readUint16BE();
	if (file.err() || file.eos() || tempSize > file.size() - file.pos())
		return false;
	// A file holds the game's own save or the host's, with the scene's data or not, and the
	// colours only in the host's.
	if ((flags & ~(kSaveInGame | kSaveSceneData | kSavePalette)) != 0 ||
	    ((flags & kSaveInGame) && (flags & kSavePalette)))
		return false;
	// Every part of the file is read and checked before any of it is applied: the temp state
	// is four blocks of the temp state alone that fill it, the file's four blocks end where
	// the trailer stands.
	Common::SharedPtr<Common::MemoryReadStream> temp;
	if (tempSize != 0) {
		byte *bytes = (byte *)malloc(tempSize);
		if (!bytes)
			return false;
		temp.reset(new Common::MemoryReadStream(bytes, tempSize, DisposeAfterUse::YES));
		if (file.read(bytes, tempSize) != tempSize)
			return false;
		if (!checkBlocks(temp.get(), kSaveTemp) || temp->pos() != tempSize)
			return false;
		temp->seek(0);
		if (!positionIsPossible(temp.get(), kSaveTemp, state))
			return false;
		temp->seek(0);
	}
	const int64 blocksStart = file.pos();
	const int64 trailerPos = file.size() - kTrailerSize;
	if (!checkBlocks(&file, flags) || file.pos() != trailerPos)
		return false;
	if (file.readUint32BE() != kSaveMagic || file.err())
		return false;
	// What the words and the script block name is a place the game can be in.
	file.seek(blocksStart);
	if (!wordsArePossible(words) || !positionIsPossible(&file, flags, state))
		return false;

	file.seek(blocksStart);
	loadBlocks(&file, state.script, flags);
	assert(file.pos() == trailerPos);

	state.playTime = header.playTime;
	state.saveInfo.saveMark = (uint8)(header.saveMark & 0xFF);
	state.saveInfo.saveCounter = header.saveCounter;
	_vm->setSpareSaveByte(spare);
	_vm->enableLightGun(lightGun);
	state.mainState = words[0];
	state.mainStateFlags = (uint16)words[1];
	state.countdown = words[2];
	state.moduleDone = words[3];
	state.frameProc = words[4];
	state.frameProcStep = words[5];
	state.resumeGame = words[6];
	state.modIndex = words[7];
	state.moduleStep = words[8];
	state.moduleState = words[9];
	state.gameMode = words[10];
	state.actionSequenceActive = 0;
	_vm->leaveTheGameUnderWay();
	_tempState = temp;
	if (state.gameMode == -1) {
		state.mainState = 0;
		if (flags & kSaveInGame)
			state.mainStateFlags = 0;
		else
			state.mainStateFlags &= ~kMainWaitIdle;
		state.resumeGame = 1;
	}
	return true;
}

bool SaveLoadManager::readSaveHeader(Common::SeekableReadStream *stream, SaveHeader &header) {
	if (!stream)
		return false;
	if (stream->readUint32BE() != kSaveMagic || stream->err() || stream->eos())
		return false;
	header.version = stream->readUint32BE();
	if (stream->err() || stream->eos() || header.version != 0)
		return false;
	header.platform = (int32)stream->readUint32BE();
	header.language = (int32)stream->readUint32BE();
	const uint32 length = stream->readUint32BE();
	if (stream->err() || stream->eos())
		return false;
	// The description cannot be longer than what is left of the file.
	const int64 left = stream->size() - stream->pos();
	if (left < 0 || (int64)length > left)
		return false;
	Common::String description;
	for (uint32 i = 0; i < length; i++)
		description += (char)stream->readByte();
	header.description = description;
	Graphics::Surface *thumb = nullptr;
	if (!Graphics::loadThumbnail(*stream, thumb, false))
		return false;
	header.thumbnail = Common::SharedPtr<Graphics::Surface>(thumb, Graphics::SurfaceDeleter());
	for (int i = 0; i < 7; i++)
		header.dateTime[i] = stream->readUint32BE();
	header.playTime = stream->readUint32BE();
	header.saveMark = stream->readUint16BE();
	header.saveCounter = stream->readUint16BE();
	return !stream->err() && !stream->eos();
}

} // End of namespace Veltrink
