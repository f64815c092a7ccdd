#include "tormvale/script.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/textconsole.h"

#include "tormvale/resources.h"
#include "tormvale/screen.h"
#include "tormvale/script_opcodes.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

namespace {

// A continue-flag burst that keeps a script running within one frame ends after this much work
// (scriptWork), and an init script after this much work in all or this many steps in a row spent
// waiting: scripts that would never give the frame back are cut short with a warning. An init
// script gets no more than a frame's burst; one started by a step of a burst counts in the work
// of that step. The screen's work counts as the steps it is worth: a step that clears the screen
// is worth 4,800 and one that sets a palette 1,024, so a burst of clears ends after about twenty.
const uint64 kMaxBurstWork = 100000;
const uint64 kMaxInitScriptWork = kMaxBurstWork;
const int kMaxInitScriptWaitSteps = 1000;
const uint64 kScreenWorkPerStep = 64;

// Marks the script whose instruction runs for as long as it runs, also when it ends in an
// error; an instruction that enters a scene runs other scripts' instructions inside it.
class InstructionScope {
public:
	InstructionScope(const Script *&running, const Script *script) : _running(running), _outer(running) {
		_running = script;
	}
	~InstructionScope() { _running = _outer; }

private:
	const Script *&_running;
	const Script *_outer;
};

} // End of anonymous namespace

Common::String Script::origin() const {
	return resource ? resource->getOrigin() : Common::String("a script");
}

void Script::need(uint32 n) const {
	if (!ip || !codeEnd || ip > codeEnd || (uint32)(codeEnd - ip) < n)
		error("%s: Script::read() An operand of %u bytes runs past the end of the script (position %d)",
		      origin().c_str(), n, ip && codeStart ? (int)(ip - codeStart) : -1);
}

byte Script::readByte() {
	need(1);
	return *ip++;
}

int16 Script::readInt16() {
	need(2);
	const int16 value = (int16)READ_LE_UINT16(ip);
	ip += 2;
	return value;
}

Common::String Script::readString() {
	Common::String s;
	for (;;) {
		need(1);
		const char c = (char)*ip++;
		if (!c)
			break;
		s += c;
	}
	// The string and its NUL take an even number of bytes.
	if ((s.size() & 1) == 0) {
		need(1);
		ip++;
	}
	return s;
}

// The runner checks what the game data hands it: an index outside a program stops the game
// with the program's message instead of reaching past its tables.
ScriptProgram &TormvaleEngine::getScriptProgram(int16 programIndex) {
	if (programIndex < 0 || programIndex > 1)
		error("TormvaleEngine::getScriptProgram() No script program %d", programIndex);
	return _scriptPrograms[programIndex];
}

Script &TormvaleEngine::getScript(int16 programIndex, int16 scriptIndex) {
	ScriptProgram &p = getScriptProgram(programIndex);
	if (scriptIndex < 0 || scriptIndex >= ScriptProgram::kScriptCount) {
		// The number is the program's own data, or that of the script running.
		Common::String from = scriptDataPrefix();
		if (from.empty() && p.resource)
			from = p.resource->getOrigin() + ": ";
		error("%sTormvaleEngine::getScript() No script %d in program %d", from.c_str(), scriptIndex, programIndex);
	}
	return p.scripts[scriptIndex];
}

Common::String TormvaleEngine::scriptDataPrefix() const {
	return _scriptInInstruction ? _scriptInInstruction->origin() + ": " : Common::String();
}

void TormvaleEngine::clearScriptPrograms() {
	clearScriptProgram(0);
	clearScriptProgram(1);
}

void TormvaleEngine::clearScriptProgram(int16 programIndex) {
	ScriptProgram &p = getScriptProgram(programIndex);
	p.resourceSlot = -1;
	p.resource = nullptr;
	p.lastScriptIndex = 0;
	for (Script &s : p.scripts)
		s.clear();
}

int16 TormvaleEngine::loadScriptProgram(const Common::String &pakName, int16 pakSlot, int16 programIndex) {
	ScriptProgram &p = getScriptProgram(programIndex);
	p.resourceSlot = _res->load<ScriptResource>(pakName, pakSlot, programIndex == 1 ? 0 : 10);
	p.resource = _res->get<ScriptResource>(p.resourceSlot);
	const int16 count = p.resource->getCount();
	if (count > ScriptProgram::kScriptCount)
		error("TormvaleEngine::loadScriptProgram() %s %d holds %d scripts, more than %d", pakName.c_str(), pakSlot,
		      count, (int)ScriptProgram::kScriptCount);
	p.lastScriptIndex = count - 1;
	return count;
}

void TormvaleEngine::unloadScriptProgram(int16 programIndex) {
	ScriptProgram &p = getScriptProgram(programIndex);
	if (p.resourceSlot == -1)
		return;
	_res->unload(p.resourceSlot);
	p.resourceSlot = -1;
	p.resource = nullptr;
}

