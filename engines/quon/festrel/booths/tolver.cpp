// Tolver's asteroid game: the car flies at a fixed x and is steered up and down; it catches
// the satellites it touches, and an asteroid in its lane costs it one caught satellite. Enough
// catches with a clear sky fly the car off to the right.

#include <string.h>

#include <algorithm>
#include <utility>

#include "common/endian.h"
#include "common/textconsole.h"
#include "common/util.h"

#include "quon/cdi/devices.h"
#include "quon/festrel/festrel.h"
#include "quon/resource.h"
#include "quon/xplib/xplib.h"

namespace Festrel {

using namespace Quon;

namespace {

// Satellites, asteroids and the car share this state; mode tells them apart and picks the rules
// they move by. Positions and speeds are in 256ths of a pixel, so 0x4000 is pixel 64 and a shift
// right by 8 gives the pixel. An entity without kActive is neither animated, moved, hit nor drawn.
typedef FestrelEngine::TolverEntityState Entity;

// The car's limits in 256ths of a pixel: x rests at 64 and flies off at 450; y runs from 38 down
// to 208 in play, or to 300 while the intro lifts the car into view. The top speed is 6 pixels a
// step.
constexpr int32 kCarX = 0x4000;
constexpr int32 kFlyOffX = 0x1C200;
constexpr int32 kTopY = 0x2600;
constexpr int32 kIntroBottomY = 0x12C00;
constexpr int32 kPlayBottomY = 0xD000;
constexpr int32 kMaxYSpeed = 0x600;
constexpr int16 kSoundRate = 22050;
constexpr int kAnimEntry = 6;
constexpr uint16 kRecordSize = 6;

// Animation entries: a picture reference (0 ends the list), then the duration in frames.
int16 animDuration(const byte *anim, int16 index) {
	// A null animation has duration 0, so callers need no test of their own. The 4 skips the
	// picture reference at the head of the 6-byte entry.
	return anim ? (int16)READ_UINT16(anim + index * kAnimEntry + 4) : 0;
}

uint32 animPicture(const byte *anim, int16 index) {
	return anim ? READ_UINT32(anim + index * kAnimEntry) : 0;
}

// The lane of a y position: the first threshold above it, or the lane count.
int16 laneOf(const Common::Array<uint16> &thresholds, int32 y) {
	// A threshold belongs to the lane below it on the screen. With thresholds 50 and 100, pixel 49
	// is lane 0, pixel 50 is lane 1 and pixel 120 gives 2, which is one past the last lane, so
	// callers must allow for that value.
	for (uint i = 0; i < thresholds.size(); i++)
		if ((int32)thresholds[i] > (y >> 8))
			return (int16)i;
	return (int16)thresholds.size();
}

// Per lane a cursor byte and a shuffled permutation of the path numbers.
void fillSequences(XpLib &xp, Common::Array<byte> &out, int16 lanes, int16 paths) {
	// With no lanes or no paths the array stays empty, and nextPath() must then not be called. The
	// spawn methods test both counts first.
	out.clear();
	if (lanes < 1 || paths < 1)
		return;
	out.resize((uint)(lanes * (paths + 1)));
	for (int l = 0; l < lanes; l++) {
		// Each lane owns paths + 1 bytes. With 3 paths, lane 2 starts at byte 8: its cursor is
		// there and its path numbers are in bytes 9 to 11.
		byte *seq = &out[(uint)(l * (paths + 1))];
		seq[0] = 0;
		for (int j = 0; j < paths; j++)
			seq[1 + j] = (byte)j;
		// Swapping keeps each number in the lane exactly once, whatever the random values are.
		for (int j = 0; j < paths; j++)
			std::swap(seq[1 + j], seq[1 + xp.getRandom((uint16)paths)]);
	}
}

// The next path number of a lane's sequence.
int16 nextPath(Common::Array<byte> &seqs, int16 lane, int16 paths) {
	// Walks the lane's permutation in a circle, so all its paths are flown before one repeats.
	// With 3 paths and the cursor at 2, byte 3 is read and the cursor goes back to 0. Needs at
	// least one path, because the cursor is taken modulo that count.
	byte *seq = &seqs[(uint)(lane * (paths + 1))];
	const int16 path = seq[1 + seq[0]];
	seq[0] = (byte)((seq[0] + 1) % paths);
	return path;
}

} // End of anonymous namespace

int16 FestrelEngine::tolverLevelWord(int index) const {
	return _tolverLevelWords[index];
}

// Builds the entity list from level words that readTolverTables() has already matched against the
// tables. It must run after that, since setting an animation mode looks up the animation lists.
bool FestrelEngine::setUpTolverEntities() {
	// The kind count is a divisor below and the size of the deck, so it has to be at least 1.
	if (_tolverLevelWords[kTolverSatKinds] < 1) {
		warning("FestrelEngine::initTolverLevel(): The number of object types is not valid");
		return false;
	}
	const int16 lanesS = tolverLevelWord(kTolverSatLanes), lanesA = tolverLevelWord(kTolverAstLanes);
	fillSequences(*_xp, _tolverSatSequences, lanesS, tolverLevelWord(kTolverSatPaths));
	fillSequences(*_xp, _tolverAstSequences, lanesA, tolverLevelWord(kTolverAstPaths));
	const int16 s = MAX<int16>(tolverLevelWord(kTolverSatellites), 0);
	// A level without asteroids still gets one. readTolverTables() applies the same minimum, so
	// the asteroid animations and boxes exist for it.
	const int16 a = MAX<int16>(tolverLevelWord(kTolverAsteroids), 1);
	// The satellites, the asteroids and the car are counted and indexed in signed words.
	if ((int32)s + a + 1 > 0x7FFF) {
		warning("FestrelEngine::initTolverLevel(): The level counts %d satellites and %d asteroids", s, a);
		return false;
	}
	// The list order is satellites, asteroids, car. With 10 satellites and 3 asteroids, the
	// asteroids start at 10, the car is 13 and the count is 14. Hit tests, the win test and
	// drawing rely on this order.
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
	// The car starts at pixel 300, below the range of play, and tolverIntroStep() makes it climb
	// from there.
	car->y = kIntroBottomY;
	setTolverAnimMode(car, Entity::kCarFlying);

	const int16 kinds = tolverLevelWord(kTolverSatKinds);
	Common::Array<int16> deck((uint)kinds);
	for (int i = 0; i < kinds; i++)
		deck[i] = i;
	for (int j = 0; j < s; j++) {
		// The deck is shuffled anew for each run of satellites as long as the kind count, so kinds
		// are spread evenly. With 4 kinds and 10 satellites it is shuffled at 0, 4 and 8, and the
		// last two satellites still differ in kind.
		if (j % kinds == 0)
			for (int i = 0; i < kinds; i++)
				std::swap(deck[i], deck[_xp->getRandom((uint16)kinds)]);
		setSatelliteAnimMode(_tolverEntities[j].get(), Entity::kSatellite, deck[j % kinds]);
	}
	// Asteroids get a permutation of 0 to a - 1, so no two share a kind. This is why their
	// animation and box tables need one entry per asteroid.
	Common::Array<int16> rocks((uint)a);
	for (int i = 0; i < a; i++)
		rocks[i] = i;
	for (int i = 0; i < a; i++)
		std::swap(rocks[i], rocks[_xp->getRandom((uint16)a)]);
	for (int j = 0; j < a; j++)
		setAsteroidAnimMode(_tolverEntities[s + j].get(), Entity::kAsteroid, rocks[j]);

	// A countdown of 1 makes the first satellite due in the first step after the intro, while the
	// first asteroid gets a full random wait.
	_tolverSatCountdown = 1;
	_tolverSatSearch = _tolverAstSearch = _tolverReturnSearch = 0;
	_tolverAstCountdown = getRandomAsteroidWait();
	_tolverCaught = 0;
	// saveTolverRecord() writes nothing until this is set, so a level that failed to load can't
	// overwrite the saved progress.
	_tolverLevelLoaded = true;
	return true;
}

void FestrelEngine::freeTolverEntities() {
	_tolverEntities.clear();
	_tolverCatchSounds.clear();
	_tolverSatSequences.clear();
	_tolverAstSequences.clear();
	_tolverLevelLoaded = false;
	// The sound slots may point into _tolverCatchSounds, which was just cleared, so they must be
	// emptied too.
	_tolverCurrent = _tolverLoop = _tolverPending = _tolverPendingLoop = nullptr;
}

void FestrelEngine::setTolverAnimMode(TolverEntityState *entity, int16 mode) {
	entity->mode = mode;
	entity->kind = 0;
	// For the car the mode is also the index into its three animations. Another mode gives no
	// animation and so no picture.
	entity->animation = mode >= 0 && mode < 3 ? _tolverCarAnims[mode] : nullptr;
	entity->frameIndex = 0;
	entity->frameCountdown = animDuration(entity->animation, 0);
}

void FestrelEngine::setSatelliteAnimMode(TolverEntityState *entity, int16 mode, int16 kind) {
	entity->mode = mode;
	// A caught satellite returns before the kind is touched: the kind argument is ignored and the
	// old one stays. tolverHitTests() needs it for the catch sound, and confirmAsteroidHitTest()
	// to put the same satellite back.
	if (mode == Entity::kCaught) {
		entity->flags &= ~Entity::kActive;
		return;
	}
	entity->kind = kind;
	// A kind outside the table leaves the entity without an animation; it then has duration 0 and
	// no picture, but can still move.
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

// The wait is the delay plus a random part below the range: delay 30 and range 20 give 30 to 49
// steps. A range of 0 or less adds nothing and draws no random number.
int16 FestrelEngine::getRandomSatelliteWait() {
	const int16 range = tolverLevelWord(kTolverSatRange);
	return (int16)((uint16)tolverLevelWord(kTolverSatDelay) + (range > 0 ? _xp->getRandom((uint16)range) : 0));
}

int16 FestrelEngine::getRandomAsteroidWait() {
	const int16 range = tolverLevelWord(kTolverAstRange);
	return (int16)((uint16)tolverLevelWord(kTolverAstDelay) + (range > 0 ? _xp->getRandom((uint16)range) : 0));
}

// Despite its name this picks the lane of a new satellite: it reads the satellite lanes and
// thresholds, and spawnSatellite() calls it.
int16 FestrelEngine::getRandomAsteroidRow() {
	// Chosen among the lanes outside the car's exclusion band; when the band covers them all,
	// the lane farthest from the car.
	const int16 lanes = tolverLevelWord(kTolverSatLanes);
	const int16 car = laneOf(_tolverSatThresholds, tolverCar()->y);
	const int16 band = tolverLevelWord(kTolverSatExclusion);
	Common::Array<int16> allowed;
	// With 8 lanes, the car in lane 3 and a band of 1, lanes 2 to 4 are left out and one of 0, 1,
	// 5, 6 and 7 is drawn. The car's lane may equal the lane count when it is below the last
	// threshold; the comparison still works then.
	for (int l = 0; l < lanes; l++)
		if (l < car - band || l > car + band)
			allowed.push_back(l);
	if (!allowed.empty())
		return allowed[_xp->getRandom((uint16)allowed.size())];
	// With 3 lanes the half is 1, so a car in lane 0 sends the satellite to lane 2, and a car in
	// lane 1 or beyond sends it to lane 0.
	return car < lanes / 2 ? (int16)(lanes - 1) : 0;
}

// An asteroid is launched in the lane the car is in at that moment, so a car that stays put is in
// its way.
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
	// The callers keep the index after the last hit, which can equal the count. The remainder
	// brings it back to 0.
	start = (int16)(start % count);
	for (int n = 0; n < count; n++) {
		const int16 i = (int16)((start + n) % count);
		// The mode test keeps a search for satellites from returning caught ones, which are idle
		// as well.
		if (list[i]->mode == mode && !list[i]->active())
			return i;
	}
	return -1;
}

} // End of anonymous namespace

