#include "quorvaine/room/room_input.h"

#include "common/debug.h"

#include "quorvaine/flow.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/inventory.h"
#include "quorvaine/room/scene.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

Input::Input(QuorvaineEngine &engine, Scene &scene, SceneState &sceneState)
    : _engine(engine), _scene(scene), _sceneState(sceneState), _mouse(scene.getMousePos()), _services(scene, nullptr),
      _overlay(engine, sceneState, scene.getPlayer(), scene.getInputState(), scene.getPresentationState(),
               scene.getInventory(), _services, scene.getFlow().getMenuTextConfig()),
      _keys(engine, sceneState, scene.getPlayer(), scene.getInputState(), scene.getPresentationState(),
            scene.getInventory(), scene.getCheats(), _services, _overlay) {
	_overlay.setMousePos(_mouse);
}

InputResult Input::handleEvent(const Common::Event &event, bool &needRedraw) {
	switch (event.type) {
	case Common::EVENT_QUIT:
	case Common::EVENT_RETURN_TO_LAUNCHER:
		return InputResult::leaveRoom(Common::kNoError);
	case Common::EVENT_MOUSEMOVE:
		if (event.mouse != _mouse) {
			_mouse = event.mouse;
			needRedraw = true;
		}
		return _keys.handleEvent(event, needRedraw);
	case Common::EVENT_LBUTTONDOWN:
		_mouse = event.mouse;
		_overlay.setMousePos(event.mouse);
		if (_scene.getInventory().isOpen())
			return _keys.handleEvent(event, needRedraw);
		return handleLeftClick(event.mouse, needRedraw);
	case Common::EVENT_RBUTTONDOWN:
		_mouse = event.mouse;
		if (_scene.getInventory().isOpen())
			return _keys.handleEvent(event, needRedraw);
		return InputResult();
	case Common::EVENT_KEYDOWN:
	case Common::EVENT_KEYUP:
	case Common::EVENT_CUSTOM_ENGINE_ACTION_START:
	case Common::EVENT_CUSTOM_ENGINE_ACTION_END:
		return _keys.handleEvent(event, needRedraw);
	default:
		return InputResult();
	}
}

InputResult Input::handleLeftClick(const Common::Point &point, bool &needRedraw) {
	RoomPresentationState &presentation = _scene.getPresentationState();
	if (presentation.inspectTextActive) {
		// A click dismisses the inspect text and does nothing else.
		presentation.inspectTextActive = false;
		presentation.inspectText = ResolvedText();
		needRedraw = true;
		return InputResult();
	}
	Script *script = _engine.getScript();
	Flow *flow = _engine.getFlow();
	if (!script || !flow)
		return InputResult();
	const RoomHoverState hover = resolveRoomHoverState(_engine, _sceneState.setup, _sceneState.objects,
	                                                   _sceneState.setup.roomNpcs, _sceneState.regions, point,
	                                                   flow->getMenuTextConfig(), nullptr);
	Interaction &interaction = _scene.getInteraction();
	if (hover.object) {
		const ObjectRecord object = *hover.object;
		debugC(1, kRoomDebugRoom, "Quorvaine: room click object='%s' action='%s' room='%s'", object.id.c_str(),
		       object.action.c_str(), _sceneState.setup.roomName.c_str());
		InteractionResult result;
		if (!object.action.empty() &&
		    script->executeActionTag(object.action, result, true, _sceneState.executionContext())) {
			bool changed = false;
			const Common::Error e = _scene.applyInteractionResult(result, changed, Common::String(), true);
			needRedraw = true;
			if (e.getCode() != Common::kNoError)
				return InputResult::leaveRoom(e);
			if (_scene.hasPendingMainMenuReturn())
				return InputResult::leaveRoom(Common::kNoError);
			return InputResult();
		}
		ResolvedText inspect;
		if (script->resolveObjectInspectText(object, inspect)) {
			presentation.inspectText = inspect;
			presentation.inspectTextActive = true;
			presentation.inspectButtonReleased = false;
			needRedraw = true;
		}
		return InputResult();
	}
	if (hover.region) {
		interaction.queueRegionInteraction(*hover.region, point);
		needRedraw = true;
		return InputResult();
	}
	if (hover.cursor == kCursorWalk) {
		_scene.getPlayer().setMoveTargetFromScreenPoint(_sceneState.setup, point.x, point.y);
		_scene.clearPendingRegionInteraction();
		needRedraw = true;
	}
	return InputResult();
}

} // End of namespace Quorvaine