void TormvaleEngine::startScript(int16 programIndex, int16 scriptIndex) {
	ScriptProgram &p = getScriptProgram(programIndex);
	Script &s = getScript(programIndex, scriptIndex);
	if (!p.resource)
		error("TormvaleEngine::startScript() Script program %d is not loaded", programIndex);
	s.codeStart = s.ip = p.resource->getScript(scriptIndex);
	s.codeEnd = p.resource->getCodeEnd();
	s.resource = p.resource;
	s.status = kScriptRunning;
	s.waitActorIndex = s.altAnimationIndex = s.soundIndex = s.waitFrameIndex = -1;
	s.zoneIndex = s.screenTextIndex = s.syncScriptIndex = s.actorIndex = -1;
	s.waitForZoneEnter = 0;
	s.sleepCounter = 0;
}

void TormvaleEngine::stopScript(int16 programIndex, int16 scriptIndex) {
	Script &s = getScript(programIndex, scriptIndex);
	if (s.status == kScriptWaitScreenText)
		unloadScreenText(s.screenTextIndex);
	s.ip = s.codeStart = nullptr;
	s.status = kScriptFree;
	if (s.waitActorIndex != -1) {
		if (getActorWalkStepsLeft(s.waitActorIndex) > 0)
			resetActorPathWalk(s.waitActorIndex);
		s.waitActorIndex = -1;
	}
	if (s.soundIndex != -1) {
		stopSound(s.soundIndex);
		s.soundIndex = -1;
	}
}

void TormvaleEngine::stopScriptProgram(int16 programIndex) {
	debug(1, "TormvaleEngine::stopScriptProgram(%d)", programIndex);
	const ScriptProgram &p = getScriptProgram(programIndex);
	for (int i = 0; i <= p.lastScriptIndex && i < ScriptProgram::kScriptCount; i++)
		stopScript(programIndex, i);
	_lipSyncScriptIndex = -1;
}

void TormvaleEngine::startLocalScript(int16 scriptIndex) {
	startScript(_currScriptProgramIndex, scriptIndex);
}

void TormvaleEngine::stopLocalScript(int16 scriptIndex) {
	debug(1, "stopLocalScript(%d)", scriptIndex);
	stopScript(_currScriptProgramIndex, scriptIndex);
	if (_currZoneAction.scriptIndex == _currScriptIndex) {
		_currZoneAction.status = 0;
		_currZoneAction.zoneActionIndex = -1;
		_currZoneAction.scriptIndex = -1;
		_zoneActionFlag = true;
	}
	debug(1, "stopLocalScript(%d) OK", scriptIndex);
}

uint64 TormvaleEngine::scriptWork() const {
	return _scriptSteps + (_screen ? _screen->workDone() / kScreenWorkPerStep : 0);
}

void TormvaleEngine::runCurrentScript() {
	Script *s = _currScript;
	bool done;
	do {
		done = true;
		_scriptSteps++;
		switch (s->status) {
		case kScriptRunning: {
			const int16 word = s->readInt16();
			{
				InstructionScope scope(_scriptInInstruction, s);
				_scriptOpcodes->execOpcode(s, (byte)(word & 0xFF));
			}
			if (_currScriptIndex == _leaveSceneScriptIndex && _currScriptProgramIndex == _leaveSceneScriptProgram &&
			    s->status == kScriptFree) {
				stopScriptProgram(_currScriptProgramIndex);
				_scriptContinueFlag = false;
			}
			break;
		}
		case kScriptSleeping:
			s->sleepCounter -= _frameTicks;
			if (s->sleepCounter <= 0)
				s->status = kScriptRunning;
			break;
		case kScriptWaitSync: {
			Script &partner = getScript(_currScriptProgramIndex, s->syncScriptIndex);
			if (partner.status == kScriptWaitSync && partner.syncScriptIndex == _currScriptIndex) {
				partner.status = kScriptSyncReleased;
				s->status = kScriptSyncReleased;
			}
			break;
		}
		case kScriptWaitActor:
		case kScriptWaitActorAltAnim:
			if (getActorWalkStepsLeft(s->waitActorIndex) <= 0 && getActorBusy(s->waitActorIndex) == 0) {
				// The script that started the running lip-sync goes on in the same step.
				if (s->status == kScriptWaitActor && _currScriptIndex == _lipSyncScriptIndex)
					done = false;
				s->status = kScriptRunning;
				s->waitActorIndex = -1;
			}
			break;
		case kScriptWaitScreenText:
			if (!isScreenTextUsed(s->screenTextIndex)) {
				s->status = kScriptRunning;
				s->screenTextIndex = -1;
			}
			break;
		case kScriptWaitDialog:
			if (!_dialogActive) {
				s->status = kScriptRunning;
				if (_dialogSelectedKeyword != -1) {
					if (s->codeEnd - s->ip < 4)
						error("%s: TormvaleEngine::runCurrentScript() The dialog's jump runs past the end of the script",
						      s->origin().c_str());
					s->ip += 4;
				}
			}
			break;
		case kScriptWaitActorWalk:
			if (getActorWalkStepsLeft(s->waitActorIndex) <= 0) {
				s->status = kScriptRunning;
				s->waitActorIndex = -1;
			}
			break;
		case kScriptSyncReleased:
			s->status = kScriptRunning;
			s->syncScriptIndex = 0;
			break;
		case kScriptWaitZone: {
			int16 x, y;
			getActorSpritePosition(s->waitActorIndex, x, y);
			if (isPointInZone(x, y, s->zoneIndex) == s->waitForZoneEnter) {
				s->status = kScriptRunning;
				s->waitActorIndex = -1;
				s->zoneIndex = -1;
				done = false;
			}
			break;
		}
		case kScriptWaitScreenTextAnim:
			if (!isScreenTextUsed(s->screenTextIndex)) {
				restoreBackedUpActorAnimation(s->waitActorIndex);
				s->status = kScriptRunning;
				s->waitActorIndex = -1;
				s->screenTextIndex = -1;
			}
			break;
		case kScriptWaitSound:
			if (!isSoundPlaying(s->soundIndex)) {
				s->status = kScriptRunning;
				s->soundIndex = -1;
			}
			break;
		case kScriptWaitActorFrame:
			if (getActorBusy(s->waitActorIndex) == 0 || getActorSpriteFrame(s->waitActorIndex) == s->waitFrameIndex) {
				s->status = kScriptRunning;
				s->waitActorIndex = -1;
			}
			break;
		default:
			break;
		}
	} while (!done);
}