// Puts the next idle entity of a mode on the next path of the lane. The caller must have checked
// that lanes and paths are at least 1 and that the lane is within the table. False means nothing
// was launched, and callers then try again one step later.
bool FestrelEngine::launchTolverEntity(int16 mode, int16 &search, int16 lane, Common::Array<byte> &sequences,
                                       int16 paths, const LanePaths &table) {
	const int16 i = findIdle(_tolverEntities, search, mode);
	if (i < 0)
		return false;
	// Searching on from the next entry lets the entities take turns. The sum still fits a signed
	// word because the list is held to 0x7FFF entries.
	search = (int16)(i + 1);
	// The path number is used up even if the path turns out to be empty, so the next try moves on
	// to another one.
	const int16 path = nextPath(sequences, lane, paths);
	Entity *e = _tolverEntities[i].get();
	e->path = table.path(lane, path);
	// A path is a word with its number of points, then an x and a y word in pixels for each point.
	// One without points would give no start position.
	if (!e->path || (int16)READ_UINT16(e->path) < 1)
		return false;
	e->pathStep = 0;
	// Path points are whole pixels, so they are multiplied by 256 to match the units of x and y.
	e->x = (int16)READ_UINT16(e->path + 2) * 256;
	e->y = (int16)READ_UINT16(e->path + 4) * 256;
	e->flags |= Entity::kActive;
	return true;
}

bool FestrelEngine::spawnSatellite() {
	int flying = 0;
	// Counts satellites in flight; each true condition adds 1. Caught ones are in another mode and
	// don't count against the limit.
	for (const auto &e : _tolverEntities)
		flying += e->mode == Entity::kSatellite && e->active();
	const int16 lanes = tolverLevelWord(kTolverSatLanes), paths = tolverLevelWord(kTolverSatPaths);
	// The idle search is done here as well, before the launch, because the lane argument of the
	// launch draws a random number that would be wasted if no satellite were free.
	if (flying >= kTolverMaxSatellites || lanes < 1 || paths < 1 ||
	    findIdle(_tolverEntities, _tolverSatSearch, Entity::kSatellite) < 0)
		return false;
	return launchTolverEntity(Entity::kSatellite, _tolverSatSearch, getRandomAsteroidRow(), _tolverSatSequences, paths,
	                          _tolverSatPaths);
}

bool FestrelEngine::spawnAsteroid() {
	// One asteroid flies at a time: while one is active, the launch is refused and the countdown
	// stays due.
	for (const auto &e : _tolverEntities)
		if (e->mode == Entity::kAsteroid && e->active())
			return false;
	const int16 lanes = tolverLevelWord(kTolverAstLanes), paths = tolverLevelWord(kTolverAstPaths);
	if (lanes < 1 || paths < 1)
		return false;
	return launchTolverEntity(Entity::kAsteroid, _tolverAstSearch, getAsteroidRow(), _tolverAstSequences, paths,
	                          _tolverAstPaths);
}

