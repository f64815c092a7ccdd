// Saved games: "MVXS", a big-endian 16-bit version, the game state, the player, every level as
// last seen, the visited cells and a sized block for the battle state.

#include "mirvex/mirvex.h"

#include "common/memstream.h"
#include "common/stream.h"

#include "mirvex/level_file.h"

namespace Mirvex {

namespace {

const uint16 kSaveVersion = 1;

void writeLocate(Common::WriteStream &out, const Locate &l) {
	out.writeByte(l.heading);
	out.writeByte(l.viewAngle);
	out.writeByte((byte)l.pitch);
	const int32 fields[] = { l.x, l.y, l.cellX, l.cellY, l.boundRight, l.boundLeft, l.boundBottom, l.boundTop,
	                         l.jawAngle, l.jawStep, l.health, l.kind, l.depth };
	for (int32 v : fields)
		out.writeSint32BE(v);
}

void readLocate(Common::ReadStream &in, Locate &l) {
	l.heading = in.readByte();
	l.viewAngle = in.readByte();
	l.pitch = (int8)in.readByte();
	int32 *fields[] = { &l.x, &l.y, &l.cellX, &l.cellY, &l.boundRight, &l.boundLeft, &l.boundBottom, &l.boundTop,
	                    &l.jawAngle, &l.jawStep, &l.health, &l.kind, &l.depth };
	for (int32 *v : fields)
		*v = in.readSint32BE();
}

// The scalar game state, in save order.
Common::Array<int32 *> stateFields(MirvexEngine &e) {
	Common::Array<int32 *> f;
	int32 *list[] = { &e.level, &e.gameMode, &e.coreIndex, &e.coreState[0], &e.coreState[1], &e.corePower[0],
	                  &e.corePower[1], &e.corePower[2], &e.power[0], &e.power[1], &e.power[2], &e.weapons, &e.armor,
	                  &e.orbit, &e.unlocked, &e._forklift, &e._carriedType };
	for (int32 *p : list)
		f.push_back(p);
	return f;
}

bool inRange(int32 v, int32 lo, int32 hi) {
	return v >= lo && v <= hi;
}

} // End of anonymous namespace

Common::Error MirvexEngine::saveGameStream(Common::WriteStream *stream, bool isAutosave) {
	(void)isAutosave;
	if (!stream)
		return Common::Error(Common::kWritingFailed);
	Common::WriteStream &out = *stream;
	out.write("MVXS", 4);
	out.writeUint16BE(kSaveVersion);
	for (int32 *v : stateFields(*this))
		out.writeSint32BE(*v);
	const byte options[] = { _crosshair, _manualTargetting, _dashboard, _automap };
	out.write(options, sizeof(options));
	writeLocate(out, _player);
	for (int i = 0; i < kLevelCount; i++) {
		const LevelMap &l = i == level - 1 ? _map : _levels[i];
		writeLevel(out, l);
		out.writeSint32BE(l.openAirlocks);
	}
	out.write(_visited, sizeof(_visited));
	// The battle state: nothing kept yet.
	out.writeUint32BE(0);
	return out.err() ? Common::Error(Common::kWritingFailed) : Common::Error(Common::kNoError);
}

Common::Error MirvexEngine::loadGameStream(Common::SeekableReadStream *stream) {
	if (!stream)
		return Common::Error(Common::kReadingFailed);
	// Everything is read into a copy first, so a damaged save leaves the game as it is.
	Common::SeekableReadStream &in = *stream;
	byte magic[4];
	if (in.read(magic, 4) != 4 || memcmp(magic, "MVXS", 4) != 0 || in.readUint16BE() != kSaveVersion)
		return Common::Error(Common::kReadingFailed, "not a saved game of this version");
	Common::Array<int32> state;
	for (uint i = 0; i < stateFields(*this).size(); i++)
		state.push_back(in.readSint32BE());
	byte options[4];
	in.read(options, sizeof(options));
	Locate player;
	readLocate(in, player);
	Common::Array<LevelMap> levels;
	levels.resize(kLevelCount);
	for (LevelMap &l : levels) {
		if (!readLevel(in, l))
			return Common::Error(Common::kReadingFailed, "truncated level");
		l.openAirlocks = MAX<int32>(0, in.readSint32BE());
	}
	Common::Array<byte> visited;
	visited.resize(sizeof(_visited));
	const uint32 visitedRead = in.read(visited.data(), visited.size());
	const uint32 battleSize = in.readUint32BE();
	if (in.eos() || in.err() || visitedRead != visited.size() || battleSize > in.size() - in.pos())
		return Common::Error(Common::kReadingFailed, "truncated");
	in.skip(battleSize);
	if (!inRange(state[0], 1, kLevelCount) || !inRange(player.cellX, 0, kMapSize - 1) || !inRange(player.cellY, 0, kMapSize - 1))
		return Common::Error(Common::kReadingFailed, "position out of range");

	Common::Array<int32 *> fields = stateFields(*this);
	for (uint i = 0; i < fields.size(); i++)
		*fields[i] = state[i];
	coreIndex = CLIP<int32>(coreIndex, 0, 1);
	for (int32 &p : power)
		p = MAX<int32>(p, 0);
	_crosshair = options[0];
	_manualTargetting = options[1];
	_dashboard = options[2];
	_automap = options[3];
	_player = player;
	for (int i = 0; i < kLevelCount; i++)
		_levels[i] = levels[i];
	_map = _levels[level - 1];
	const byte *v = visited.data();
	for (int l = 0; l < kLevelCount; l++)
		for (int x = 0; x < kMapSize; x++)
			for (int y = 0; y < kMapSize; y++)
				_visited[l][x][y] = *v++ ? 1 : 0;

	deleteAnimation();
	panelResult = _panelDoor = elevatorFloor = 0;
	airlockWall[0] = airlockWall[1] = airlockWall[2] = -1;
	airlockBreach = teleDoorOpen = teleportUsed = false;
	updateViewportLayout();
	return Common::Error(Common::kNoError);
}

} // End of namespace Mirvex
