// Loading and freeing the close-up panel: its file, its colour row and the lift panel's load.

#include "mirvex/mirvex.h"

#include "common/macresman.h"
#include "common/memstream.h"
#include "common/substream.h"
#include "common/textconsole.h"

namespace Mirvex {

namespace {

// The panel colour table: codes are QuickDraw colour constants (negative), the level colour (0)
// or entries of the Macintosh colour table (1 to 144).
struct PanelColours {
	const char *names[3];
	Common::Array<int16> codes;
};

Common::Array<int16> repeat(int16 code, int n) {
	return Common::Array<int16>((size_t)n, code);
}

Common::Array<int16> join(std::initializer_list<Common::Array<int16>> parts) {
	Common::Array<int16> out;
	for (const Common::Array<int16> &p : parts)
		out.push_back(p);
	return out;
}

const Common::Array<PanelColours> &panelColourTable() {
	typedef Common::Array<int16> C;
	static const Common::Array<PanelColours> table = {
		{ { "desk" }, C({ 0, 59, -205, -273, -273, -273, -273, -30, -30, -137, -69, 58, 58, 58, 58, 58, 58, -30, 62, -137, -273, -273,
		                  -409, -30, -205, -30, -69 }) },
		{ { "vanity" }, C({ 0, 96, 103, -205, -273, -30, -69, -341, -409, -205, -137, -205, 96, -30, -69, 103 }) },
		{ { "reactor" }, join({ C({ 0, 79 }), repeat(-69, 12), repeat(-205, 12), C({ -273, -137, -30 }) }) },
		{ { "security" }, join({ C({ 0, 79 }), repeat(-69, 12), repeat(-205, 12), C({ -30, -205, -273, -273, -273, -273 }) }) },
		{ { "tele", "teleporter", "teleporter2" }, C({ 0, 93, 0, 94 }) },
		{ { "slides", "slideshow", "teleshow" }, C({ -30, 0, -30, -273, 72, -409, -137, -137 }) },
		{ { "controls" }, C({ 0, 79, -205, -69, -69, -409, -69, -341, 62 }) },
		{ { "lift", "lifter" }, C({ 0, 87, 93, 84, 90, 111, 0, -205, -205, -273, -273 }) },
		{ { "suit", "spacesuit" }, C({ 0, 81, -137, -137, -69, -69, 81, -30 }) },
		{ { "forklift" }, C({ 0, 86, 86, 86 }) },
		{ { "door" }, C({ 0, 15, 0, 16, -69 }) },
		{ { "bulkhead" }, C({ 0, 15, 0, 15, -69 }) },
		{ { "airlock" }, C({ 0, 15, 15, -205, 25 }) },
		{ { "elev", "elevator" }, C({ 0, 15, 0, 23, 23, -69 }) },
		{ { "elevator2" }, C({ 0, 15, 0, -137, 23, 23, -69, -69, -69, -69, -69 }) },
	};
	return table;
}

// The file tried when neither "name.pic" nor "name" opens.
const char *panelAlias(const Common::String &lower) {
	static const char *const kAliases[][2] = {
		{ "suit", "spacesuit" }, { "elev", "elevator" }, { "slides", "slideshow" }, { "lift", "lifter" }, { "tele", "teleporter" }
	};
	for (const auto &a : kAliases)
		if (lower == a[0])
			return a[1];
	return nullptr;
}

// The largest panel file kept in memory for play: panels of the game are some tens of kilobytes.
const int64 kMostKeptPanelBytes = 4 << 20;

// Opens the panel `name`'s file ("name.pic", "name" or its other name); null when none opens, told
// when `warn` is set.
Common::SeekableReadStream *openPanelNamed(const Common::String &name, bool warn) {
	Common::String lower = name;
	lower.toLowercase();
	Common::ScopedPtr<Common::SeekableReadStream> file(Common::MacResManager::openFileOrDataFork(Common::Path(name + ".pic", '/')));
	if (!file)
		file.reset(Common::MacResManager::openFileOrDataFork(Common::Path(name, '/')));
	if (!file && panelAlias(lower))
		file.reset(Common::MacResManager::openFileOrDataFork(Common::Path(panelAlias(lower), '/')));
	if (!file && warn)
		warning("Could not open animation file %s", name.c_str());
	return file.release();
}

// Reads the panel `name` from its file, which file names (its stream is read from where it
// stands); false when it is damaged, told when `warn` is set.
bool readPanelFrom(Common::SeekableReadStream *file, const Common::String &name, bool mac, PanelFile &panel, bool warn) {
	const Common::String fileName = file->getStreamName().empty() ? name + ".pic" : file->getStreamName();
	Common::SeekableReadStreamEndianWrapper in(file, mac, DisposeAfterUse::NO);
	if (!readPanelFile(in, mac, panel)) {
		if (warn)
			Common::fileWarning(fileName, "the animation file is damaged");
		return false;
	}
	return true;
}

} // End of anonymous namespace

Common::String MirvexEngine::readPassagePanels() {
	// Without its doors, airlocks and elevators the player cannot leave the first rooms.
	static const char *const kNeeded[] = { "door", "airlock", "elev" };
	const bool mac = getPlatform() == Common::kPlatformMacintosh;
	_passagePanels.clear();
	for (const char *name : kNeeded) {
		Common::ScopedPtr<Common::SeekableReadStream> file(openPanelNamed(name, false));
		PanelFile panel;
		if (!file || !readPanelFrom(file.get(), name, mac, panel, false))
			return name;
		// The file is kept: the panel opens later in play from its bytes, whatever has become of
		// the file since. One far larger than a panel (a sparse file, say) is read again instead.
		if (file->size() > kMostKeptPanelBytes)
			continue;
		KeptPanel kept;
		kept.name = name;
		kept.streamName = file->getStreamName();
		kept.bytes.resize((uint32)file->size());
		if (!file->seek(0) || file->read(kept.bytes.data(), kept.bytes.size()) != kept.bytes.size())
			return name;
		_passagePanels.push_back(kept);
	}
	return Common::String();
}

bool MirvexEngine::loadAnimation(const Common::String &name) {
	noteCall("loadAnimation " + name);
	animationName = name;
	animationColors.clear();
	Common::String lower = name;
	lower.toLowercase();
	for (const PanelColours &row : panelColourTable())
		for (const char *n : row.names)
			if (n && lower == n)
				animationColors = row.codes;

	const bool mac = getPlatform() == Common::kPlatformMacintosh;
	// Read whole before anything is replaced: a damaged file leaves the panel as it was.
	Common::ScopedPtr<Common::SeekableReadStream> file;
	for (const KeptPanel &kept : _passagePanels)
		if (kept.name == lower) {
			file.reset(new Common::MemoryReadStream(kept.bytes.data(), kept.bytes.size()));
			file->setStreamName(kept.streamName);
		}
	if (!file)
		file.reset(openPanelNamed(name, true));
	PanelFile panel;
	if (!file || !readPanelFrom(file.get(), name, mac, panel, true))
		return false;
	deleteAnimation();
	memcpy(topPattern, panel.topPattern, sizeof(topPattern));
	memcpy(bottomPattern, panel.bottomPattern, sizeof(bottomPattern));
	patternSplit = panel.patternSplit;
	hasBackground = panel.hasBackground;
	if (hasBackground) {
		backgroundBounds = panel.backgroundBounds;
		backgroundRect = panel.backgroundRect;
		backgroundMask = std::move(panel.backgroundMask);
		backgroundImage = std::move(panel.backgroundImage);
	}
	animPictures = std::move(panel.pictures);
	animSprites = std::move(panel.sprites);
	return true;
}

bool MirvexEngine::loadLiftAnimation(char ch) {
	int variant;
	switch (ch) {
	case '$':
		variant = 1;
		break;
	case '"':
	case '#':
		variant = 2;
		break;
	case '!':
		variant = 3;
		break;
	case '.':
		variant = 4;
		break;
	default:
		return false;
	}
	liftVariant = variant;
	return loadAnimation("lift");
}

void MirvexEngine::deleteAnimation() {
	noteCall("deleteAnimation");
	backgroundMask.reset();
	backgroundImage.reset();
	backgroundCache.reset();
	backgroundCacheKey = 0;
	animPictures.clear();
	animSprites.clear();
}

Common::ScopedPtr<Image> MirvexEngine::loadImage(Common::SeekableReadStreamEndian &stream) {
	return readPanelImage(stream, getPlatform() == Common::kPlatformMacintosh);
}

Common::Rect MirvexEngine::readRect(Common::SeekableReadStreamEndian &stream) {
	return readPanelRect(stream, getPlatform() == Common::kPlatformMacintosh);
}

void MirvexEngine::unpackBytes(Common::ReadStream &stream, byte *buffer, uint32 length) {
	uint32 written = 0;
	while (written < length) {
		const byte count = stream.readByte();
		const byte value = stream.readByte();
		// A stream that ends leaves the rest of the buffer 0.
		if (stream.eos() || stream.err())
			break;
		for (uint32 i = 0; i < count && written < length; i++)
			buffer[written++] = value;
	}
	if (written < length)
		memset(buffer + written, 0, length - written);
}

} // End of namespace Mirvex