// Takes one caught satellite away again: it goes back to satellite mode but stays inactive, so a
// later spawn can launch it. False means none was caught, and the caller must then leave the count
// alone.
bool FestrelEngine::confirmAsteroidHitTest() {
	const int16 i = findIdle(_tolverEntities, _tolverReturnSearch, Entity::kCaught);
	if (i < 0)
		return false;
	_tolverReturnSearch = (int16)(i + 1);
	Entity *e = _tolverEntities[i].get();
	setSatelliteAnimMode(e, Entity::kSatellite, e->kind);
	return true;
}

// Sets the car's climbing speed by its height and returns false once it has arrived. The car slows
// as it rises, from 6 pixels a step down to 1, and stops above pixel 135.
bool FestrelEngine::tolverIntroStep() {
	Entity *car = tolverCar();
	const int32 h = car->y >> 8;
	static const struct {
		int32 from, speed;
	} kClimb[] = { { 209, -0x600 }, { 189, -0x500 }, { 169, -0x400 }, { 159, -0x300 }, { 149, -0x200 }, { 135, -0x100 } };
	// The first entry reached wins, so the table must run from the largest height to the smallest.
	// At pixel 195 the first entry fails and the second gives 5 pixels a step.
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
		// The position is kept before moveTolverEntities() changes it, which is why animation runs
		// ahead of movement in a step.
		e->previousX = e->x;
		e->previousY = e->y;
		e->flags &= ~Entity::kWrapped;
		// A duration of 0 lasts one step, just as 1 does, since the countdown is lowered before it
		// is tested.
		if (--e->frameCountdown <= 0 && e->animation) {
			e->frameIndex++;
			if (animPicture(e->animation, e->frameIndex) == 0) {
				// The 0 reference ends the list, so the animation starts over. kWrapped marks this
				// for the current step only; the next pass clears it.
				e->frameIndex = 0;
				e->flags |= Entity::kWrapped;
			}
			e->frameCountdown = animDuration(e->animation, e->frameIndex);
		}
		// The catch and hit animations play once and then hand back to flying. Until then
		// tolverHitTests() lets the car catch nothing.
		if ((e->mode == Entity::kCarCatching || e->mode == Entity::kCarHit) && (e->flags & Entity::kWrapped))
			setTolverAnimMode(e, Entity::kCarFlying);
	}
}

// Moves the active entities one step: the car by speed and acceleration, the others along their
// path points. Returns true once the completed car has reached the right limit, which ends the
// game loop.
bool FestrelEngine::moveTolverEntities(bool intro, bool complete) {
	bool flownOff = false;
	for (const auto &p : _tolverEntities) {
		Entity *e = p.get();
		if (!e->active())
			continue;
		if (e->mode <= Entity::kCarHit) {
			// The position takes the old speed before the acceleration is added, so steering shows
			// in the position one step later.
			e->x += e->xSpeed;
			e->y += e->ySpeed;
			e->xSpeed += e->xAccel;
			e->ySpeed += e->yAccel;
			// Both limits are kCarX until the level is complete, which pins the car's x.
			// Afterwards the right limit opens.
			e->x = CLIP<int32>(e->x, kCarX, complete ? kFlyOffX : kCarX);
			e->y = CLIP<int32>(e->y, kTopY, intro ? kIntroBottomY : kPlayBottomY);
			e->ySpeed = CLIP<int32>(e->ySpeed, -kMaxYSpeed, kMaxYSpeed);
			if (complete) {
				// With the acceleration of 2 pixels set by tolverWinTest(), a car at rest has
				// covered n * (n - 1) pixels after n steps: 380 after 20 and 420 after 21. The 386
				// pixels to the limit are therefore reached in step 21.
				flownOff = e->x > kFlyOffX - 1;
			} else if (e->ySpeed <= 0) {
				// The flying sounds have priority 0, so during a stronger sound the request is
				// left waiting. It is repeated each step, and the one that fits the car's last
				// direction takes over at the end.
				if (_tolverCurrent != &_tolverClimbSound)
					playTolverSound(&_tolverClimbSound, &_tolverClimbSound);
			} else if (_tolverCurrent != &_tolverFallSound) {
				playTolverSound(&_tolverFallSound, &_tolverFallSound);
			}
		} else {
			e->pathStep++;
			// Point 0 was set at the launch. A path of 3 points is thus followed for steps 1 and
			// 2, and step 3 retires the entity.
			if (e->path && e->pathStep < (int16)READ_UINT16(e->path)) {
				e->x = (int16)READ_UINT16(e->path + 2 + 4 * e->pathStep) * 256;
				e->y = (int16)READ_UINT16(e->path + 4 + 4 * e->pathStep) * 256;
			} else {
				// Only the active flag goes; the mode stays, so findIdle() can find the entity for
				// another flight.
				e->flags &= ~Entity::kActive;
			}
		}
	}
	return flownOff;
}

namespace {

// The hit rectangle at the entity's position and its current picture's offsets.
Common::Rect boxOf(const Entity &e, const Common::Rect &hit, const byte *picture) {
	int16 x = (int16)(e.x >> 8), y = (int16)(e.y >> 8);
	// Without a picture the rectangle lies at the bare position, with no offsets added.
	if (picture) {
		x = (int16)(x + QuonEngine::pictureShort(picture, QuonEngine::kPictureX));
		y = (int16)(y + QuonEngine::pictureShort(picture, QuonEngine::kPictureY));
	}
	return Common::Rect((int16)(x + hit.left), (int16)(y + hit.top), (int16)(x + hit.right), (int16)(y + hit.bottom));
}

const Common::Rect &boxByKind(const Common::Array<Common::Rect> &boxes, int16 kind) {
	// The result is a reference, so the empty rectangle must outlive the call, hence static.
	static const Common::Rect kNone;
	return kind >= 0 && (uint)kind < boxes.size() ? boxes[kind] : kNone;
}

} // End of anonymous namespace

// Tests the satellites and asteroids against the car after all have moved. _tolverCaught must stay
// equal to the number of entities in caught mode, so both change together here.
void FestrelEngine::tolverHitTests() {
	Entity *car = tolverCar();
	// The box is taken once, before a catch can switch the car to another animation, so all tests
	// of a step use the same box.
	const Common::Rect carBox = boxOf(*car, _tolverCarBox, tolverPicture(*car));
	for (int i = 0; i < _tolverCarIndex; i++) {
		Entity *e = _tolverEntities[i].get();
		if (!e->active())
			continue;
		// A catch puts the car in catching mode, so a second satellite touched in the same step is
		// passed over until the animation has played.
		if (e->mode == Entity::kSatellite && car->mode == Entity::kCarFlying) {
			if (!boxOf(*e, boxByKind(_tolverSatBoxes, e->kind), tolverPicture(*e)).intersects(carBox))
				continue;
			setTolverAnimMode(car, Entity::kCarCatching);
			setSatelliteAnimMode(e, Entity::kCaught, 0);
			_tolverCaught++;
			// A catch launches the next satellite at once. If none can start, the countdown of 1
			// tries again in the next step.
			_tolverSatCountdown = spawnSatellite() ? getRandomSatelliteWait() : 1;
			if ((uint)e->kind < _tolverCatchSounds.size())
				playTolverSound(&_tolverCatchSounds[e->kind], nullptr);
		} else if (e->mode == Entity::kAsteroid && car->mode <= Entity::kCarCatching) {
			if (!boxOf(*e, boxByKind(_tolverAstBoxes, e->kind), tolverPicture(*e)).intersects(carBox))
				continue;
			setTolverAnimMode(car, Entity::kCarHit);
			// The count drops only if a satellite was really put back, so it can't fall below 0.
			if (confirmAsteroidHitTest())
				_tolverCaught--;
			playTolverSound(&_tolverHitSound, nullptr);
			// An asteroid hit ends the pass. Satellites come first in the list, so one caught in
			// this very step counts before the hit: 3 becomes 4 and then 3 again.
			return;
		}
	}
}

