// The full-screen delta animation player: loads a KJRPDLTA resource in one of its three
// frame-rate variants, paints its frames' changed row runs into the background surface and
// plays the sound effects the script tied to frames.

#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "tovan/music.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"

namespace Tovan {

namespace {

const uint kDeltaMaxFrames = 512;
const uint kDeltaMaxStrips = 400;
const uint kDeltaMaxStripLength = 32768;
// Payload layout: magic, 4 unused bytes, frame count, three 4096-byte frame tables, palette.
const uint kDeltaTablesStart = 14;
const uint kDeltaTableSize = 4096;
const uint kDeltaPaletteStart = kDeltaTablesStart + 3 * kDeltaTableSize;

// Frames of the variant for the speed: every frame, about every second or every third one.
uint16 variantFrameCount(uint16 n, int speed) {
	if (speed == 1)
		return n;
	uint16 count = (uint16)((n + 1) / (speed == 2 ? 2 : 3));
	return count > 0 ? (uint16)(count - 1) : 0;
}

int16 readInt16LEAt(const Common::Array<unsigned char> &d, uint pos) {
	return (int16)(uint16)(d[pos] | (d[pos + 1] << 8));
}

uint16 readUint16LEAt(const Common::Array<unsigned char> &d, uint pos) {
	return (uint16)(d[pos] | (d[pos + 1] << 8));
}

} // End of anonymous namespace

void TovanEngine::DeltaAnimState::clear(int width, int height) {
	loaded = playing = false;
	frameCount = lastFrame = currentFrame = tickCount = 0;
	ticksPerFrame = 1;
	frames.clear();
	sfxEvents.clear();
	clipLeft = clipTop = 0;
	clipRight = (uint16)(width > 0 ? width - 1 : 0);
	clipBottom = (uint16)(height > 0 ? height - 1 : 0);
	palette = Graphics::Palette(256);
}

bool TovanEngine::loadDeltaAnimResource(uint8 index, uint16 objectId, bool fullSpeed) {
	uint32 offset = 0;
	if (!resolveResourceFileOffset(index, objectId, offset))
		return false;
	Common::SeekableReadStream &s = *_resourceStream;
	const int64 savedPos = s.pos();
	const int64 payload = (int64)offset + 4; // past the stored size, which is not needed

	s.seek(payload);
	char magic[8];
	if (s.read(magic, 8) != 8 || memcmp(magic, "KJRPDLTA", 8) != 0) {
		s.seek(savedPos);
		return false;
	}
	s.skip(4);
	const uint16 n = s.readUint16LE();
	if (n == 0 || n > kDeltaMaxFrames) {
		s.seek(savedPos);
		return false;
	}

	int speed = _deltaSpeedSetting;
	if (speed <= 0 || speed > 4 || fullSpeed)
		speed = 1;
	const uint table = speed == 1 ? 0 : (speed == 2 ? 1 : 2);
	s.seek(payload + kDeltaTablesStart + table * kDeltaTableSize);
	uint32 positions[kDeltaMaxFrames];
	for (uint i = 0; i < kDeltaMaxFrames; i++)
		positions[i] = s.readUint32LE();
	s.seek(payload + kDeltaPaletteStart);
	const uint16 count = variantFrameCount(n, speed);
	if (count == 0 || count > kDeltaMaxFrames) {
		s.seek(savedPos);
		return false;
	}

	// Sounds attached before the load belong to the animation about to play.
	Common::Array<DeltaSfxEvent> events = _deltaAnim.sfxEvents;
	clearDeltaAnim();
	_deltaAnim.sfxEvents = events;

	readPalette(s, _deltaAnim.palette);
	_deltaAnim.frames.resize(count);
	_deltaAnim.frameCount = count;
	_deltaAnim.loaded = true;

	// Damaged frames stay empty or are cut short; they never fail the load. Each frame reads its
	// strips anew, so frames whose positions name one block would read it again and again: what
	// the frames hold together is kept to a small multiple of the file's bytes, and a strip past
	// that ends its frame (told, naming the file).
	const uint64 budget = decodedBytesAllowed(s.size());
	uint64 held = 0;
	auto tellDamaged = [&](uint frame, const char *what) {
		Common::fileWarning(s, "the delta animation at 0x%x: frame %u %s", offset, frame + 1, what);
	};
	for (uint i = 0; i < count; i++) {
		const int64 pos = payload + positions[i];
		if (pos < 0 || pos >= s.size()) {
			tellDamaged(i, "lies past the file; it stays empty");
			continue;
		}
		s.seek(pos);
		const uint16 stripCount = s.readUint16LE();
		if (stripCount > kDeltaMaxStrips)
			tellDamaged(i, "counts more than 400 strips; it stays empty");
		if (stripCount == 0 || stripCount > kDeltaMaxStrips)
			continue;
		Common::Array<DeltaStrip> &strips = _deltaAnim.frames[i].strips;
		strips.resize(stripCount);
		for (uint k = 0; k < stripCount; k++) {
			strips[k].row = s.readUint16LE();
			const uint16 length = s.readUint16LE();
			if (length == 0 || length > kDeltaMaxStripLength) {
				tellDamaged(i, "has a strip of no length or longer than 32768 bytes; the rest of it is left out");
				break;
			}
			if (held + length > budget) {
				tellDamaged(i, "repeats what its other frames hold; the rest of it is left out");
				break;
			}
			held += length;
			strips[k].data.resize(length);
			if (s.read(strips[k].data.data(), length) != length) {
				strips[k].data.clear();
				tellDamaged(i, "is cut short by the end of the file");
				break;
			}
		}
	}
	s.seek(savedPos);
	return true;
}

bool TovanEngine::startDeltaPlayback(uint16 first, uint16 last, uint16 ticksPerFrame, bool setPalette) {
	DeltaAnimState &d = _deltaAnim;
	if (!d.loaded || d.frameCount == 0)
		return false;
	if (first == 0)
		first = 1;
	if (last == 0 || last > d.frameCount)
		last = d.frameCount;
	if (last < first)
		first = last;
	d.lastFrame = (uint16)(last - 1);
	d.currentFrame = (uint16)(first - 1);
	d.ticksPerFrame = ticksPerFrame ? ticksPerFrame : 1;
	d.tickCount = 0;
	d.playing = true;

	if (setPalette || first == 1) {
		_scenePalette = d.palette;
		_palette = d.palette;
		expandPalette6To8(_palette);
		if (g_system && g_system->getPaletteManager())
			g_system->getPaletteManager()->setPalette(_palette.data(), 0, 256);
	}

	playDeltaFrameSfx(d.currentFrame);
	if (d.currentFrame < d.frames.size())
		applyDeltaFrameToBackground(d.frames[d.currentFrame]);
	d.currentFrame++;
	if (d.currentFrame > d.lastFrame)
		d.playing = false;
	return true;
}

bool TovanEngine::tickDeltaPlayback() {
	DeltaAnimState &d = _deltaAnim;
	if (!d.playing)
		return false;
	d.tickCount++;
	if (d.tickCount < d.ticksPerFrame)
		return true;
	d.tickCount = 0;
	playDeltaFrameSfx(d.currentFrame);
	if (d.currentFrame < d.frames.size())
		applyDeltaFrameToBackground(d.frames[d.currentFrame]);
	d.currentFrame++;
	if (d.currentFrame <= d.lastFrame)
		return true;
	d.playing = false;
	if (_music)
		_music->setSmfDucked(false, 50);
	return false;
}

void TovanEngine::playDeltaFrameSfx(uint16 frame) {
	for (const DeltaSfxEvent &e : _deltaAnim.sfxEvents) {
		if (e.frame != frame || e.file.empty())
			continue;
		// The name comes from the game's script and is only ever a file inside the folder.
		if (e.file.contains('/') || e.file.contains('\\') || e.file.contains(':')) {
			// Told once: the sound is asked for on every frame it belongs to.
			if (!_scriptExecutor || _scriptExecutor->firstTellOfFile("delta sound " + e.file))
				warning("delta sound: rejected file name %s", e.file.c_str());
			continue;
		}
		if (e.duck && _music)
			_music->setSmfDucked(true, _waveVolume);
		const Common::String name = Script::ScriptExecutor::stripAudioExtension(e.file);
		// A sound the folder does not hold (or not as a sound) is told once, as the script's own
		// sounds are.
		if (!playAudioFile(Common::Path("SOUNDFX/" + name), false) && _mixer &&
		    (!_scriptExecutor || _scriptExecutor->firstTellOfFile("delta sound " + e.file)))
			warning("delta sound: missing %s (looked in SOUNDFX)", name.c_str());
	}
}

void TovanEngine::applyDeltaFrameToBackground(const DeltaFrame &frame) {
	Graphics::ManagedSurface &bg = _backgroundSurface;
	const int width = bg.w, height = bg.h;
	if (width <= 0 || height <= 0)
		return;
	const DeltaAnimState &d = _deltaAnim;
	for (const DeltaStrip &strip : frame.strips) {
		if (strip.row < d.clipTop || strip.row > d.clipBottom || strip.row >= height || strip.data.empty())
			continue;
		byte *row = (byte *)bg.getBasePtr(0, strip.row);
		const Common::Array<unsigned char> &data = strip.data;
		const uint len = data.size();
		int x = 0;
		// Writes one pixel when it lies inside the clip and the surface; x always advances.
		auto put = [&](byte c) {
			if (x >= d.clipLeft && x <= d.clipRight && x >= 0 && x < width)
				row[x] = c;
			x++;
		};
		uint pos = 0;
		bool ended = false;
		while (!ended && len - pos >= 4) {
			const int16 skip = readInt16LEAt(data, pos);
			uint owed = readUint16LEAt(data, pos + 2);
			pos += 4;
			if (owed == 0)
				break;
			x += skip;
			while (owed > 0 && pos < len) {
				const byte b = data[pos++];
				if (b >= 128) {
					if (pos >= len) {
						ended = true;
						break;
					}
					const byte colour = data[pos++];
					const uint n = MIN<uint>(b - 128u, owed);
					for (uint i = 0; i < n; i++)
						put(colour);
					owed -= n;
				} else {
					uint n = MIN<uint>(b, owed);
					n = MIN<uint>(n, len - pos);
					for (uint i = 0; i < n; i++)
						put(data[pos++]);
					owed -= n;
					if (n < b && pos >= len)
						break;
				}
			}
		}
	}
}

} // End of namespace Tovan
