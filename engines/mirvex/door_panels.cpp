// The panels that move the player through the station: doors and bulkheads, airlocks, the
// elevator (outside and inside the car) and the teleporter booth, with the world's door and
// airlock openers. The two editions' panel files number their sprites differently.

#include "mirvex/mirvex.h"

#include "common/system.h"

namespace Mirvex {

namespace {

const int kPanelWidth = 416, kPanelHeight = 264;
const uint32 kDoorStepMs = 80, kFlashMs = 60;

} // End of anonymous namespace

void MirvexEngine::movePanelDoor(int a, int b, int n, bool open, uint32 ms) {
	// The Macintosh panels' door frame 1 is the closed door that frame 2 also shows.
	const bool mac = getPlatform() == Common::kPlatformMacintosh;
	if (open)
		runPanelFrames(a, b, mac ? MIN(2, n) : 1, n, ms);
	else
		runPanelFrames(a, b, mac ? MAX(1, n - 1) : n, 1, ms);
}

void MirvexEngine::handleDoorClick(int item) {
	if (item == 3) {
		_sound->play(25, false);
		movePanelDoor(2, 0, getAnimationStateCount(animSprites, 2), !_panelDoor, kDoorStepMs);
		_panelDoor = !_panelDoor;
	} else if (item == 1 && _panelDoor) {
		panelResult = 1;
		_animationRunning = false;
	}
}

WallFeature *MirvexEngine::airlockFeature() {
	const int x = airlockWall[0], y = airlockWall[1], side = airlockWall[2];
	if (x < 0 || x >= kFeatureGrid || y < 0 || y >= kFeatureGrid || side < 0 || side >= kFeatureSlots)
		return nullptr;
	return &_map.features[x][y][side];
}

void MirvexEngine::handleAirlockClick(int item) {
	const bool mac = getPlatform() == Common::kPlatformMacintosh;
	const int lever = mac ? 2 : 1, door = mac ? 3 : 2;
	const WallFeature *wall = airlockFeature();
	const bool closed = wall ? wall->closed != 0 : !_panelDoor;
	if (item == door && !closed) {
		panelResult = 1;
		_animationRunning = false;
		return;
	}
	if (item != lever || !currentReactorPowered() || !unlocked || !wall)
		return;
	_sound->play(1, false);
	const int n = getAnimationStateCount(animSprites, door);
	movePanelDoor(door, 0, n, closed, kDoorStepMs);
	setDoorState(airlockWall[0], airlockWall[1], airlockWall[2], closed ? 0 : 1);
	_panelDoor = closed ? 1 : 0;
	// Two airlocks of a level open at once let the station's air out.
	if (closed && level >= 1 && level <= kLevelCount && _map.openAirlocks == 2) {
		airlockBreach = true;
		panelResult = 0;
		_animationRunning = false;
	}
}

void MirvexEngine::handleElevatorClick(int item) {
	const bool mac = getPlatform() == Common::kPlatformMacintosh;
	if (animationName == "elevator2") {
		// Inside the car: sprites 3 and 4 the doors, 2 the floor indicator, 5 to 9 the buttons.
		const int m = MIN(getAnimationStateCount(animSprites, 3), getAnimationStateCount(animSprites, 4));
		if (item >= 5 && item <= 9) {
			const int target = item - 4;
			if (target != elevatorFloor) {
				_sound->play(10, false);
				movePanelDoor(3, 4, m, false, kDoorStepMs);
				const int32 ownLevel = level;
				const int dir = target > elevatorFloor ? 1 : -1;
				for (int f = elevatorFloor;; f += dir) {
					// The panel's colours follow the level passed.
					level = f + 1;
					if (f > 0)
						setObjectState(2, f);
					showPanelStep(kDoorStepMs);
					if (f == target || shouldQuit())
						break;
				}
				elevatorFloor = target;
				level = ownLevel;
				_sound->play(10, false);
				movePanelDoor(3, 4, m, true, kDoorStepMs);
			}
			setObjectState(item, 1);
			showPanelStep();
		} else if (item == 1) {
			_animationRunning = false;
		}
	} else if (mac) {
		// Outside: sprites 2 and 3 the doors, 4 the call button, 1 the way in.
		const int m = MIN(getAnimationStateCount(animSprites, 2), getAnimationStateCount(animSprites, 3));
		if (item == 4) {
			_sound->play(10, false);
			movePanelDoor(2, 3, m, !_panelDoor, kDoorStepMs);
			_panelDoor = !_panelDoor;
		} else if (item == 1) {
			if (!_panelDoor) {
				panelResult = 0;
				_animationRunning = false;
			} else if (!loadAnimation("elevator2")) {
				_animationRunning = false;
			} else {
				panelResult = 2;
				_panelDoor = 1;
				if (elevatorFloor > 0)
					setObjectState(2, elevatorFloor);
				setObjectState(3, 5);
				setObjectState(4, 5);
				showPanelStep();
			}
		}
	} else if (panelResult < 2) {
		// DOS, outside: sprites 3 and 4 the doors, 5 the call button, 2 the way in.
		if (item == 5) {
			_sound->play(10, false);
			if (!_panelDoor)
				runPanelFrames(3, 4, 1, 3, kDoorStepMs);
			else
				runPanelFrames(4, 3, 3, 1, kDoorStepMs);
			_panelDoor = !_panelDoor;
		} else if (item == 2) {
			panelResult = 2;
			for (int k = 6; k <= 10; k++)
				setObjectOnOff(k, true);
			setObjectOnOff(2, false);
			setObjectOnOff(5, false);
			showPanelStep();
		}
	} else if (item >= 6 && item <= 10) {
		// DOS, inside: sprites 6 to 10 the floor buttons.
		const int target = item - 5;
		if (target != elevatorFloor) {
			_sound->play(10, false);
			runPanelFrames(4, 3, 3, 1, kDoorStepMs);
			elevatorFloor = target;
			runPanelFrames(4, 3, 1, 3, kDoorStepMs);
		}
		setObjectState(item, 1);
	} else if (item == 1) {
		_animationRunning = false;
	}
}

void MirvexEngine::flashTeleportBooth() {
	const Common::Point o = panelOrigin();
	const Common::Rect area(o.x, o.y, (int16)(o.x + kPanelWidth), (int16)(o.y + kPanelHeight));
	for (int step = 1; step <= 8; step++) {
		_renderer->fillRect(area, step % 2 ? Renderer::white() : Renderer::black());
		_renderer->copyToScreen();
		responsiveAnimationDelay(_system, kFlashMs, this);
	}
	showPanelStep();
}

void MirvexEngine::teleport() {
	_sound->play(18, false);
	flashTeleportBooth();
	teleportUsed = true;
	teleportPlayer();
}

void MirvexEngine::handleTeleportClick(int item) {
	const bool mac = getPlatform() == Common::kPlatformMacintosh;
	if (animationName == "teleporter2") {
		// Inside the booth: sprite 2 the door (frame 6 open).
		if (item == 2 && !teleportUsed)
			teleport();
		else if (item == 1 && objectState(2) == 6)
			_animationRunning = false;
	} else if (mac) {
		if (item != 1)
			return;
		if (!loadAnimation("teleporter2")) {
			_animationRunning = false;
			return;
		}
		setObjectState(2, 6);
		showPanelStep();
	} else if (!teleDoorOpen) {
		if (item == 3) {
			teleDoorOpen = true;
			setObjectOnOff(3, false);
			setObjectOnOff(1, false);
			showPanelStep();
		}
	} else if (item == 4) {
		if (!teleportUsed)
			teleport();
	} else if (item == 2) {
		_animationRunning = false;
	}
}

bool MirvexEngine::openElevatorPanel(int x, int y, int side) {
	if (x < 0 || x >= kFeatureGrid || y < 0 || y >= kFeatureGrid || side < 0 || side >= kFeatureSlots)
		return false;
	// The elevators run on the station's reactor.
	if (corePower[1] <= 0)
		return false;
	const WallFeature f = _map.features[x][y][side];
	panelResult = 0;
	_panelDoor = 0;
	elevatorFloor = level - 1;
	if (!loadAnimation("elev"))
		return false;
	for (int item = 6; item <= 10; item++)
		setObjectOnOff(item, false);
	playAnimation();
	if (panelResult != 2 || elevatorFloor + 1 == level || elevatorFloor + 1 < 1 || elevatorFloor + 1 > kLevelCount)
		return true;
	const uint8 heading = (uint8)(_player.heading + 128), viewAngle = (uint8)(_player.viewAngle + 128);
	loadMap(elevatorFloor + 1);
	// Out of the car on the new floor, the other way round; the level's start when the cell the
	// feature names is not a free cell of the map.
	if (f.destX < kMapSize && f.destY < kMapSize && _map.robots[f.destX][f.destY] == 0) {
		if (_map.robots[_player.cellX][_player.cellY] == kPlayerMark)
			_map.robots[_player.cellX][_player.cellY] = 0;
		_player.cellX = f.destX;
		_player.cellY = f.destY;
		_player.x = (f.destX << 8) + 128;
		_player.y = (f.destY << 8) + 128;
		_map.robots[f.destX][f.destY] = kPlayerMark;
	}
	_player.heading = heading;
	_player.viewAngle = viewAngle;
	return true;
}

bool MirvexEngine::openTeleporterPanel(int x, int y) {
	_teleBooth[0] = x;
	_teleBooth[1] = y;
	teleDoorOpen = teleportUsed = false;
	const bool shown = loadAnimation("tele");
	if (shown)
		playAnimation();
	_teleBooth[0] = _teleBooth[1] = -1;
	return shown;
}

bool MirvexEngine::openPassagePanel(int x, int y, int side) {
	if (x < 0 || x >= kFeatureGrid || y < 0 || y >= kFeatureGrid || side < 0 || side >= kFeatureSlots)
		return false;
	const WallFeature &f = _map.features[x][y][side];
	const bool airlock = f.type == kFeatureAirlock;
	const bool mac = getPlatform() == Common::kPlatformMacintosh;
	panelResult = 0;
	_panelDoor = 0;
	if (airlock) {
		airlockWall[0] = x;
		airlockWall[1] = y;
		airlockWall[2] = side;
		airlockBreach = false;
		_panelDoor = f.closed ? 0 : 1;
	}
	if (loadAnimation(airlock ? "airlock" : "door")) {
		if (airlock) {
			// Lever and door show the airlock's state: frame 1 shut, their last frame open.
			for (int item : { mac ? 2 : 1, mac ? 3 : 2 })
				setObjectState(item, _panelDoor ? getAnimationStateCount(animSprites, item) : 1);
		} else if (mac) {
			setObjectState(3, 2);
		} else {
			setObjectState(2, 1);
		}
		playAnimation();
	}
	if (airlock) {
		airlockWall[0] = airlockWall[1] = airlockWall[2] = -1;
		if (airlockBreach) {
			terminateGame(true);
			return false;
		}
	}
	return panelResult != 0;
}

} // End of namespace Mirvex
