// Script instructions for the palette, the configuration store, the data block and the preloads
// of pictures and sounds. The
// configuration instruction reads and writes only the engine's own keys and tests only plain
// file names of the data directory.

#include "common/config-manager.h"
#include "common/textconsole.h"

#include "nibra/nibra.h"
#include "gui/dialogs.h"

namespace Nibra {

namespace {

// A key the scripts may read: the language names the engine publishes, the sensitivity and
// the engine's own keys.
bool scriptMayReadKey(const Common::String &key) {
	if (key.equalsIgnoreCase("SENSITIVITY") || key.hasPrefix("nibra_"))
		return true;
	for (uint k = 1; k < kLanguageCount; k++)
		if (key == Common::String::format("language%u", k))
			return true;
	return false;
}

// A key the scripts may write: the sensitivity and the engine's own keys, never a key of the
// host ("path", "gameid", ...) or the language names the engine publishes.
bool scriptMayWriteKey(const Common::String &key) {
	if (key.empty() || key.size() > 64)
		return false;
	for (uint i = 0; i < key.size(); i++) {
		const char c = key[i];
		if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
			return false;
	}
	return key.equalsIgnoreCase("SENSITIVITY") || key.hasPrefix("nibra_");
}

// A single file name: no folder, no way out of the data directory.
bool isPlainFileName(const Common::String &name) {
	if (name.empty() || name == "." || name == "..")
		return false;
	for (uint i = 0; i < name.size(); i++)
		if (name[i] == '/' || name[i] == '\\' || name[i] == ':')
			return false;
	return true;
}

} // End of anonymous namespace

int NibraEngine::opPalette(Actor *actor, uint32 &pc) {
	(void)actor;
	const uint16 colours = (uint16)scriptReadStringIndex(pc);
	const uint16 fade = (uint16)scriptReadStringIndex(pc + 2);
	const byte brightness = scriptReadByte(pc + 4);
	pc += 5;
	if (_scriptFault)
		return 0;
	if (brightness == 0) {
		actorSetPos(1, (int16)colours);
		paletteLoadWithFade(colours, fade);
	} else {
		actorSetPos(2, brightness);
		paletteApplyBrightness(brightness);
	}
	return 0;
}

int NibraEngine::opPaletteCopyEntry(Actor *actor, uint32 &pc) {
	if (_engineVersion < 2)
		return opUnknown(actor, pc);
	const uint16 source = (uint16)scriptReadStringIndex(pc);
	const uint16 destination = (uint16)scriptReadStringIndex(pc + 2);
	pc += 4;
	if (source <= 255 && destination <= 255)
		memcpy(_currentPalette + 3 * destination, _currentPalette + 3 * source, 3);
	_fadeActive = false;
	vsyncSetPalettePtr(_currentPalette);
	return 0;
}

int NibraEngine::opConfiguration(Actor *actor, uint32 &pc) {
	(void)actor;
	const byte operation = scriptReadByte(pc);
	const uint16 value = scriptReadWord(pc + 1);
	pc += 3;
	Common::String text;
	for (;;) {
		const byte c = scriptReadByte(pc);
		pc++;
		if (_scriptFault)
			return 0;
		if (c == 0)
			break;
		text += (char)c;
	}
	switch (operation) {
	case 0:
		if (value < _stringTable.size())
			_stringTable[value] =
				scriptMayReadKey(text) && ConfMan.hasKey(text) ? (uint16)ConfMan.getInt(text) : 0;
		break;
	case 1:
		if (scriptMayWriteKey(text)) {
			ConfMan.setInt(text, value);
			GUI::writeSettingsOrTellOnce();
			scriptAddWork(kConfigWriteWork);
		} else {
			warning("Script opcode 0x34 may not write the configuration key \"%s\"", text.c_str());
		}
		break;
	case 2:
		setPendingCommand(2, value, text);
		if (Actor *main = actorResolve(1, _currentActor))
			main->active = 0;
		break;
	case 3:
		setPendingCommand(3, value, text);
		configRunPendingCommand();
		break;
	case 4:
		keyBitPut(value, scriptMayReadKey(text) && ConfMan.hasKey(text) && !ConfMan.get(text).equalsIgnoreCase("?????"));
		break;
	case 5:
		scriptAddWork(kFileQueryWork);
		keyBitPut(value, isPlainFileName(text) && pathCanOpen(Common::Path(text, '/'), true));
		break;
	case 6: {
		const uint16 code = languageSetDataSubdirectory(text);
		if (value < _stringTable.size())
			_stringTable[value] = code;
		break;
	}
	default:
		scriptError("Unknown script opcode 0x34 subopcode 0x%02X near script PC 0x%08X", operation, pc);
	}
	return 0;
}

int NibraEngine::opDataBlock(Actor *actor, uint32 &pc) {
	if (_engineVersion < 2)
		return opUnknown(actor, pc);
	const uint32 end = scriptReadDword(pc);
	pc += 4;
	if (_scriptFault)
		return 0;
	const uint32 a = pc;
	const uint32 n = MIN<uint32>(end > a ? end - a : 0, kScriptDataSize);
	if (!_objFile || a > _objFile->fileSize || _objFile->fileSize - a < n)
		error("Script opcode 0x54 references data outside NIBRA.OBJ");
	_scriptDataBuffer.assign(kScriptDataSize, 0);
	scriptAddWork(kScriptDataSize);
	if (n)
		objFileReadField(_scriptDataBuffer.data(), a, n, _objFile);
	return 0;
}

int NibraEngine::opPreloadList(Actor *actor, uint32 &pc) {
	(void)actor;
	const byte count = scriptReadByte(pc);
	pc += 1;
	for (uint i = 0; i < count && !_scriptFault; i++) {
		const uint16 number = scriptReadWord(pc);
		pc += 2;
		if (_scriptFault)
			break;
		if (_opcode == 0x15)
			spriteGetConvPtr((int16)number);
		else
			soundLoadEntry(number);
	}
	return 0;
}

int NibraEngine::opPreloadRange(Actor *actor, uint32 &pc) {
	if (_engineVersion != 3)
		return opUnknown(actor, pc);
	const int16 first = (int16)scriptReadStringIndex(pc);
	const int16 last = (int16)scriptReadStringIndex(pc + 2);
	pc += 4;
	if (_scriptFault)
		return 0;
	// Counted wide, so that a last number of 32767 ends the range too.
	for (int32 i = first; i <= last; i++)
		spriteGetConvPtr((int16)i);
	return 0;
}

} // End of namespace Nibra