bool TormvaleEngine::isGameEnding(bool gameStarted) const {
	// The game that was running has ended (death, the closing video), or the player quits.
	return (gameStarted && !_gameStarted) || _quitRequested || shouldQuit();
}

void TormvaleEngine::runScripts(int16 programIndex) {
	if (programIndex == _enterSceneScriptProgram && !isEnterSceneScriptFinished()) {
		_currScriptProgramIndex = _enterSceneScriptProgram;
		_currScriptIndex = _enterSceneScriptIndex;
		_currScript = &getScript(_enterSceneScriptProgram, _enterSceneScriptIndex);
		runCurrentScript();
		return;
	}
	ScriptProgram &p = getScriptProgram(programIndex);
	_currScriptProgramIndex = programIndex;
	const bool gameStarted = _gameStarted;
	for (int i = 1; i <= p.lastScriptIndex && i < ScriptProgram::kScriptCount; i++) {
		_currScript = &p.scripts[i];
		_currScriptIndex = i;
		if (_currScript->status == kScriptFree)
			continue;
		_scriptContinueFlag = false;
		const uint64 burstStart = scriptWork();
		for (;;) {
			const byte *before = _currScript->ip;
			runCurrentScript();
			if (_playMuxPending)
				return;
			if (isGameEnding(gameStarted)) {
				// No script of the game that ended takes another step.
				stopScript(programIndex, i);
				_scriptContinueFlag = false;
				return;
			}
			if (!_scriptContinueFlag)
				break;
			// A burst goes on only while the script makes progress: a wait, or an instruction
			// that repeats itself until something changes (waiting for input), ends it; the
			// wait is tested again next frame.
			if (_currScript->status != kScriptRunning || _currScript->ip == before)
				break;
			if (scriptWork() - burstStart >= kMaxBurstWork) {
				Common::fileWarning(_currScript->origin(),
				                    "TormvaleEngine::runScripts() Script %d of program %d keeps running; its frame ends", i,
				                    programIndex);
				break;
			}
		}
	}
}

void TormvaleEngine::runInitScript(int16 programIndex) {
	debug(5, "runInitScript(%d)", programIndex);
	_currScriptProgramIndex = programIndex;
	_currScriptIndex = 0;
	_currScript = &getScript(programIndex, 0);
	int waitSteps = 0;
	const uint64 initStart = scriptWork();
	const bool gameStarted = _gameStarted;
	while (_currScript->status != kScriptFree) {
		runCurrentScript();
		if (_playMuxPending) {
			const Common::String name = _muxFilename;
			playMux(name);
			_playMuxPending = false;
		}
		if (isGameEnding(gameStarted)) {
			stopScript(programIndex, 0);
			break;
		}
		// The init script runs without frames: a wait that nothing here can end, or a script
		// that never stops, is cut short instead of hanging the game.
		waitSteps = _currScript->status != kScriptRunning && _currScript->status != kScriptFree ? waitSteps + 1 : 0;
		if (waitSteps >= kMaxInitScriptWaitSteps || scriptWork() - initStart >= kMaxInitScriptWork) {
			Common::fileWarning(_currScript->origin(),
			                    "TormvaleEngine::runInitScript() The init script of program %d %s; it stops", programIndex,
			                    waitSteps ? "waits for what cannot come" : "does not end");
			stopScript(programIndex, 0);
			break;
		}
	}
}

} // End of namespace Tormvale
