// Tolver's asteroid game: the car flies at a fixed x and is steered up and down; it catches
// the satellites it touches, and an asteroid in its lane costs it one caught satellite. Enough
// catches with a clear sky fly the car off to the right.

#include <string.h>

#include <utility>

#include "common/endian.h"
#include "common/textconsole.h"
#include "common/util.h"

#include "quon/festrel/festrel.h"
#include "quon/xplib/xplib.h"

namespace Festrel {

using namespace Quon;

namespace {

typedef FestrelEngine::TolverEntityState Entity;

constexpr int32 kCarX = 0x4000;
constexpr int32 kFlyOffX = 0x1C200;
constexpr int32 kTopY = 0x2600;
constexpr int32 kIntroBottomY = 0x12C00;
constexpr int32 kPlayBottomY = 0xD000;
constexpr int32 kMaxYSpeed = 0x600;
constexpr int16 kSoundRate = 22050;
constexpr int kAnimEntry = 6;
constexpr uint16 kRecordSize = 6;

int16 animDuration(const byte *anim, int16 index) {
	return anim ? (int16)READ_UINT16(anim + index * kAnimEntry) : 0;
}

uint32 animPicture(const byte *anim, int16 index) {
	return anim ? READ_UINT32(anim + index * kAnimEntry + 2) : 0;
}

// The lane of a y position: the first threshold above it, or the lane count.
int16 laneOf(const Common::Array<uint16> &thresholds, int32 y) {
	for (uint i = 0; i < thresholds.size(); i++)
		if ((int32)thresholds[i] > (y >> 8))
			return (int16)i;
	return (int16)thresholds.size();
}

// Per lane a cursor byte and a shuffled permutation of the path numbers.
void fillSequences(XpLib &xp, Common::Array<byte> &out, int16 lanes, int16 paths) {
	out.clear();
	if (lanes < 1 || paths < 1)
		return;
	out.resize((uint)(lanes * (paths + 1)));
	for (int16 l = 0; l < lanes; l++) {
		byte *seq = &out[(uint)(l * (paths + 1))];
		seq[0] = 0;
		for (int16 j = 0; j < paths; j++)
			seq[1 + j] = (byte)j;
		for (int16 j = 0; j < paths; j++)
			std::swap(seq[1 + j], seq[1 + xp.getRandom((uint16)paths)]);
	}
}

// The next path number of a lane's sequence.
int16 nextPath(Common::Array<byte> &seqs, int16 lane, int16 paths) {
	byte *seq = &seqs[(uint)(lane * (paths + 1))];
	const int16 path = seq[1 + seq[0]];
	seq[0] = (byte)((seq[0] + 1) % paths);
	return path;
}

} // End of anonymous namespace

int16 FestrelEngine::tolverLevelWord(int index) const {
	return _tolverLevelWords[index];
}

bool FestrelEngine::setUpTolverEntities() {
	if (_tolverLevelWords[kTolverSatKinds] < 1) {
		warning("FestrelEngine::initTolverLevel(): The number of object types is not valid");
		return false;
	}
	const int16 lanesS = tolverLevelWord(kTolverSatLanes), lanesA = tolverLevelWord(kTolverAstLanes);
	fillSequences(*_xp, _tolverSatSequences, lanesS, tolverLevelWord(kTolverSatPaths));
	fillSequences(*_xp, _tolverAstSequences, lanesA, tolverLevelWord(kTolverAstPaths));
	const int16 s = MAX<int16>(tolverLevelWord(kTolverSatellites), 0);
	const int16 a = MAX<int16>(tolverLevelWord(kTolverAsteroids), 1);
	_tolverFirstAsteroid = s;
	_tolverCarIndex = (int16)(s + a);
	_tolverEntityCount = (int16)(s + a + 1);
	_tolverEntities.clear();
	_tolverEntities.resize((uint)_tolverEntityCount);
	for (auto &e : _tolverEntities)
		e.reset(new TolverEntityState());
	Entity *car = tolverCar();
	car->flags = Entity::kActive;
	car->x = kCarX;
	car->y = kIntroBottomY;
	setTolverAnimMode(car, Entity::kCarFlying);

	const int16 kinds = tolverLevelWord(kTolverSatKinds);
	Common::Array<int16> deck((uint)kinds);
	for (int16 i = 0; i < kinds; i++)
		deck[i] = i;
	for (int16 j = 0; j < s; j++) {
		if (j % kinds == 0)
			for (int16 i = 0; i < kinds; i++)
				std::swap(deck[i], deck[_xp->getRandom((uint16)kinds)]);
		setSatelliteAnimMode(_tolverEntities[j].get(), Entity::kSatellite, deck[j % kinds]);
	}
	Common::Array<int16> rocks((uint)a);
	for (int16 i = 0; i < a; i++)
		rocks[i] = i;
	for (int16 i = 0; i < a; i++)
		std::swap(rocks[i], rocks[_xp->getRandom((uint16)a)]);
	for (int16 j = 0; j < a; j++)
		setAsteroidAnimMode(_tolverEntities[s + j].get(), Entity::kAsteroid, rocks[j]);

	_tolverSatCountdown = 1;
	_tolverSatSearch = _tolverAstSearch = _tolverReturnSearch = 0;
	_tolverAstCountdown = getRandomAsteroidWait();
	_tolverCaught = 0;
	_tolverLevelLoaded = true;
	return true;
}

void FestrelEngine::freeTolverEntities() {
	_tolverEntities.clear();
	_tolverCatchSounds.clear();
	_tolverSatSequences.clear();
	_tolverAstSequences.clear();
	_tolverLevelLoaded = false;
	_tolverCurrent = _tolverLoop = _tolverPending = _tolverPendingLoop = nullptr;
}

void FestrelEngine::setTolverAnimMode(TolverEntityState *entity, int16 mode) {
	entity->mode = mode;
	entity->kind = 0;
	entity->animation = mode >= 0 && mode < 3 ? _tolverCarAnims[mode] : nullptr;
	entity->frameIndex = 0;
	entity->frameCountdown = animDuration(entity->animation, 0);
}

void FestrelEngine::setSatelliteAnimMode(TolverEntityState *entity, int16 mode, int16 kind) {
	entity->mode = mode;
	if (mode == Entity::kCaught) {
		entity->flags &= ~Entity::kActive;
		return;
	}
	entity->kind = kind;
	entity->animation = kind >= 0 && (uint)kind < _tolverSatAnims.size() ? _tolverSatAnims[kind] : nullptr;
	entity->frameIndex = 0;
	entity->frameCountdown = animDuration(entity->animation, 0);
}

void FestrelEngine::setAsteroidAnimMode(TolverEntityState *entity, int16 mode, int16 kind) {
	entity->mode = mode;
	entity->kind = kind;
	entity->animation = kind >= 0 && (uint)kind < _tolverAstAnims.size() ? _tolverAstAnims[kind] : nullptr;
	entity->frameIndex = 0;
	entity->frameCountdown = animDuration(entity->animation, 0);
}

int16 FestrelEngine::getRandomSatelliteWait() {
	const int16 range = tolverLevelWord(kTolverSatRange);
	return (int16)((uint16)tolverLevelWord(kTolverSatDelay) + (range > 0 ? _xp->getRandom((uint16)range) : 0));
}

int16 FestrelEngine::getRandomAsteroidWait() {
	const int16 range = tolverLevelWord(kTolverAstRange);
	return (int16)((uint16)tolverLevelWord(kTolverAstDelay) + (range > 0 ? _xp->getRandom((uint16)range) : 0));
}

int16 FestrelEngine::getRandomAsteroidRow() {
	// Chosen among the lanes outside the car's exclusion band; when the band covers them all,
	// the lane farthest from the car.
	const int16 lanes = tolverLevelWord(kTolverSatLanes);
	const int16 car = laneOf(_tolverSatThresholds, tolverCar()->y);
	const int16 band = tolverLevelWord(kTolverSatExclusion);
	Common::Array<int16> allowed;
	for (int16 l = 0; l < lanes; l++)
		if (l < car - band || l > car + band)
			allowed.push_back(l);
	if (!allowed.empty())
		return allowed[_xp->getRandom((uint16)allowed.size())];
	return car < lanes / 2 ? (int16)(lanes - 1) : 0;
}

int16 FestrelEngine::getAsteroidRow() {
	// A car below the last threshold takes the last lane.
	const int16 lane = laneOf(_tolverAstThresholds, tolverCar()->y);
	return MIN<int16>(lane, (int16)(tolverLevelWord(kTolverAstLanes) - 1));
}

namespace {

// From a start index, the first entity in a mode and not active (wrapping once), or -1.
int16 findIdle(const Common::Array<Common::ScopedPtr<Entity>> &list, int16 start, int16 mode) {
	const int16 count = (int16)list.size();
	if (count == 0)
		return -1;
	start = (int16)(start % count);
	for (int16 n = 0; n < count; n++) {
		const int16 i = (int16)((start + n) % count);
		if (list[i]->mode == mode && !list[i]->active())
			return i;
	}
	return -1;
}

} // End of anonymous namespace

bool FestrelEngine::launchTolverEntity(int16 mode, int16 &search, int16 lane, Common::Array<byte> &sequences,
                                       int16 paths, const Common::Array<Common::Array<const byte *>> &table) {
	const int16 i = findIdle(_tolverEntities, search, mode);
	if (i < 0)
		return false;
	search = (int16)(i + 1);
	const int16 path = nextPath(sequences, lane, paths);
	Entity *e = _tolverEntities[i].get();
	e->path = (uint)lane < table.size() && (uint)path < table[lane].size() ? table[lane][path] : nullptr;
	if (!e->path || (int16)READ_UINT16(e->path) < 1)
		return false;
	e->pathStep = 0;
	e->x = (int16)READ_UINT16(e->path + 2) * 256;
	e->y = (int16)READ_UINT16(e->path + 4) * 256;
	e->flags |= Entity::kActive;
	return true;
}

bool FestrelEngine::spawnSatellite() {
	int flying = 0;
	for (const auto &e : _tolverEntities)
		flying += e->mode == Entity::kSatellite && e->active();
	const int16 lanes = tolverLevelWord(kTolverSatLanes), paths = tolverLevelWord(kTolverSatPaths);
	if (flying >= kTolverMaxSatellites || lanes < 1 || paths < 1 ||
	    findIdle(_tolverEntities, _tolverSatSearch, Entity::kSatellite) < 0)
		return false;
	return launchTolverEntity(Entity::kSatellite, _tolverSatSearch, getRandomAsteroidRow(), _tolverSatSequences, paths,
	                          _tolverSatPaths);
}

bool FestrelEngine::spawnAsteroid() {
	for (const auto &e : _tolverEntities)
		if (e->mode == Entity::kAsteroid && e->active())
			return false;
	const int16 lanes = tolverLevelWord(kTolverAstLanes), paths = tolverLevelWord(kTolverAstPaths);
	if (lanes < 1 || paths < 1)
		return false;
	return launchTolverEntity(Entity::kAsteroid, _tolverAstSearch, getAsteroidRow(), _tolverAstSequences, paths,
	                          _tolverAstPaths);
}

bool FestrelEngine::confirmAsteroidHitTest() {
	const int16 i = findIdle(_tolverEntities, _tolverReturnSearch, Entity::kCaught);
	if (i < 0)
		return false;
	_tolverReturnSearch = (int16)(i + 1);
	Entity *e = _tolverEntities[i].get();
	setSatelliteAnimMode(e, Entity::kSatellite, e->kind);
	return true;
}

bool FestrelEngine::tolverIntroStep() {
	Entity *car = tolverCar();
	const int32 h = car->y >> 8;
	static const struct {
		int32 from, speed;
	} kClimb[] = { { 209, -0x600 }, { 189, -0x500 }, { 169, -0x400 }, { 159, -0x300 }, { 149, -0x200 }, { 135, -0x100 } };
	for (const auto &step : kClimb)
		if (h >= step.from) {
			car->ySpeed = step.speed;
			return true;
		}
	car->ySpeed = 0;
	return false;
}

void FestrelEngine::animateTolverEntities() {
	for (const auto &p : _tolverEntities) {
		Entity *e = p.get();
		if (!e->active())
			continue;
		e->previousX = e->x;
		e->previousY = e->y;
		e->flags &= ~Entity::kWrapped;
		if (--e->frameCountdown <= 0 && e->animation) {
			e->frameIndex++;
			if (animPicture(e->animation, e->frameIndex) == 0) {
				e->frameIndex = 0;
				e->flags |= Entity::kWrapped;
			}
			e->frameCountdown = animDuration(e->animation, e->frameIndex);
		}
		if ((e->mode == Entity::kCarCatching || e->mode == Entity::kCarHit) && (e->flags & Entity::kWrapped))
			setTolverAnimMode(e, Entity::kCarFlying);
	}
}

bool FestrelEngine::moveTolverEntities(bool intro, bool complete) {
	bool flownOff = false;
	for (const auto &p : _tolverEntities) {
		Entity *e = p.get();
		if (!e->active())
			continue;
		if (e->mode <= Entity::kCarHit) {
			e->x += e->xSpeed;
			e->y += e->ySpeed;
			e->xSpeed += e->xAccel;
			e->ySpeed += e->yAccel;
			e->x = CLIP<int32>(e->x, kCarX, complete ? kFlyOffX : kCarX);
			e->y = CLIP<int32>(e->y, kTopY, intro ? kIntroBottomY : kPlayBottomY);
			e->ySpeed = CLIP<int32>(e->ySpeed, -kMaxYSpeed, kMaxYSpeed);
			if (complete) {
				flownOff = e->x > kFlyOffX - 1;
			} else if (e->ySpeed <= 0) {
				if (_tolverCurrent != &_tolverClimbSound)
					playTolverSound(&_tolverClimbSound, &_tolverClimbSound);
			} else if (_tolverCurrent != &_tolverFallSound) {
				playTolverSound(&_tolverFallSound, &_tolverFallSound);
			}
		} else {
			e->pathStep++;
			if (e->path && e->pathStep < (int16)READ_UINT16(e->path)) {
				e->x = (int16)READ_UINT16(e->path + 2 + 4 * e->pathStep) * 256;
				e->y = (int16)READ_UINT16(e->path + 4 + 4 * e->pathStep) * 256;
			} else {
				e->flags &= ~Entity::kActive;
			}
		}
	}
	return flownOff;
}

namespace {

Common::Rect boxOf(const Entity &e, const Common::Rect &hit) {
	const int16 x = (int16)(e.x >> 8), y = (int16)(e.y >> 8);
	return Common::Rect((int16)(x + hit.left), (int16)(y + hit.top), (int16)(x + hit.right), (int16)(y + hit.bottom));
}

const Common::Rect &boxByKind(const Common::Array<Common::Rect> &boxes, int16 kind) {
	static const Common::Rect kNone;
	return kind >= 0 && (uint)kind < boxes.size() ? boxes[kind] : kNone;
}

} // End of anonymous namespace

void FestrelEngine::tolverHitTests() {
	Entity *car = tolverCar();
	const Common::Rect carBox = boxOf(*car, _tolverCarBox);
	for (int16 i = 0; i < _tolverCarIndex; i++) {
		Entity *e = _tolverEntities[i].get();
		if (!e->active())
			continue;
		if (e->mode == Entity::kSatellite && car->mode == Entity::kCarFlying) {
			if (!boxOf(*e, boxByKind(_tolverSatBoxes, e->kind)).intersects(carBox))
				continue;
			setTolverAnimMode(car, Entity::kCarCatching);
			setSatelliteAnimMode(e, Entity::kCaught, 0);
			_tolverCaught++;
			_tolverSatCountdown = spawnSatellite() ? getRandomSatelliteWait() : 1;
			if ((uint)e->kind < _tolverCatchSounds.size())
				playTolverSound(&_tolverCatchSounds[e->kind], nullptr);
		} else if (e->mode == Entity::kAsteroid && car->mode <= Entity::kCarCatching) {
			if (!boxOf(*e, boxByKind(_tolverAstBoxes, e->kind)).intersects(carBox))
				continue;
			setTolverAnimMode(car, Entity::kCarHit);
			if (confirmAsteroidHitTest())
				_tolverCaught--;
			playTolverSound(&_tolverHitSound, nullptr);
			return;
		}
	}
}

bool FestrelEngine::tolverWinTest() {
	if (_tolverCaught < tolverLevelWord(kTolverSatellites))
		return false;
	const byte winPriority = _tolverWinSound.priority;
	if ((_tolverCurrent && _tolverCurrent->priority > winPriority) || (_tolverPending && _tolverPending->priority > winPriority))
		return false;
	for (int16 i = 0; i < _tolverCarIndex; i++)
		if (_tolverEntities[i]->active())
			return false;
	Entity *car = tolverCar();
	car->xAccel = 0x200;
	car->yAccel = 0;
	playTolverSound(&_tolverWinSound, nullptr);
	return true;
}

bool FestrelEngine::tolverPlayStep(int32 input, bool &intro, bool &complete) {
	Entity *car = tolverCar();
	if (intro) {
		intro = input == 0 && tolverIntroStep();
	} else if (!complete) {
		car->yAccel = input * 0x300;
		// A countdown that a wait of 0 took below zero is due as well.
		if (--_tolverSatCountdown <= 0)
			_tolverSatCountdown = spawnSatellite() ? getRandomSatelliteWait() : 1;
		if (--_tolverAstCountdown <= 0)
			_tolverAstCountdown = spawnAsteroid() ? getRandomAsteroidWait() : 1;
	}
	for (const auto &p : _tolverEntities)
		if (p->active())
			p->input = input;
	animateTolverEntities();
	const bool flownOff = moveTolverEntities(intro, complete);
	if (!complete) {
		tolverHitTests();
		complete = tolverWinTest();
	}
	return flownOff;
}

void FestrelEngine::playTolverSound(SoundInfo *first, SoundInfo *loop) {
	if (first && _tolverPending && first->priority < _tolverPending->priority)
		return;
	_tolverPending = first;
	_tolverPendingLoop = loop;
	if (!_tolverCurrent || !first || _tolverCurrent->priority <= first->priority) {
		_xp->stopSound();
		_tolverLoop = _tolverCurrent = nullptr;
		if (_tolverPending)
			updateTolverSound();
	}
}

void FestrelEngine::updateTolverSound() {
	// The pending sound takes over; else the loop plays on.
	if (_tolverPending) {
		_tolverCurrent = _tolverPending;
		_tolverLoop = _tolverPendingLoop;
		_tolverPending = _tolverPendingLoop = nullptr;
	} else {
		_tolverCurrent = _tolverLoop;
	}
	if (_tolverCurrent && _tolverCurrent->data)
		_xp->playSound(_tolverCurrent->data, _tolverCurrent->size, kSoundRate);
}

void FestrelEngine::saveTolverRecord() {
	if (!_tolverLevelLoaded)
		return;
	_tolverSaved[0] = _tolverCaught;
	if (_tolverCaught >= tolverLevelWord(kTolverSatellites)) {
		_tolverSaved[1] = MIN<int16>((int16)(_tolverSaved[1] + 1), 9);
		_tolverSaved[2] = (int16)((_tolverSaved[2] + 1) % 10);
		_tolverSaved[0] = 0;
	}
	byte record[kRecordSize];
	for (int i = 0; i < 3; i++)
		WRITE_UINT16(record + 2 * i, (uint16)_tolverSaved[i]);
	if (!vSave(record, kRecordSize, "TolverBE"))
		warning("FestrelEngine::cleanUpTolver(): The record could not be saved");
}

void FestrelEngine::loadTolverRecord() {
	byte record[kStoreSize] = {};
	memset(_tolverSaved, 0, sizeof(_tolverSaved));
	if (!vLoad(record, "TolverBE"))
		return;
	for (int i = 0; i < 3; i++)
		_tolverSaved[i] = (int16)READ_UINT16(record + 2 * i);
}

} // End of namespace Festrel