// Ends the level when enough is caught, no stronger sound is playing or waiting, and nothing but
// the car is in flight. Until all hold, the test is repeated each step, and a hit in the meantime
// can lower the count again.
bool FestrelEngine::tolverWinTest() {
	if (_tolverCaught < tolverLevelWord(kTolverSatellites))
		return false;
	const byte winPriority = _tolverWinSound.priority;
	// Catch and hit sounds have priority 6 and the win sound 3, so the win waits for them to
	// finish.
	if ((_tolverCurrent && _tolverCurrent->priority > winPriority) || (_tolverPending && _tolverPending->priority > winPriority))
		return false;
	for (int i = 0; i < _tolverCarIndex; i++)
		if (_tolverEntities[i]->active())
			return false;
	Entity *car = tolverCar();
	// The car now speeds up to the right by 2 pixels a step. Its vertical speed is no longer
	// changed, as steering is ignored from here on.
	car->xAccel = 0x200;
	car->yAccel = 0;
	playTolverSound(&_tolverWinSound, nullptr);
	return true;
}

// One game step: steer and spawn, animate, move, then test hits and the win on the new positions.
// intro and complete belong to the caller and change here. True means the car has flown off.
bool FestrelEngine::tolverPlayStep(int32 input, bool &intro, bool &complete) {
	Entity *car = tolverCar();
	if (intro) {
		// Steering breaks off the intro. The same step then limits y to the range of play, so a
		// car still at pixel 250 jumps to 208. No countdown runs while the intro lasts.
		intro = input == 0 && tolverIntroStep();
	} else if (!complete) {
		// The PC controller gives -1, 0 or +1, the CD-i pointer its motion.
		car->yAccel = _isCDi ? (input / 4) * 0x100 : input * 0x300;
		// A countdown that a wait of 0 took below zero is due as well.
		if (--_tolverSatCountdown <= 0)
			_tolverSatCountdown = spawnSatellite() ? getRandomSatelliteWait() : 1;
		if (--_tolverAstCountdown <= 0)
			_tolverAstCountdown = spawnAsteroid() ? getRandomAsteroidWait() : 1;
	}
	for (const auto &p : _tolverEntities)
		if (p->active())
			p->input = _isCDi ? _tolverController.direction : input;
	animateTolverEntities();
	const bool flownOff = moveTolverEntities(intro, complete);
	// Once complete, the car can't be hit, and the win test must not run again, as it would
	// restart the win sound.
	if (!complete) {
		tolverHitTests();
		complete = tolverWinTest();
	}
	return flownOff;
}

// Asks for a sound and the loop to follow it (null: none). Two nulls empty all the slots and
// silence the game.
void FestrelEngine::playTolverSound(SoundInfo *first, SoundInfo *loop) {
	// A request weaker than the waiting one is dropped; one of equal priority replaces it.
	if (first && _tolverPending && first->priority < _tolverPending->priority)
		return;
	_tolverPending = first;
	_tolverPendingLoop = loop;
	// A current sound of the same or lower priority is cut off, its loop too. A stronger one plays
	// on and the request waits: a hit at 6 is not cut by the climbing sound at 0.
	if (!_tolverCurrent || !first || _tolverCurrent->priority <= first->priority) {
		_tolverLoop = _tolverCurrent = nullptr;
		// The PC starts the new sound here. On CD-i the emptied slots are enough, because
		// maintainTolverSound() starts the waiting sound at its next call.
		if (!_isCDi) {
			_xp->stopSound();
			if (_tolverPending)
				updateTolverSound();
		}
	}
}

void FestrelEngine::updateTolverSound() {
	// A loop plays on until a request empties it; only then does the waiting sound take over.
	bool loopTaken = false;
	if (_tolverLoop) {
		_tolverCurrent = _tolverLoop;
	} else {
		_tolverCurrent = _tolverPending;
		if (_tolverPending) {
			_tolverLoop = _tolverPendingLoop;
			loopTaken = _tolverLoop != nullptr;
			_tolverPending = _tolverPendingLoop = nullptr;
		}
	}
	// From then on each finished sound adds one copy of the loop, so the two spare copies stay
	// ahead.
	if (_tolverCurrent && _tolverCurrent->data) {
		_xp->playSound(_tolverCurrent->data, _tolverCurrent->size, kSoundRate);
		// Two spare copies keep a taken-over loop going without a gap.
		for (int i = 0; loopTaken && _tolverLoop->data && i < 2; i++)
			_xp->playSound(_tolverLoop->data, _tolverLoop->size, kSoundRate);
	}
}

