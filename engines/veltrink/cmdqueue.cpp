/*
 * Carries out batches of 16-bit command words, spread over as many frames as the commands need.
 * Words are appended to a fixed buffer, and run(), called again and again while the queue is
 * enabled, fetches an opcode and calls its handler from a table. Handlers get the read pointer by
 * reference and move it past their operands; one that still has to wait returns with _step at 0 or
 * more, and the next run() calls it again. A finished command puts _step back to -1, and the next
 * one follows in the same call. The end command empties the buffer and disables the queue.
 */
#include "common/textconsole.h"

#include "veltrink/fantranslations.h"
#include "veltrink/memmap.h"
#include "veltrink/presentation.h"
#include "veltrink/script.h"
#include "veltrink/text_scd.h"
#include "veltrink/veltrink.h"

#include <assert.h>
#include <string.h>

namespace Veltrink {

namespace {

const int kAnimRecordSize = 12;
const int kMaxAnimRecords = 100;
// The wait lengths below are counted in calls of the waiting handler, one for each run().
const uint16 kPauseAllCalls = 48;
const uint16 kPcmWaitCalls = 3600;
const uint16 kFmMusicWaitCalls = 2700;
const uint16 kFmSfxWaitCalls = 600;
const uint16 kStartButton = 0x80;
// How far a text may run in its block before its end byte.
const uint32 kMaxTextLength = 4096;

} // End of anonymous namespace

CmdQueue::CmdQueue(VeltrinkEngine *vm)
	: _readPos(_buffer), _writePos(_buffer), _cmd(0), _step(-1), _counter(0), _enabled(false), _overflowWarned(false),
	  _vm(vm), _state(nullptr) {
	makeFunctions();
	reset();
}

// The position in this table is the opcode, so entries must not be moved or left out.
void CmdQueue::makeFunctions() {
	typedef void (CmdQueue::*Handler)(const uint16 *&);
	static const Handler kHandlers[kCommandCount] = {
		&CmdQueue::m_end, &CmdQueue::m_initAnimations, &CmdQueue::m_animPauseAll, &CmdQueue::m_drawCommands,
		&CmdQueue::m_fmSfxBlock, &CmdQueue::m_printText, &CmdQueue::m_06, &CmdQueue::m_fmMusicStart,
		&CmdQueue::m_displayDialog, &CmdQueue::m_animOps, &CmdQueue::m_pcmWait, &CmdQueue::m_cdaWait,
		&CmdQueue::m_pcmSound, &CmdQueue::m_chatWithPortraitAnim, &CmdQueue::m_cdaPlay, &CmdQueue::m_gfxReset,
		&CmdQueue::m_waitFrames, &CmdQueue::m_loadResource, &CmdQueue::m_gfxStart, &CmdQueue::m_fmMusicWait,
		&CmdQueue::m_nop, &CmdQueue::m_invItemCloseUp, &CmdQueue::m_resetTextFields, &CmdQueue::m_unused,
		&CmdQueue::m_shooterSequenceRun, &CmdQueue::m_fmSfxWait, &CmdQueue::m_nop2, &CmdQueue::m_cdaSync,
		&CmdQueue::m_fmSoundEffect, &CmdQueue::m_pcmBlock, &CmdQueue::m_saveGame,
		&CmdQueue::m_shooterSequenceResetScore, &CmdQueue::m_gfxPostLoadProcess, &CmdQueue::m_waitForStartButton,
		&CmdQueue::m_palOps, &CmdQueue::m_clearTextInputLine
	};
	for (int i = 0; i < kCommandCount; i++)
		_functions.push_back(Common::SharedPtr<Function>(new Function(this, kHandlers[i])));
}

// The buffer is zeroed because word 0 is the end command: a batch ends properly even if no end was
// written.
void CmdQueue::reset() {
	memset(_buffer, 0, sizeof(_buffer));
	_readPos = _buffer;
	_writePos = _buffer;
	_enabled = false;
	_step = -1;
	_overflowWarned = false;
}

bool CmdQueue::writeUInt16(uint16 value) {
	// The last word stays the end of the batch.
	if (wordCount() + 1 >= (uint32)kBufferWords) {
		// Warns once a batch; reset() arms the warning again.
		if (!_overflowWarned)
			warning("%s(): Command buffer full, command words dropped", "writeUInt16");
		_overflowWarned = true;
		return false;
	}
	*_writePos++ = value;
	return true;
}

bool CmdQueue::writeUInt32(uint32 value) {
	// Both words or neither: half an operand would shift all that follows. The high word goes
	// first.
	if (wordCount() + 2 >= (uint32)kBufferWords) {
		if (!_overflowWarned)
			warning("%s(): Command buffer full, command words dropped", "writeUInt32");
		_overflowWarned = true;
		return false;
	}
	*_writePos++ = (uint16)(value >> 16);
	*_writePos++ = (uint16)(value & 0xFFFF);
	return true;
}

void CmdQueue::run(GameState &state) {
	if (!_enabled)
		return;
	assert(_vm);
	_state = &state;
	do {
		// An opcode is fetched just when no command is under way. Otherwise _cmd and _readPos are
		// still those of the waiting command.
		if (_step == -1) {
			// A command cut short at the buffer's end reads the spare zero words, which end the batch.
			if (_readPos >= _buffer + kBufferWords)
				_readPos = _buffer + kBufferWords;
			_cmd = *_readPos++;
			_step = 0;
		}
		if (_cmd >= _functions.size() || !_functions[_cmd] || !_functions[_cmd]->isValid())
			error("%s(): Invalid opcode %d", "run", _cmd);
		const uint16 cmd = _cmd;
		(*_functions[cmd])(_readPos);
		// The end command's reset() leaves _step at -1. Without this return the loop would go on
		// fetching end commands from the zeroed buffer.
		if (cmd == kCmdEnd)
			return;
	} while (_step == -1);
}

// Addresses below MEM_MODULE_LOCATION belong to the subcode, the others to the loaded module,
// which has to be there by then.
ResourcePointer CmdQueue::resolve(uint32 address) const {
	if (address < MEM_MODULE_LOCATION)
		return _vm->subcode().makePtr(address);
	if (!_vm->module())
		error("%s(): No module for address 0x%08x", "resolve", address);
	return _vm->module()->getPtr((int)address);
}

void CmdQueue::m_end(const uint16 *&p) {
	(void)p;
	reset();
}

// A first byte of 0xFF ends the records. Three records give a length of 36 bytes; at 100 without
// an end mark the search stops with an error.
void CmdQueue::m_initAnimations(const uint16 *&p) {
	const ResourcePointer records = resolve(read32(p));
	int count = 0;
	while (records[count * kAnimRecordSize] != 0xFF) {
		if (++count >= kMaxAnimRecords)
			error("%s%s(): Error reading animation data", filePrefix(records).c_str(), "m_initAnimations");
	}
	_vm->gfx()->initAnimations(records, (uint16)(count * kAnimRecordSize), false);
	p += 2;
	done();
}

// The first call sets everything up, the 48 after it count down, and the command ends with the
// last of them.
void CmdQueue::m_animPauseAll(const uint16 *&p) {
	(void)p;
	if (_step == 0) {
		_vm->gfx()->reset(kResetPalette);
		for (uint8 slot = 0; slot < 64; slot++)
			_vm->gfx()->setAnimParameter(slot, kAnimStateBits, 1);
		_vm->gfx()->enqueuePaletteEvent(_vm->subcode().makePtr(MEM_RAWDATA_00));
		_counter = kPauseAllCalls;
		_step = 1;
		return;
	}
	if (--_counter == 0)
		done();
}

void CmdQueue::m_drawCommands(const uint16 *&p) {
	_vm->gfx()->enqueueDrawCommands(resolve(read32(p)));
	p += 2;
	done();
}

void CmdQueue::m_fmSfxBlock(const uint16 *&p) {
	(void)p;
	_vm->sound()->fmBlock(1);
	done();
}

void CmdQueue::m_printText(const uint16 *&p) {
	// Returning without moving p or finishing makes the next run() try the same text again.
	if (_vm->gfx()->isTextInQueue())
		return;
	const uint32 address = read32(p);
	const ResourcePointer text = resolve(address);
	// The printer reads up to the end code: it has to lie in the block.
	const uint32 available = MIN<uint32>(text.dataSize() - text.offset(), kMaxTextLength);
	if (TextRenderer_SCD::textLength(text(), available) < 0)
		error("%s%s(): Text without an end", filePrefix(text).c_str(), "m_printText");
	const uint8 *printed = _vm->translator()->process(address, text());
	// process() returning the pointer it was given means the text is the game's own, and it is
	// then reported under its own file's name.
	_vm->gfx()->printText(printed,
	                      printed == text() ? text.fileName() : FanTranslationHandlerDetection::kTranslationsFile);
	p += 2;
	done();
}

void CmdQueue::m_06(const uint16 *&p) {
	(void)p;
}

void CmdQueue::m_fmMusicStart(const uint16 *&p) {
	_vm->sound()->fmSendCommand(p[0] & 0xFF, 1, 1);
	p += 1;
	done();
}

void CmdQueue::m_displayDialog(const uint16 *&p) {
	// Once a call until the box has closed.
	if (_vm->ui()->displayDialog(p[0], p[1], _state->inputState.pressedMapped)) {
		p += 2;
		done();
	}
}

void CmdQueue::m_animOps(const uint16 *&p) {
	const uint16 operation = p[0];
	const uint8 slot = (uint8)(p[1] & 0xFF);
	// Both operands come from the running script's instruction.
	if (slot >= kAnimSlotCount)
		error("%s%s(): Slot %d is not one of the %d animation slots",
		      ScriptEngine::inScriptFile(_state ? _state->script.scriptNo : -1).c_str(), "m_animOps", slot, kAnimSlotCount);
	GraphicsEngine *gfx = _vm->gfx();
	switch (operation) {
	// Operations 0, 1 and 2 clear group parameters 4, 5 and 6; operation 5 below clears 7.
	case 0:
	case 1:
	case 2:
		gfx->setAnimGroupParameter(slot, operation + 4, 0);
		break;
	case 3:
		// Waits until flag 2 of parameter 24 is set, then takes it back so that the next wait
		// needs a new one. An inactive slot is not waited for.
		if (gfx->getAnimParameter(slot, kAnimActive) != 0) {
			if (!gfx->testAnimParameterFlags(slot, 24, 2))
				return;
			gfx->clearAnimParameterFlags(slot, 24, 2);
		}
		break;
	case 4:
		gfx->setAnimParameter(slot, 24, 255);
		break;
	case 5:
		gfx->setAnimGroupParameter(slot, 7, 0);
		break;
	default:
		error("%s%s(): Unknown command %d", ScriptEngine::inScriptFile(_state ? _state->script.scriptNo : -1).c_str(),
		      "m_animOps", operation);
	}
	p += 2;
	done();
}

// Ends when the low four status bits are 0 or after 3600 calls. Step 2 adds one call, so the
// command takes two calls even if nothing is playing.
void CmdQueue::m_pcmWait(const uint16 *&p) {
	(void)p;
	if (_step == 0) {
		_counter = kPcmWaitCalls;
		_step = 1;
	}
	if (_step == 1) {
		if (--_counter == 0 || (_vm->sound()->pcmGetStatus()->deviceStatus & 0x0F) == 0)
			_step = 2;
		return;
	}
	done();
}

void CmdQueue::m_cdaWait(const uint16 *&p) {
	(void)p;
	if (!_vm->sound()->cdaIsPlaying())
		done();
}

void CmdQueue::m_pcmSound(const uint16 *&p) {
	const SoundEngine::PCMStatus *status = _vm->sound()->pcmGetStatus();
	// With a sound playing or the block set, the request is dropped, not put off; the operand is
	// skipped either way.
	if (status->blockFlag == 0 && (status->deviceStatus & 0x07) == 0)
		_vm->sound()->pcmSendCommand(p[0], -1);
	p += 1;
	done();
}

// The speech number is read again in every step, so p moves on just at the end. It indexes a table
// of portraits in which 0xFF means none. The sound is set up first, a call passes, then variables
// 11 and 3 are set and a call later the portrait's script starts. If variable 11 is already set, a
// speech without a portrait goes through step 3 as well, but starts no script.
void CmdQueue::m_chatWithPortraitAnim(const uint16 *&p) {
	const uint16 speech = p[0];
	switch (_step) {
	case 0:
		_vm->sound()->pcmInitSound(speech);
		_step = 1;
		return;
	case 1:
		_step = 2;
		return;
	default:
		break;
	}
	const uint8 portrait = _vm->subcode().makePtr(MEM_RAWDATA_01)[speech];
	if (_step == 2) {
		if (portrait != 0xFF)
			_vm->gfx()->setVar(11, 1);
		if (_vm->gfx()->getVar(11) != 0) {
			_vm->gfx()->setVar(3, 1);
			_step = 3;
			return;
		}
	} else if (portrait != 0xFF) {
		if (!_vm->module())
			error("%s(): No module for the portrait", "m_chatWithPortraitAnim");
		_vm->gfx()->runScript(_vm->module()->getGfxData(), portrait);
	}
	p += 1;
	done();
}

void CmdQueue::m_cdaPlay(const uint16 *&p) {
	switch (_step) {
	case 0:
		// The sound engine plays the disc's track one below the number; the running script's
		// instruction gave it, and a number that leaves no audio track is told naming its file.
		if (p[0] <= 1)
			error("%s%s(): Assertion failed: %s (CD track %d asked for)",
			      ScriptEngine::inScriptFile(_state ? _state->script.scriptNo : -1).c_str(), "cdaPlay", "track > 0",
			      (int)p[0] - 1);
		_vm->sound()->cdaPlay(p[0]);
		// The operand is passed here already; the later steps wait for playback to begin and must
		// not move p again.
		p += 1;
		_step = 1;
		break;
	case 1:
		if (_vm->sound()->cdaIsPlaying())
			_step = 2;
		break;
	default:
		done();
		break;
	}
}

void CmdQueue::m_gfxReset(const uint16 *&p) {
	(void)p;
	if (_step == 0) {
		// The default reset is repeated in each call until busy(2) reports true. Then the extended
		// reset follows, and the command ends one call later.
		if (!_vm->gfx()->busy(2)) {
			_vm->gfx()->reset(kResetDefaults);
		} else {
			_vm->gfx()->reset(kResetExtendedDefaults);
			_step = 1;
		}
		return;
	}
	done();
}

void CmdQueue::m_waitFrames(const uint16 *&p) {
	if (_step == 0) {
		_counter = 0;
		_step = 1;
	}
	// Counting starts in the first call: 1 ends at once and lets the next command run in the same
	// frame, 3 ends in the third call.
	_counter++;
	if (_counter == p[0]) {
		_counter = 0;
		p += 1;
		done();
	}
}

// Stops the CD audio, loads in the next call, then waits for loadingCompleted(). The target
// address decides whether the file becomes the script or the module.
void CmdQueue::m_loadResource(const uint16 *&p) {
	switch (_step) {
	case 0:
		_vm->sound()->cdaStop();
		_step = 1;
		return;
	case 1: {
		const uint32 target = read32(p);
		const uint16 file = p[2];
		// The operands lie in the queue's own buffer, so they stay valid when the running script's
		// data are released below.
		p += 3;
		_step = 2;
		// The file named is the script's: a number that names none is a fault of its file.
		const Common::String askedBy = ScriptEngine::inScriptFile(_state->script.scriptNo);
		// A file of another kind is not read as the one the target takes (a script run as a
		// room's data, a data module run as a script).
		if (target == MEM_SCRIPT_LOCATION || target == MEM_MODULE_LOCATION) {
			const Common::String why = FIO::notOfKind(file, target == MEM_MODULE_LOCATION);
			if (!why.empty())
				error("%s%s(): %s", askedBy.c_str(), "m_loadResource", why.c_str());
		}
		if (target == MEM_SCRIPT_LOCATION) {
			Script &script = _state->script;
			script.data.reset();
			script.dataSize = 0;
			uint32 size = 0;
			script.data = _vm->fio()->fileData(file, &size);
			// A script shorter than its texts' place is not a script of this game.
			if (!script.data || size < script.textOffset)
				error("%s%s(): Unable to load script file %d", askedBy.c_str(), "m_loadResource", file);
			script.dataSize = size;
			_vm->translator()->loadFile(file, FanTranslationHandler::kResourceScript);
			// The texts run from textOffset to the end of the file; the size check above keeps
			// this subtraction from going below zero.
			_vm->ui()->setScriptTextResource(script.getTextResource(), size - script.textOffset,
			                                 file < FIO::_resFileListSize ? FIO::_resFileList[file] : nullptr);
		} else if (target == MEM_MODULE_LOCATION) {
			_vm->loadModule(file, askedBy);
			_vm->translator()->loadFile(file, FanTranslationHandler::kResourceModule);
		} else {
			error("%s%s(): Unexpected target address 0x%08x", askedBy.c_str(), "m_loadResource", target);
		}
		return;
	}
	default:
		if (_vm->fio()->loadingCompleted())
			done();
		break;
	}
}

void CmdQueue::m_gfxStart(const uint16 *&p) {
	if (!_vm->module())
		error("%s(): No module for graphics script %d", "m_gfxStart", p[0]);
	_vm->gfx()->runScript(_vm->module()->getGfxData(), p[0]);
	p += 1;
	done();
}

// Checks in its first call already, so it costs no frame when no music command is active; 2700
// calls are the limit.
void CmdQueue::m_fmMusicWait(const uint16 *&p) {
	(void)p;
	if (_step == 0) {
		_counter = kFmMusicWaitCalls;
		_step = 1;
	}
	if (--_counter == 0 || _vm->sound()->fmGetStatus()->lastMusicCommand == 0)
		done();
}

void CmdQueue::m_nop(const uint16 *&p) {
	(void)p;
	done();
}

void CmdQueue::m_invItemCloseUp(const uint16 *&p) {
	// Variable 8 is set while a graphics load list is being worked through; the close-up waits for
	// its end.
	if (_vm->gfx()->getVar(8) != 0)
		return;
	const uint16 gfxScript = p[0];
	const uint16 position = p[1];
	_vm->gfx()->runScript(_vm->subcode().makePtr(MEM_RAWDATA_03), gfxScript);
	// Four bytes a position, x and then y: position 3 is read at offset 12. They go to animation
	// slot 1.
	ResourcePointer pos = _vm->subcode().makePtr(MEM_RAWDATA_02) + 4 * position;
	const int16 x = pos.readIncrSINT16();
	const int16 y = pos.readSINT16();
	_vm->gfx()->setAnimParameter(1, kAnimX, x);
	_vm->gfx()->setAnimParameter(1, kAnimY, y);
	p += 2;
	done();
}

void CmdQueue::m_resetTextFields(const uint16 *&p) {
	(void)p;
	_vm->gfx()->resetTextFields();
	done();
}

void CmdQueue::m_unused(const uint16 *&p) {
	(void)p;
}

// Runs the sequence once a call and holds the queue until it reports its end. actionSequenceActive
// follows each result, so it is back at 0 when the command finishes.
void CmdQueue::m_shooterSequenceRun(const uint16 *&p) {
	(void)p;
	const bool running = _vm->actionSequence()->run(_state->config.lightGunUsage != 0, _state->inputState);
	_state->actionSequenceActive = running ? 1 : 0;
	if (!running)
		done();
}

void CmdQueue::m_fmSfxWait(const uint16 *&p) {
	(void)p;
	if (_step == 0) {
		_counter = kFmSfxWaitCalls;
		_step = 1;
	}
	if (--_counter == 0 || _vm->sound()->fmGetStatus()->lastSfxCommand == 0)
		done();
}

void CmdQueue::m_nop2(const uint16 *&p) {
	p += 1;
	done();
}

void CmdQueue::m_cdaSync(const uint16 *&p) {
	// The three operands go into the upper three bytes: 1, 2, 3 give 0x01020300. The comparison is
	// "at or past", so a moment missed between two calls still ends the wait.
	const uint32 target = (uint32)p[0] << 24 | (uint32)(p[1] & 0xFF) << 16 | (uint32)(p[2] & 0xFF) << 8;
	if (_vm->sound()->cdaGetTime() >= target) {
		p += 3;
		done();
	}
}

void CmdQueue::m_fmSoundEffect(const uint16 *&p) {
	_vm->sound()->fmSendCommand(p[0] & 0xFF, 0, 2);
	p += 1;
	done();
}

void CmdQueue::m_pcmBlock(const uint16 *&p) {
	_vm->sound()->pcmBlock(p[0]);
	p += 1;
	done();
}

void CmdQueue::m_saveGame(const uint16 *&p) {
	// The game's own save: carried out at the end of this frame.
	const int slot = p[0];
	_vm->saveLoad()->requestSave(slot, Common::String::format("VELTRINK_%02d", slot), true);
	p += 1;
	done();
}

void CmdQueue::m_shooterSequenceResetScore(const uint16 *&p) {
	(void)p;
	if (!_vm->actionSequence()->resetScore())
		done();
}

// Unlike m_gfxStart, this also updates the animations and does the post-load step in the same
// call, before any further command runs.
void CmdQueue::m_gfxPostLoadProcess(const uint16 *&p) {
	if (!_vm->module())
		error("%s(): No module for graphics script %d", "m_gfxPostLoadProcess", p[0]);
	_vm->gfx()->runScript(_vm->module()->getGfxData(), p[0]);
	_vm->gfx()->updateAnimations();
	_vm->gfx()->postLoadProcess();
	p += 1;
	done();
}

void CmdQueue::m_waitForStartButton(const uint16 *&p) {
	(void)p;
	// Tests the unmapped buttons, while the dialog gets the mapped ones.
	if (_state->inputState.pressed & kStartButton)
		done();
}

void CmdQueue::m_palOps(const uint16 *&p) {
	_vm->gfx()->enqueuePaletteEvent(resolve(read32(p)));
	p += 2;
	done();
}

void CmdQueue::m_clearTextInputLine(const uint16 *&p) {
	(void)p;
	_vm->gfx()->clearTextInputLine();
	done();
}

} // End of namespace Veltrink
