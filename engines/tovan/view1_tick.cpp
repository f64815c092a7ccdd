/*
 * Runs one pass of the game view: it enters the scene on the first pass, steps the music fade,
 * palette effect and talking portrait, opens a requested panel, and then serves whatever the
 * script is waiting for. The waits are flags on the script executor. tick handles the frame wait
 * itself and hands the others to serveScriptWaits, but only while no panel, speech act or text box
 * is up. When a wait ends, its flag is cleared first and the script is resumed afterwards.
 */
#include "common/debug.h"
#include "common/textconsole.h"
#include "tovan/characters.h"
#include "tovan/game_objects.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"
#include "tovan/view1_rules.h"
#include "tovan/view1_services.h"

namespace Tovan {

namespace {


// The slot blob of an object for a 1-based slot number, when present.
const Common::Array<byte> *slotBlob(const GameObject *object, uint16 slot) {
	if (!object || slot == 0)
		return nullptr;
	return object->getAnimSlotBlob(slot);
}

// Where a wait for a sequence step of a blob stands. An empty or damaged blob never reaches a
// step, nor does a valid one reach a step at or past its sequence length (playing keeps its
// position below that): waiting for it would block every later pass for good.
enum StepWait { kStepWaiting, kStepReached, kStepNever };

// The position is tested before the length, so a step already passed counts as reached. With a
// sequence length of 5 and a position of 2, step 2 is reached, step 4 is still waiting and step 5
// is never reached.
StepWait stepWaitOf(const Common::Array<byte> *blob, uint16 step) {
	if (!blob || blob->empty() || !AnimBlobView(*blob).isValid())
		return kStepNever;
	const AnimBlobView view(*blob);
	if (view.sequencePosition() >= step)
		return kStepReached;
	return step >= view.sequenceLength() ? kStepNever : kStepWaiting;
}

void advancePortrait(Common::Array<Common::Array<byte> > &blobs, uint index, uint16 mode) {
	// An object with too few blobs, or an empty one at this index, is skipped.
	if (blobs.size() > index && !blobs[index].empty())
		BackgroundAnimationBlob::advanceAnimFrame(blobs[index], true, mode);
}

} // End of anonymous namespace

bool View1::tick() {
	TovanEngine *engine = g_engine;
	Script::ScriptExecutor *se = engine->_scriptExecutor.get();

	if (!_sceneEntered) {
		engine->changeScene(Scenes::instance().currentScene, true);
		_sceneEntered = 1;
	}

	// Map mode ends the pass here, so fades, portrait, panel requests and script waits all stand
	// still until it is left.
	if (_mapModeActive == 1) {
		redraw();
		return true;
	}

	// Music fade.
	switch (stepMusicFade(se->_activeMusicSlot, se->_musicFadeMode, se->_musicFadeSpeed, se->_musicAttenuation)) {
	case kMusicFadeSetVolume:
		ViewServices::musicSetVolume(engine->scaledMusicVolume(se->_musicAttenuation));
		break;
	case kMusicFadeStop:
		ViewServices::musicStop();
		break;
	default:
		break;
	}

	// Palette effect.
	if (paletteEffectDue(_paletteCycleTicks, engine->_paletteEffectMode))
		engine->updateBackgroundAnimationPalette();

	// Talking portrait.
	if (_speechActShown && _speechAct.speaker && _speechAct.talking && _speechAct.speaker->object) {
		Common::Array<Common::Array<byte> > &blobs = _speechAct.speaker->object->blobs;
		// A counter of 2 plays blob 17 in this pass and drops to 1. The next pass drops it to 0
		// and advances blob 18 with mode 1, and later passes keep advancing blob 18 with mode 2.
		if (_speechAct.talkCounter <= 0) {
			advancePortrait(blobs, 18, 2);
		} else {
			_speechAct.talkCounter--;
			if (_speechAct.talkCounter > 0)
				advancePortrait(blobs, 17, 2);
			else
				advancePortrait(blobs, 18, 1);
		}
	}

	// A panel asked for by the interpreter or an input handler.
	if (_panelState == kPanelNone && _pendingPanelRequest) {
		const uint16 request = _pendingPanelRequest;
		// Cleared before the panel opens so that a request is served once. A request made while a
		// panel is up stays pending until the panel state is back to none, and a value other than
		// 1 to 3 is dropped.
		_pendingPanelRequest = 0;
		if (request == 1)
			openInventory(GameObjects::instance().getProtagonistObject());
		else if (request == 2)
			openInventory(_inventorySource);
		else if (request == 3)
			openOriginalSaveLoadPanel();
	}

	// A timed speech act ends with the wait its script set, before the script goes on.
	if (_speechActShown && _speechAct.timed && _panelState == kPanelNone && !_textBoxShown) {
		// An active frame wait decides alone. Otherwise the speech act lasts while a sound wait is
		// set and a sample or speech still plays; with neither wait set it ends at once.
		const bool waitOver = se->isFrameWaitActive()
		                          ? se->getFrameWaitCounter() == 0
		                          : !(se->_soundWait && (ViewServices::isSamplePlaying() || ViewServices::isSpeechPlaying()));
		if (waitOver) {
			// Hiding the speech act here lets the block below run in this same pass. While it is
			// shown, no script wait is served.
			_speechActShown = 0;
			_speechAct.timed = 0;
		}
	}

	if (_panelState == kPanelNone && !_speechActShown && !_textBoxShown) {
		if (!se->isFrameWaitActive()) {
			serveScriptWaits();
		} else {
			drawSceneUpdate();
			if (se->getFrameWaitCounter() == 0) {
				debugC(kDebugScript, "frameWait complete");
				ViewServices::scriptLog("frameWait complete");
				se->endFrameWait();
				engine->runScriptExecutor(false);
			}
		}
		if (!se->isScriptMidExecution())
			drawSceneUpdate();
	}

	redraw();
	return true;
}

// Serves at most one wait per pass, in a fixed order: each branch returns, so a flag further down
// is not looked at until those above it are clear.
void View1::serveScriptWaits() {
	TovanEngine *engine = g_engine;
	Script::ScriptExecutor *se = engine->_scriptExecutor.get();

	if (se->_walkTarget) {
		drawSceneUpdate();
		GameObject *object = GameObjects::instance().getObjectByIndex(se->_walkTarget);
		if (!object) {
			se->setScriptError(25);
			// The target is dropped along with the error, otherwise the same error would be raised
			// again on every pass.
			se->_walkTarget = 0;
			return;
		}
		if (!object->dataOffset) {
			se->setScriptError(2);
			se->_walkTarget = 0;
			return;
		}
		Character *c = getCharacterByIndex(object->index);
		bool ended;
		if (c) {
			ended = c->getPosition() == c->finalDest;
			// The character has arrived and nothing moves vertically any more, so the target is
			// set to the object's own offset. The pending test below is then asked again and sees
			// the change in this pass.
			if (ended && c->hasPendingVerticalMotion() && c->verticalOffsetDelta == 0 && c->motionDistance == 0 &&
			    c->motionProgress == 0)
				c->targetVerticalOffset = object->verticalOffsetScale;
			ended = ended && !c->hasPendingVerticalMotion();
		} else {
			// Without a character, the walk state stored in the object decides. A negative
			// vertical target means there is no height to wait for: a stored 65535 reads as -1.
			const GameObject::StoredWalkRuntime &rt = object->runtime;
			ended = rt.valid && object->position == rt.finalDest &&
			        ((int16)rt.targetVerticalOffset < 0 || rt.targetVerticalOffset == object->verticalOffsetScale);
		}
		if (!ended)
			return;
		if (!se->_pickupInProgress) {
			debugC(kDebugScript, "waitForWalk complete obj=%u", (uint)object->index);
			ViewServices::scriptLog("waitForWalk complete");
			se->_walkTarget = 0;
			engine->runScriptExecutor(false);
		} else if (c && object->orientation != 17) {
			// During a pickup the walk target stays set and the script is not resumed here. The
			// test for 17 keeps a later pass from overwriting the saved orientation with 17.
			c->previousOrientation = object->orientation;
			object->orientation = 17;
		}
		return;
	}

	if (se->_soundWait) {
		drawSceneUpdate();
		if (!ViewServices::isSamplePlaying() && !ViewServices::isSpeechPlaying()) {
			debugC(kDebugScript, "waitForSound complete");
			ViewServices::scriptLog("waitForSound complete");
			se->_soundWait = false;
			ViewServices::musicSetSmfDucked(false, 50);
			engine->runScriptExecutor(false);
		}
		return;
	}

	if (se->_musicWait) {
		drawSceneUpdate();
		if (se->_musicFadeMode == 0) {
			se->_musicWait = false;
			engine->runScriptExecutor(false);
		}
		return;
	}

	if (se->_adlibWait) {
		drawSceneUpdate();
		if (!ViewServices::musicIsMidiFilePlaying() && ViewServices::musicIsPlaybackReady()) {
			se->_adlibWait = false;
			engine->runScriptExecutor(false);
		}
		return;
	}

	if (se->_objAnimWait) {
		drawSceneUpdate();
		GameObject *object = GameObjects::instance().getObjectByIndex(se->_objAnimWaitObject);
		// A missing object, one without data or slot 0 gives a null blob, which stepWaitOf reports
		// as never reached, so the wait ends.
		const Common::Array<byte> *blob = object && object->dataOffset ? slotBlob(object, se->_objAnimWaitAnim) : nullptr;
		const StepWait wait = stepWaitOf(blob, se->_objAnimWaitStep);
		if (wait == kStepNever)
			se->tellScriptFault(Script::ScriptExecutor::kFaultEmptyAnimWait,
			                    "waitObjectAnimStep: slot %u of object %u never reaches step %u, wait ended",
			                    (uint)se->_objAnimWaitAnim, (uint)se->_objAnimWaitObject, (uint)se->_objAnimWaitStep);
		if (wait != kStepWaiting) {
			debugC(kDebugScript, "waitObjectAnimStep complete obj=%u slot=%u step=%u", (uint)se->_objAnimWaitObject,
			       (uint)se->_objAnimWaitAnim, (uint)se->_objAnimWaitStep);
			se->_objAnimWait = false;
			engine->runScriptExecutor(false);
		}
		return;
	}

	if (se->_specAnimWait) {
		drawSceneUpdate();
		const uint n = se->_specAnimWaitIndex;
		const uint count = engine->_backgroundAnimationBlobs.size();
		bool ended = false;
		// Animation numbers start at 1, so 3 reads entry 2. Zero and numbers above the count end
		// the wait with a fault.
		if (n >= 1 && n <= count) {
			const Common::Array<byte> &blob = engine->_backgroundAnimationBlobs[n - 1].activeBlob();
			if (blob.empty() || !AnimBlobView(blob).isValid()) {
				// An empty or damaged animation would never reach its step, and the waiting
				// script would block every later pass: end the wait instead.
				se->tellScriptFault(Script::ScriptExecutor::kFaultEmptyAnimWait,
				                    "waitSpecialAnimStep on an empty animation %u, wait ended", n);
				ended = true;
			} else {
				const StepWait wait = stepWaitOf(&blob, se->_specAnimWaitStep);
				if (wait == kStepNever)
					se->tellScriptFault(Script::ScriptExecutor::kFaultEmptyAnimWait,
					                    "waitSpecialAnimStep: animation %u never reaches step %u, wait ended", n,
					                    (uint)se->_specAnimWaitStep);
				ended = wait != kStepWaiting;
			}
		} else {
			se->tellScriptFault(Script::ScriptExecutor::kFaultAnimWaitRange,
			                    "waitSpecialAnimStep on animation %u outside 1..%u, wait ended", n, count);
			ended = true;
		}
		if (ended) {
			debugC(kDebugScript, "waitSpecialAnimStep complete anim=%u step=%u", n, (uint)se->_specAnimWaitStep);
			se->_specAnimWait = false;
			engine->runScriptExecutor(false);
		}
		return;
	}

	if (se->_deltaWait) {
		drawSceneUpdate();
		if (!ViewServices::tickDeltaPlayback()) {
			debugC(kDebugScript, "waitForDeltaAnim complete");
			se->_deltaWait = false;
			// Copied before the script resumes, so that it continues with the view's background up
			// to date.
			_background.copyFrom(engine->_backgroundSurface);
			engine->runScriptExecutor(false);
		} else {
			_background.copyFrom(engine->_backgroundSurface);
			redraw();
		}
		return;
	}

	if (se->_deltaSpeedWait) {
		drawSceneUpdate();
		// When no delta is playing, the wait ends without ticking the playback.
		if (!ViewServices::isDeltaPlaying() || !ViewServices::tickDeltaPlayback()) {
			debugC(kDebugScript, "waitForDeltaSpeed complete");
			se->_deltaSpeedWait = false;
			_background.copyFrom(engine->_backgroundSurface);
			engine->runScriptExecutor(false);
		} else {
			_background.copyFrom(engine->_backgroundSurface);
			redraw();
		}
	}
}

} // End of namespace Tovan
