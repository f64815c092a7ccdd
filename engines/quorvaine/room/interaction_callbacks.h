#ifndef QUORVAINE_ROOM_INTERACTION_CALLBACKS_H
#define QUORVAINE_ROOM_INTERACTION_CALLBACKS_H

#include "common/array.h"
#include "common/error.h"
#include "common/str.h"
#include "common/types.h"

#include "quorvaine/quorvaine.h"
#include "quorvaine/script/interaction_result.h"
#include "quorvaine/script/records.h"

namespace Graphics {
class Font;
}

namespace Quorvaine {

class Art;
class Script;
struct IndexedBitmap;

// Lighting commands of the script's CHANGE_LIGHTING command.
enum StartupLightingCommand {
	kStartupLightingDim = 1,
	kStartupLightingNormal = 2,
	kStartupLightingNone = 3,
	kStartupLightingFadeIn = 4
};

// Pending-transition target that leaves a close-up back to its parent room.
extern const char *const kExitCloseupPendingRoomChange; // "__EXIT_CLOSEUP__"

// What the parts a room's scene owns (combat, item interactions, the interaction applier) call
// back into the running scene, without knowing the scene's class.
class InteractionCallbacks {
public:
	InteractionCallbacks() {}
	virtual ~InteractionCallbacks() {}

	// The scene was rebuilt from the script's current records; false counts as a failed read.
	virtual bool refreshCurrentScene(bool preservePlayerPlacement) = 0;
	// The entities were reconciled in place; callers fall back to refreshCurrentScene(true)
	// when this returns false.
	virtual bool applyCurrentRoomRuntimeMutationsInPlace(bool preservePalette) = 0;
	virtual void syncGlobalTimerEntities(const Common::Array<TimerRecord> &timers) = 0;
	virtual bool captureDialogueBackdrop(IndexedBitmap &out) = 0;
	virtual Common::Error showCdChangePrompt(int disc) = 0;
	// Runs before every change to another room and every close-up.
	virtual Common::Error runRoomExitCommands() = 0;
	virtual Common::Error applyLightingCommand(StartupLightingCommand command) = 0;
	virtual void applyPlayerGotoXZ(int x, int z) = 0;
	virtual Common::Error runModalShowText(const ResolvedText &text) = 0;
	virtual void resetIdleState() = 0;
	virtual void notePlayerActivity() = 0;
	virtual void stopPlayerRegionInteraction() = 0;
	// Does nothing while a death already plays or a main-menu return is pending.
	virtual void startPlayerDefeatSequence(const char *reason, const Common::String &source, int damageType) = 0;

private:
	InteractionCallbacks(const InteractionCallbacks &) = delete;
	InteractionCallbacks &operator=(const InteractionCallbacks &) = delete;
};

// The outcome of one step of the room loop. The default (code 17, not leaving) means the room
// goes on; the error is meaningful only when leavesRoom is set, and code 0 then ends the room
// loop without an error.
struct InputResult {
	Common::Error error;
	bool leavesRoom;

	InputResult() : error(Common::kUnknownError), leavesRoom(false) {}
	InputResult(const InputResult &other) = default;
	InputResult &operator=(const InputResult &other) = default;
	~InputResult() {}

	static InputResult leaveRoom(const Common::Error &error) {
		InputResult result;
		result.error = error;
		result.leavesRoom = true;
		return result;
	}
};

// Which movement, modifier and attack keys are held, and the input timing in game-clock ticks.
struct InputState {
	// A left press within this many ticks of the last release is a double click.
	static constexpr uint32 kDoubleClickTicks = 19;

	bool moveLeftHeld = false;
	bool moveRightHeld = false;
	bool moveUpHeld = false;
	bool moveDownHeld = false;
	bool attackModifierHeld = false;
	bool evadeModifierHeld = false;
	bool speedUpHeld = false;
	bool highAttackHeld = false;
	bool mediumAttackHeld = false;
	bool lowAttackHeld = false;
	bool duckHeld = false;
	bool jumpHeld = false;
	uint32 lastLeftButtonUpTick = 0;
	int32 nextKeyboardAttackTick = 0; // 0: an attack may start now

	// Clears the twelve held keys; the two ticks stay.
	void clearHeldActions();
};

// The texts shown over the room.
struct RoomPresentationState {
	// Ticks a queued status text stays up.
	static constexpr uint32 kStatusTextTicks = 75;

	ResolvedText inspectText;
	Common::String promptLine;
	bool inspectTextActive = false;
	bool inspectButtonReleased = false;
	ResolvedText statusText;
	uint32 statusTextExpiryTick = 0; // 0: no expiry pending
	bool closeInventoryWithStatusText = false;
};

// Where the room loop goes next: an entrance or room name, or nothing to stay.
struct RoomPendingTransition {
	Common::String target;
	bool targetIsRoomName;
	bool restoreSavedRoomState;
	SaveRoomState savedRoomState;

	RoomPendingTransition();
	// Forgets the target and the saved room state.
	void clear();
	// A saved room state in its cleared form: empty strings, position 0, facing -1, invalid.
	static void clearSaveRoomState(SaveRoomState &state);
};

// The art and fonts a room's scene draws with; the fonts are owned by the room runner.
struct RoomViewResources {
	Art *art = nullptr;
	Graphics::Font *promptFont = nullptr;
	Graphics::Font *inspectFont = nullptr;
	Graphics::Font *tooltipFont = nullptr;
	bool customPromptFont = false;
	bool customTextFont = false;
};

// Keeps the script from carrying out the death transitions of live characters while a room's
// frame loop runs; a null script makes it do nothing.
class ScopedDeferredLiveNpcDeathTransitions {
public:
	explicit ScopedDeferredLiveNpcDeathTransitions(Script *script);
	~ScopedDeferredLiveNpcDeathTransitions();

private:
	ScopedDeferredLiveNpcDeathTransitions(const ScopedDeferredLiveNpcDeathTransitions &) = delete;
	ScopedDeferredLiveNpcDeathTransitions &operator=(const ScopedDeferredLiveNpcDeathTransitions &) = delete;

	Script *_script;
};

} // End of namespace Quorvaine

#endif