void FestrelEngine::saveTolverRecord() {
	if (!_tolverLevelLoaded)
		return;
	// The record holds the catches, the level and the scene, in this order.
	_tolverSaved[0] = _tolverCaught;
	if (_tolverCaught >= tolverLevelWord(kTolverSatellites)) {
		// A won level moves both on, but the level stops at 9 while the scene goes round: level 9
		// and scene 9 become level 9 and scene 0. The catches start again at 0.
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
	// vLoad() is given no size, so the buffer has the full store size and not just the 6 bytes
	// used here.
	byte record[kStoreSize] = {};
	// Cleared first, so a failed load means level 0, scene 0 and no catches.
	memset(_tolverSaved, 0, sizeof(_tolverSaved));
	if (!vLoad(record, "TolverBE"))
		return;
	for (int i = 0; i < 3; i++)
		_tolverSaved[i] = (int16)READ_UINT16(record + 2 * i);
}


// --- The game's archive ---

namespace {

// Game-group members by their PC number.
enum {
	kBackdrop = 0,
	kBackdropSmall = 1,
	// The first of three members in a row, one for each car mode.
	kCarAnims = 16,
	kCarRect = 19,
	kFallSound = 20,
	kClimbSound = 21,
	kHitSound = 22,
	kStartSound = 23,
	kWinSound = 24,
	kHelpObjects = 31,
	kHelpSequence = 32
};

// Level and scene members.
enum {
	kLevelDesc = 0,
	kSatThresholds = 1,
	kAstThresholds = 2,
	kSatPathTable = 39,
	kAstPathTable = 60,
	kSceneColors = 0,
	kSceneCycle = 1,
	kSatAnimTable = 18,
	kSatRectTable = 25,
	// The first of a row with one sound per satellite kind: kind 3 uses member 29. Twelve kinds
	// fit before the asteroid table at 38.
	kCatchSounds = 26,
	kAstAnimTable = 38,
	kAstRectTable = 42
};

constexpr int16 kBoothShow = 7;
// Two colour lists of 28 bytes, at 18 and 46, fill the record up to 74. At 4 bytes each, a list
// has room for 7 colours.
constexpr int kHelpRecord = 74;
constexpr int kLevelBytes = 24;
constexpr uint16 kHelpFileNumber = 0xBBAC;

int16 memberId(int16 group, int16 member) {
	// The group is the high byte and the member the low byte: group 22 with member 39 is 0x1627. A
	// member number must stay below 256 or it would change the group.
	return (int16)(group << 8 | member);
}

// The bytes from p to the end of the loaded member that holds it (0: none does).
uint32 bytesHeld(const QUONLib *lib, const byte *p) {
	for (const QUONGroupEntry &g : lib->groups)
		for (const QUONMemberEntry &m : g.members)
			if (m.data && p >= m.data && p < m.data + m.size)
				return (uint32)(m.data + m.size - p);
	return 0;
}

// An animation whose end entry lies inside its member, else null: the players walk to it.
const byte *heldAnim(const QUONLib *lib, const byte *anim) {
	if (!anim)
		return nullptr;
	const uint32 held = bytesHeld(lib, anim);
	// Tests whole entries only: with 20 bytes held, those at 0, 6 and 12.
	for (uint32 off = 0; off + kAnimEntry <= held; off += kAnimEntry)
		if (READ_UINT32(anim + off) == 0)
			return anim;
	warning("FestrelEngine::initTolverLevel(): An animation runs past its member");
	return nullptr;
}

} // End of anonymous namespace

int16 FestrelEngine::tolverMember(int16 pcMember) const {
	// The CD-i game group is numbered one lower from 16 on, so PC member 22 is 21 there. Members
	// of the level and scene groups are used without this shift.
	return (int16)(_isCDi && pcMember >= 16 ? pcMember - 1 : pcMember);
}

byte *FestrelEngine::tolverPicture(const TolverEntityState &e) const {
	if (!e.animation || !animPicture(e.animation, e.frameIndex))
		return nullptr;
	// A member too short for a picture's header is no picture.
	byte *picture = getResolvedPtr(e.animation, e.frameIndex * kAnimEntry);
	// Callers must expect null: boxOf() then leaves out the picture's offsets.
	return picture && memberBytes(picture) >= kPictureHeaderSize ? picture : nullptr;
}

void FestrelEngine::swapTolverFrameArray() {
	swapFrameList("swapTolverFrameArray");
}

void FestrelEngine::swapFrameList(const char *routine) {
	QUONMemberEntry *m = praxLoadedMember(routine);
	if (!m)
		return;
	bool ended = false;
	uint32 off = 0;
	for (; off + kAnimEntry <= m->size; off += kAnimEntry) {
		// Turns the entry from big-endian into host order in place, so this must run exactly once
		// per loaded member.
		WRITE_UINT16(m->data + off + 4, READ_BE_UINT16(m->data + off + 4));
		// 0 ends the list (it is no reference to the archive's first member).
		const uint32 reference = READ_BE_UINT32(m->data + off);
		if (reference == 0 || reference == 0xFFFFFFFF) {
			WRITE_UINT32(m->data + off, 0);
			ended = true;
		} else {
			resolveIt(m->data + off);
		}
	}
	// The players walk a list to its 0 reference: a list without one ends at its last entry.
	if (!ended && off >= kAnimEntry) {
		warning("FestrelEngine::%s(): The animation has no end entry", routine);
		// The last whole entry is given up as the end mark. A list of two entries without an end
		// keeps its first picture.
		WRITE_UINT32(m->data + off - kAnimEntry, 0);
	}
}

void FestrelEngine::swapTolverHelpEntry() {
	QUONMemberEntry *m = praxLoadedMember("swapTolverHelpEntry");
	if (!m)
		return;
	for (uint32 off = 0; off + kHelpRecord <= m->size; off += kHelpRecord) {
		byte *r = m->data + off;
		WRITE_UINT32(r + 0, READ_BE_UINT32(r + 0));
		WRITE_UINT32(r + 8, READ_BE_UINT32(r + 8));
		// The word at 16 is the colour count, so it must be swapped before it is read below.
		for (int w = 12; w <= 16; w += 2)
			WRITE_UINT16(r + w, READ_BE_UINT16(r + w));
		if (!_isCDi) {
			int16 count = (int16)READ_UINT16(r + 16);
			if (count < 0 || count > 7) {
				warning("FestrelEngine::swapTolverHelpEntry(): The colour count %d is cut to 7", count);
				count = count < 0 ? 0 : 7;
			}
			unpackColors(count, r + 18);
			unpackColors(count, r + 46);
		}
		resolveIt(r + 4);
	}
}

void FestrelEngine::swapTolverThresholds() {
	QUONMemberEntry *m = praxLoadedMember("swapTolverThresholds");
	if (!m)
		return;
	// At most the first 12 words are swapped, and an odd byte at the end is left alone.
	for (uint32 off = 0; off + 2 <= m->size && off < (uint32)kLevelBytes; off += 2)
		WRITE_UINT16(m->data + off, READ_BE_UINT16(m->data + off));
}

static FestrelEngine *tolverEngine() {
	return static_cast<FestrelEngine *>(Quon::g_engine);
}

// The callback tables take plain functions without arguments, so these three reach the engine
// through the global pointer.
void swapTolverFrameArrayCb() { tolverEngine()->swapTolverFrameArray(); }
void swapTolverHelpEntryCb() { tolverEngine()->swapTolverHelpEntry(); }
void swapTolverThresholdsCb() { tolverEngine()->swapTolverThresholds(); }

void FestrelEngine::fillTolverCallbacks() {
	_tolverTypeLoadCallbacks[25] = swapTolverFrameArrayCb;
	_tolverTypeLoadCallbacks[26] = swapTolverHelpEntryCb;
	_tolverTypeLoadCallbacks[27] = swapTolverThresholdsCb;
	// The same three callbacks sit two type numbers higher in the CD-i table.
	_cdiTables[1].typeLoad[27] = swapTolverFrameArrayCb;
	_cdiTables[1].typeLoad[28] = swapTolverHelpEntryCb;
	_cdiTables[1].typeLoad[29] = swapTolverThresholdsCb;
}

// --- The side show ---

int16 FestrelEngine::tolverGame(int16) {
	if (_isCDi && !_gamesLib) {
		warning("FestrelEngine::tolverGame(): The minigame library is not open");
		return kBoothShow;
	}
	int16 previousTimeOut = 0;
	if (!_isCDi)
		previousTimeOut = _xp->setInactivityTimer(30);
	int16 result = kBoothShow;
	if (initTolver()) {
		if (_isCDi && _cdiPointer)
			_cdiPointer->setSteeringAllowed(true);
		result = playTolver();
		if (_isCDi && _cdiPointer)
			_cdiPointer->setSteeringAllowed(false);
	} else {
		tellGameNotStarted(gameFileName(_games[kTolver].lib, "tolver.qnb"));
	}
	// Runs after a failed start as well: initTolver() returns early without undoing its work and
	// leaves the release to this call.
	cleanUpTolver();
	if (!_isCDi)
		_xp->setInactivityTimer(previousTimeOut);
	return result;
}

bool FestrelEngine::initTolver() {
	QUONLib *&lib = _games[kTolver].lib;
	const int16 group = _isCDi ? 21 : 0;
	if (_isCDi) {
		// With 50 frames a second and a reload of 4, or 60 and 5, a game step comes about 12 times
		// a second, close to the rate of 12 given to the PC scene.
		_curIntState->countdownReload = _palMode ? 4 : 5;
		// On CD-i the library is shared with the other games and merely borrowed, so
		// cleanUpTolver() must not close it.
		lib = _gamesLib;
	} else if (!openQUONLib(&lib, &_games[kTolver].callbacks, assetPath("tolver.qnb"))) {
		return false;
	}
	if (!lib || !getQUONGroup(lib, memberId(group, 0), 1))
		return false;
	// Tells cleanUpTolver() that there is a game group to free.
	_tolverGroupLoaded = true;
	auto member = [&](int16 pc) { return memberAddr(lib, memberId(group, tolverMember(pc))); };
	_tolverBackdrop = member((_isCDi || _displayMode == 0) ? kBackdrop : kBackdropSmall);
	for (int i = 0; i < 3; i++)
		_tolverCarAnims[i] = heldAnim(lib, member((int16)(kCarAnims + i)));
	_tolverCarBox = Common::Rect();
	const byte *rect = member(kCarRect);
	// The member holds left, top, width and height: 10, 5, 40, 20 becomes a rectangle from (10, 5)
	// to (50, 25).
	if (rect && memberSize(lib, memberId(group, tolverMember(kCarRect))) >= 8)
		_tolverCarBox = Common::Rect((int16)READ_UINT16(rect), (int16)READ_UINT16(rect + 2),
		                             (int16)(READ_UINT16(rect) + READ_UINT16(rect + 4)),
		                             (int16)(READ_UINT16(rect + 2) + READ_UINT16(rect + 6)));
	_tolverHelpObjects = member(kHelpObjects);
	_tolverHelpSequence = member(kHelpSequence);

	if (_isCDi) {
		_tolverHelpOpen = 0;
		if (_dsInitialized && openHelpRtf(&_tolverHelpFile, "tolver.rtf", kHelpFileNumber, &_tolverHelpBuffers[0],
		                                  &_tolverHelpBuffers[1], &_tolverHelpSet, advanceHelpAnimationCb))
			_tolverHelpOpen = 1;
		_tolverFlashPeriod = _palMode ? 25 : 30;
		_tolverFlashCounter = 0;
	}

	_tolverSoundSequence = 0;
	// The priorities rank a hit (6) above the start and win sounds (3), and these above the flying
	// sounds (0).
	const struct {
		int16 member;
		SoundInfo *info;
		byte priority;
	} sounds[] = { { kHitSound, &_tolverHitSound, 6 },
		           { kClimbSound, &_tolverClimbSound, 0 },
		           { kFallSound, &_tolverFallSound, 0 },
		           { kStartSound, &_tolverStartSound, 3 },
		           { kWinSound, &_tolverWinSound, 3 } };
	for (const auto &snd : sounds)
		getTolverSoundInfo(lib, memberId(group, tolverMember(snd.member)), snd.info, snd.priority);
	_tolverCurrent = _tolverLoop = _tolverPending = _tolverPendingLoop = nullptr;

	loadTolverRecord();
	// A record from elsewhere with a level or scene out of the game's ten starts afresh.
	if (_tolverSaved[1] < 0 || _tolverSaved[1] > 9 || _tolverSaved[2] < 0 || _tolverSaved[2] > 9) {
		warning("FestrelEngine::initTolver(): The saved level %d and scene %d are not valid", _tolverSaved[1],
		        _tolverSaved[2]);
		_tolverSaved[0] = _tolverSaved[1] = _tolverSaved[2] = 0;
	}
	// The level and scene pick the group numbers, so they are checked before this call.
	if (!initTolverLevel(_tolverSaved[1], _tolverSaved[2]))
		return false;
	// The catches of the earlier visit: the first satellites of the list, never more than there are.
	_tolverCaught = 0;
	// Must follow initTolverLevel(), which builds the entities and resets the count. With 5
	// catches saved and 3 satellites in the level, the loop stops at 3.
	while (_tolverCaught < _tolverSaved[0] && _tolverCaught < _tolverFirstAsteroid) {
		setSatelliteAnimMode(_tolverEntities[_tolverCaught].get(), Entity::kCaught, 0);
		_tolverCaught++;
	}

	const GameScene scene = { _tolverBackdrop, _tolverColors, _tolverColorsSize, _tolverCycle, _tolverCycles, 12 };
	_tolverIdleLimit = showGameScene(scene, &FestrelEngine::drawFlyingObjects);
	_tolverIdleCount = 0;
	return true;
}

// Shows backdrop, colours and first objects, and starts the colour cycle. Returns the idle limit
// for the CD-i loop.
int32 FestrelEngine::showGameScene(const GameScene &scene, void (FestrelEngine::*draw)()) {
	if (_isCDi) {
		// A reload of 0 would divide by zero below, so it counts as 1.
		const int16 reload = _curIntState->countdownReload ? _curIntState->countdownReload : 1;
		byte *vp0 = viewPortAt(0), *vp1 = viewPortAt(1);
		if (vp1)
			setUpViewPort(vp1, scene.backdrop, nullptr, setUpSaveRectCb, nullptr, restoreSaveRectCb);
		if (vp0)
			setUpViewPort(vp0, nullptr, nullptr, setUpFillRectCb, nullptr, restoreFillRectCb);
		QuonEngine::stopCycle();
		// The writes to bytes 6 to 8 need a colour member of at least 9 bytes.
		if (scene.colors && scene.colorsSize >= 9) {
			scene.colors[6] = 0;
			scene.colors[7] = 255;
			scene.colors[8] = 0;
			startFade(scene.colors);
		}
		(this->*draw)();
		setFlip(vp1);
		setFlip(vp0);
		flipPage();
		waitFlip();
		if (scene.cycle)
			startCycleCDi(scene.cycle, 0);
		// Thirty seconds of game frames, in 256ths of a frame.
		return ((_palMode ? 50 * 256 : 60 * 256) / reload) * 30;
	}
	waitEvent(kXPEventTimer);
	_xp->stopCycle();
	_xp->setTransparency(false);
	displayColors(scene.colors, 1, 0);
	displayPic(scene.backdrop, (int16)_screenX, (int16)_screenY, 0);
	_xp->updateDisplay();
	_xp->setTransparency(true);
	displayColors(scene.colors, 0, 0);
	displayColors(scene.colors, 1, 1);
	displayPic(scene.backdrop, (int16)_screenX, (int16)_screenY, 1);
	(this->*draw)();
	_xp->updateDisplay();
	_xp->startCycle(scene.cycles);
	_xp->setFrameRate(scene.frameRate);
	// The PC notices idling through its inactivity event and doesn't use this limit.
	return 0;
}

void FestrelEngine::cleanUpTolver() {
	QUONLib *&lib = _games[kTolver].lib;
	// Copied before saving, because saveTolverRecord() moves the level and scene on after a win,
	// while the groups to free are those of the level just played.
	const int16 level = _tolverSaved[1], scene = _tolverSaved[2];
	// A level that failed to load has no descriptor, so it is neither saved nor released a second
	// time.
	const bool loaded = _tolverLevelDesc != nullptr;
	if (loaded)
		saveTolverRecord();
	if (_isCDi)
		QuonEngine::stopCycle();
	else
		_xp->stopCycle();
	// Comes after saving, since it clears the entities and the loaded flag that saving depends on.
	if (loaded)
		termTolverLevel(level, scene);
	if (_isCDi)
		closeTolverHelpRtf();
	if (lib && _tolverGroupLoaded)
		freeQUONGroup(lib, memberId(_isCDi ? 21 : 0, 0), 1);
	_tolverGroupLoaded = false;
	_tolverBackdrop = _tolverHelpObjects = _tolverHelpSequence = nullptr;
	_tolverHoverObject = _tolverFlashObject = nullptr;
	for (auto &a : _tolverCarAnims)
		a = nullptr;
	_tolverCarBox = Common::Rect();
	_tolverCurrent = _tolverLoop = _tolverPending = _tolverPendingLoop = nullptr;
	if (_isCDi) {
		lib = nullptr;
	} else {
		if (lib)
			closeQUONLib(&lib);
		_xp->setFrameRate(0);
		_xp->fillDisplay(0, 0);
		_xp->updateDisplay();
	}
}

namespace {

// The references of a table member, each resolved; false when the member holds fewer.
bool readRefs(const QuonEngine &e, const byte *table, uint32 size, int16 count, Common::Array<const byte *> &out) {
	out.clear();
	// The negative count is ruled out first, as it would turn into a huge unsigned size. A count
	// of 0 passes if the table exists.
	if (count < 0 || !table || size < 4u * (uint32)count)
		return false;
	for (int i = 0; i < count; i++)
		out.push_back(e.getResolvedPtr(table, 4 * i));
	return true;
}

// Host-order words of a member; false when it holds fewer.
bool readWords(const byte *data, uint32 size, int16 count, Common::Array<uint16> &out) {
	out.clear();
	if (count < 0 || !data || size < 2u * (uint32)count)
		return false;
	for (int i = 0; i < count; i++)
		out.push_back(READ_UINT16(data + 2 * i));
	return true;
}

} // End of anonymous namespace

// Reads the level's and scene's tables and returns false as soon as one is shorter than the level
// words demand. Missing animations or rectangles are tolerated: they become null or empty.
bool FestrelEngine::readTolverTables(int16 levelGroup, int16 sceneGroup) {
	QUONLib *lib = _games[kTolver].lib;
	auto addr = [&](int16 g, int16 m) { return memberAddr(lib, memberId(g, m)); };
	auto size = [&](int16 g, int16 m) { return memberSize(lib, memberId(g, m)); };
	const int16 satLanes = tolverLevelWord(kTolverSatLanes), astLanes = tolverLevelWord(kTolverAstLanes);
	const int16 satPaths = tolverLevelWord(kTolverSatPaths), astPaths = tolverLevelWord(kTolverAstPaths);
	const int16 kinds = tolverLevelWord(kTolverSatKinds);
	const int16 rocks = MAX<int16>(tolverLevelWord(kTolverAsteroids), 1);
	if (!readWords(addr(levelGroup, kSatThresholds), size(levelGroup, kSatThresholds), satLanes, _tolverSatThresholds) ||
	    !readWords(addr(levelGroup, kAstThresholds), size(levelGroup, kAstThresholds), astLanes, _tolverAstThresholds))
		return false;
	// Per lane a table of one point list per path; a path number is a byte.
	const struct {
		int16 member, lanes, paths;
		LanePaths *out;
	} pathTables[] = { { kSatPathTable, satLanes, satPaths, &_tolverSatPaths },
		               { kAstPathTable, astLanes, astPaths, &_tolverAstPaths } };
	// Lanes may share a path table, so each distinct one is read once and every lane keeps its
	// index. Lanes using A, B, A store two tables and, if A sorts first, the indexes 0, 1, 0.
	for (const auto &t : pathTables) {
		Common::Array<const byte *> lanes, distinct;
		if (!readRefs(*this, addr(levelGroup, t.member), size(levelGroup, t.member), t.lanes, lanes) || t.paths < 0 ||
		    (uint)t.paths > kMostPathsPerLane || !holdLaneTables(lanes, (uint)t.paths, true, "initTolverLevel", &distinct))
			return false;
		t.out->clear();
		for (const byte *laneTable : distinct) {
			t.out->tables.push_back(Common::Array<const byte *>());
			readRefs(*this, laneTable, memberBytes(laneTable), t.paths, t.out->tables.back());
		}
		for (const byte *laneTable : lanes)
			t.out->laneTable.push_back(
			    (uint16)(std::lower_bound(distinct.begin(), distinct.end(), laneTable, laneTableOrder) - distinct.begin()));
	}
	if (!readRefs(*this, addr(sceneGroup, kSatAnimTable), size(sceneGroup, kSatAnimTable), kinds, _tolverSatAnims) ||
	    !readRefs(*this, addr(sceneGroup, kAstAnimTable), size(sceneGroup, kAstAnimTable), rocks, _tolverAstAnims))
		return false;
	// An animation without an end is replaced by null here, so the animation step can walk to the
	// end entry without a bounds test.
	for (auto *anims : { &_tolverSatAnims, &_tolverAstAnims })
		for (const byte *&a : *anims)
			a = heldAnim(lib, a);
	const struct {
		int16 member, count;
		Common::Array<Common::Rect> *out;
	} boxTables[] = { { kSatRectTable, kinds, &_tolverSatBoxes }, { kAstRectTable, rocks, &_tolverAstBoxes } };
	for (const auto &t : boxTables) {
		Common::Array<const byte *> rects;
		if (!readRefs(*this, addr(sceneGroup, t.member), size(sceneGroup, t.member), t.count, rects))
			return false;
		t.out->clear();
		for (const byte *r : rects)
			t.out->push_back(r && bytesHeld(lib, r) >= 8 ? Common::Rect((int16)READ_UINT16(r), (int16)READ_UINT16(r + 2),
			                                  (int16)(READ_UINT16(r) + READ_UINT16(r + 4)),
			                                  (int16)(READ_UINT16(r + 2) + READ_UINT16(r + 6)))
			                   : Common::Rect());
	}
	return true;
}

bool FestrelEngine::initTolverLevel(int16 level, int16 scene) {
	QUONLib *lib = _games[kTolver].lib;
	const int16 base = _isCDi ? 22 : 1;
	// Level and scene groups alternate. On the PC, level 3 is group 7 and scene 5 is group 12; on
	// CD-i they are 28 and 33, after the game group 21.
	const int16 levelGroup = (int16)(2 * level + base), sceneGroup = (int16)(2 * scene + base + 1);
	if (!getQUONGroup(lib, memberId(levelGroup, 0), 1))
		return false;
	if (!getQUONGroup(lib, memberId(sceneGroup, 0), 1)) {
		// The level group is already held, so it has to be given back when the scene group fails.
		freeQUONGroup(lib, memberId(levelGroup, 0), 1);
		return false;
	}
	_tolverLevelDesc = memberAddr(lib, memberId(levelGroup, kLevelDesc));
	_tolverColors = memberAddr(lib, memberId(sceneGroup, kSceneColors));
	_tolverColorsSize = memberSize(lib, memberId(sceneGroup, kSceneColors));
	_tolverCycle = memberAddr(lib, memberId(sceneGroup, kSceneCycle));
	if (!_isCDi && _tolverCycle)
		quonCycleToXPCycle(_tolverCycle, _tolverCycles);
	// Cleared first, so a descriptor that is too short leaves a kind count of 0 and is refused
	// below.
	for (int16 &w : _tolverLevelWords)
		w = 0;
	if (_tolverLevelDesc && memberSize(lib, memberId(levelGroup, kLevelDesc)) >= (uint32)kLevelBytes)
		for (int i = 0; i < kTolverLevelWords; i++)
			_tolverLevelWords[i] = (int16)READ_UINT16(_tolverLevelDesc + 2 * i);
	if (!_tolverLevelDesc || _tolverLevelWords[kTolverSatKinds] < 1) {
		warning("FestrelEngine::initTolverLevel(): The number of object types is not valid");
		termTolverLevel(level, scene);
		return false;
	}
	// The lanes, paths and kinds of the descriptor index the level's tables: they must hold them.
	if (!readTolverTables(levelGroup, sceneGroup)) {
		warning("FestrelEngine::initTolverLevel(): The tables of level %d and scene %d do not hold what the level counts",
		        level, scene);
		termTolverLevel(level, scene);
		return false;
	}
	if (!setUpTolverEntities()) {
		termTolverLevel(level, scene);
		return false;
	}
	const int16 kinds = tolverLevelWord(kTolverSatKinds);
	_tolverCatchSounds.clear();
	// Sized once before use: playTolverSound() keeps pointers to these entries, and a later resize
	// could move them.
	_tolverCatchSounds.resize((uint)kinds);
	for (int k = 0; k < kinds; k++)
		getTolverSoundInfo(lib, memberId(sceneGroup, (int16)(kCatchSounds + k)), &_tolverCatchSounds[k], 6);
	return true;
}

void FestrelEngine::termTolverLevel(int16 level, int16 scene) {
	QUONLib *lib = _games[kTolver].lib;
	// The entities point into the groups' data, so they go before the groups are freed.
	freeTolverEntities();
	const int16 base = _isCDi ? 22 : 1;
	if (lib) {
		freeQUONGroup(lib, memberId((int16)(2 * scene + base + 1), 0), 1);
		freeQUONGroup(lib, memberId((int16)(2 * level + base), 0), 1);
	}
	// Without the descriptor, cleanUpTolver() knows that no level is loaded.
	_tolverLevelDesc = _tolverColors = _tolverCycle = nullptr;
	_tolverColorsSize = 0;
	_tolverSatThresholds.clear();
	_tolverAstThresholds.clear();
	_tolverSatPaths.clear();
	_tolverAstPaths.clear();
	_tolverSatAnims.clear();
	_tolverAstAnims.clear();
	_tolverSatBoxes.clear();
	_tolverAstBoxes.clear();
}

// --- The game loop ---

int16 FestrelEngine::playTolver() {
	int16 result = 0;
	int32 input = 0;
	bool intro = true, first = true, complete = false, leave = false;
	if (_isCDi) {
		ccReadController(0, &_tolverController);
		ccReadController(0, &_tolverController);
	} else {
		// A result of 0 from the help means the player leaves. This return comes before the
		// controller is enabled, so there is nothing to undo.
		if (_tolverShowHelp && helpTolver() == 0)
			return kBoothShow;
		_xp->setInactivityTimer(30);
		_xp->enableController();
	}
	while (!shouldQuit()) {
		if (_isCDi) {
			const ControllerRecord &c = _tolverController;
			ccReadController(0, &_tolverController);
			if (c.direction != -1 || (c.button1 & 4) || (c.button2 & 4))
				_tolverIdleCount = 0;
			// Each step counts 256, the unit of the limit from showGameScene().
			_tolverIdleCount += 256;
			if (_tolverShowHelp || _tolverIdleCount >= _tolverIdleLimit || (c.button1 & 1) || (c.button2 & 1)) {
				// Once all satellites are caught the help stays closed, so it can't interrupt the
				// win.
				if (_tolverCaught < tolverLevelWord(kTolverSatellites) && helpTolver() == 0) {
					result = kBoothShow;
					leave = true;
				}
				_tolverIdleCount = 0;
			}
			input = c.dy;
			if (!leave)
				maintainTolverSound();
		} else {
			uint32 value = 0;
			byte *data = nullptr;
			// Takes all waiting events before the step. input lives outside the loop, so the last
			// joystick value holds until a new one comes.
			while (!shouldQuit()) {
				// Held steering may bring no new event, so it restarts the inactivity timer
				// itself.
				if (input != 0)
					_xp->setInactivityTimer(30);
				const int16 type = _xp->getEvent(0, value, &data);
				if (!type)
					break;
				if (type == kXPEventButtonDown || type == kXPEventInactivity) {
					if (!complete && helpTolver() == 0) {
						result = kBoothShow;
						leave = true;
					}
				} else if (type == kXPEventJoystick) {
					// The low word is signed: 0xFFFF becomes -1.
					input = (int16)(value & 0xFFFF);
				} else if (type == kXPEventSoundDone) {
					updateTolverSound();
				}
			}
		}
		if (leave)
			break;

		drawFlyingObjects();
		if (_isCDi) {
			setFlip(viewPortAt(0));
			flipPage();
		} else {
			_xp->updateDisplay();
		}
		if (intro && first)
			playTolverSound(&_tolverStartSound, _isCDi ? nullptr : &_tolverClimbSound);
		first = false;
		// The win result is set in the step that completes the level, but the loop goes on until
		// the car has flown off.
		const bool wasComplete = complete;
		leave = tolverPlayStep(input, intro, complete);
		if (complete && !wasComplete)
			result = kWinALetter;
		if (_isCDi)
			waitFlip();
	}
	// An unfinished game is silenced at once; after a win the win sound is left alone here.
	if (!complete)
		playTolverSound(nullptr, nullptr);
	if (_isCDi) {
		// This wait ends because the win sound has no loop, and a completed step asks for no
		// flying sounds.
		while ((_tolverCurrent || _tolverPending) && !shouldQuit()) {
			waitFrame(1);
			maintainTolverSound();
		}
		abortSoundMap();
	} else {
		_xp->stopSound();
		_xp->disableController();
	}
	return result;
}

void FestrelEngine::drawFlyingObjects() {
	// On CD-i the objects go to viewport 0, apart from the backdrop in viewport 1.
	byte *target = _isCDi ? viewPortAt(0) : nullptr;
	if (!_isCDi)
		_xp->fillDisplay(0, 0);
	// The list holds the satellites, then the asteroids, then the car: the car is drawn on top.
	for (const auto &p : _tolverEntities) {
		if (!p->active())
			continue;
		byte *picture = tolverPicture(*p);
		const int16 x = (int16)(p->x >> 8), y = (int16)(p->y >> 8);
		if (!_isCDi)
			displayPic(picture, x, y, 0);
		else if (picture && target)
			drawPic(picture, target, x, y);
	}
}

// --- Sound ---

void FestrelEngine::getTolverSoundInfo(QUONLib *lib, int16 member, SoundInfo *info, byte priority) {
	*info = SoundInfo();
	info->data = memberAddr(lib, member);
	info->priority = priority;
	info->sequence = _tolverSoundSequence++;
	// CD-i sounds are timed by a frame count, while the PC needs the size in bytes to play them.
	if (_isCDi)
		info->frames = info->data ? soundMapFrames(lib, info->data) : 0;
	else
		info->size = memberSize(lib, member);
}

void FestrelEngine::maintainTolverSound() {
	maintainSoundSlots(_tolverCurrent, _tolverLoop, _tolverPending, _tolverPendingLoop);
}

// The CD-i counterpart of updateTolverSound(): no event reports the end of a sound, so a countdown
// per call stands in for it.
void FestrelEngine::maintainSoundSlots(SoundInfo *&current, SoundInfo *&loop, SoundInfo *&pending,
                                       SoundInfo *&pendingLoop) {
	// A sound of 3 frames ends at the third call after its start, and the next one begins in that
	// same call.
	if (current && --current->countdown <= 0)
		current = nullptr;
	SoundInfo *next = nullptr;
	// The loop comes before the waiting sound, so a waiting sound gets its turn only when there is
	// no loop.
	if (!current && loop) {
		next = loop;
	} else if (!current && pending) {
		next = pending;
		loop = pendingLoop;
		pending = pendingLoop = nullptr;
	}
	if (next) {
		current = next;
		// Set at each start, because a looping sound uses the same record again with its countdown
		// run out.
		next->countdown = next->frames;
		if (next->data)
			playSoundMap(next->data);
	}
}

} // End of namespace Festrel
