/*
 * Plays one effect at a time through a single mixer handle. playSound waits out the effect before,
 * loads the whole file into memory, decodes it if its name asks for that, and gives the mixer a
 * stream that owns its own copy of the samples. Decoding goes from abtDecomp through
 * buildDeltaTable to decompDelta, which share _deltaTable: the table holds only the current
 * block's deltas, so it must be rebuilt before each block. Without a mixer nothing counts as
 * playing, so the waits return at once.
 */
#include "frellington/sound.h"

#include "common/system.h"

#include "audio/audiostream.h"
#include "audio/decoders/raw.h"
#include "common/config-manager.h"
#include "common/file.h"
#include "common/ptr.h"
#include "common/textconsole.h"

#include "frellington/frellington.h"

#include <new>

namespace Frellington {

namespace {

// Far more than any of the game's sounds holds (half an hour at 9000 Hz): a larger file is told
// and left out before anything is read or allocated for it.
const uint32 kMaxSoundBytes = 16 * 1024 * 1024;

// The sound file's bytes in data; false, told, for a file too large to be one of the game's.
bool readSoundFile(Common::SeekableReadStream &file, Common::Array<byte> &data) {
	file.seek(0);
	const int64 size = file.size();
	// The size is compared as 64 bits, before the casts to uint32 below could cut it down.
	if (size > (int64)kMaxSoundBytes) {
		Common::fileWarning(file, "a sound of %lld bytes is larger than any of the game's (%u); it is left out",
		                    (long long)size, kMaxSoundBytes);
		return false;
	}
	if (size > 0) {
		data.resize((uint32)size);
		// The second resize trims the array to what was really read, so a short read leaves no
		// padding. An empty file gives empty data and still counts as a success.
		data.resize(file.read(data.data(), (uint32)size));
	}
	return true;
}

} // End of anonymous namespace

SoundManager::SoundManager(FrellingtonEngine *vm, Audio::Mixer *mixer)
	: _vm(vm), _mixer(mixer), _effectsHandle(new Audio::SoundHandle()) {
	memset(_deltaTable, 0, sizeof(_deltaTable));
}

SoundManager::~SoundManager() {
	// Runs before _effectsHandle is freed, and uses the mixer, which must therefore outlive this
	// object.
	stopSound();
}

bool SoundManager::isSFXPlaying() const {
	return _mixer && _mixer->isSoundHandleActive(*_effectsHandle);
}

void SoundManager::stopSound() {
	if (_mixer)
		_mixer->stopHandle(*_effectsHandle);
}

void SoundManager::syncVolume() {
	if (_mixer)
		_mixer->setVolumeForSoundType(Audio::Mixer::kSFXSoundType, CLIP(ConfMan.getInt("sfx_volume"), 0, 255));
}

// Fills the table with evenly spaced deltas from negative to positive, leaving out 0, so each code
// changes the level. Type 2 with step 3 gives -6, -3, 3, 6; type 1 gives just -step and step.
// Types 0 and 3 both take the 16-entry form, matching the 4 bits abtDecomp chooses for them.
void SoundManager::buildDeltaTable(int type, int step) {
	int entries, value;
	if (type == 1) {
		entries = 2;
		value = -step;
	} else if (type == 2) {
		entries = 4;
		value = -2 * step;
	} else {
		entries = 16;
		value = -8 * step;
	}
	for (int i = 0; i < entries; i++) {
		_deltaTable[i] = (int8)value;
		value = (int8)(value + step);
		if (value == 0)
			value = step;
	}
}

// Codes are taken from the high bits of each byte down, and each sum is held within 0 to 255. A
// block of 16 samples at 2 bits reads 4 bytes. Since in is a reference, the caller goes on at the
// command after the block.
byte SoundManager::decompDelta(byte current, const byte *&in, const byte *inEnd, Common::Array<byte> &out, uint32 outLimit,
                               int blockLength, int bits) {
	const int perByte = 8 / bits;
	const int bytes = blockLength / perByte;
	const byte mask = (byte)((1 << bits) - 1);
	for (int b = 0; b < bytes && in < inEnd; b++) {
		const byte v = *in++;
		for (int k = perByte - 1; k >= 0; k--) {
			const int index = (v >> (k * bits)) & mask;
			current = (byte)CLIP<int>(current + _deltaTable[index], 0, 255);
			// A full output drops further samples, but the block's bytes are still consumed.
			if (out.size() < outLimit)
				out.push_back(current);
		}
	}
	return current;
}

Common::Array<byte> SoundManager::abtDecomp(Common::SeekableReadStream &file, uint32 &sampleCount, uint32 &rate) {
	Common::Array<byte> data;
	Common::Array<byte> out;
	// Set first, so that a file that is left out reports no samples and no rate.
	sampleCount = rate = 0;
	if (!readSoundFile(file, data))
		return out;
	if (data.size() < 9) {
		Common::fileWarning(file, "a compressed sound of %u bytes is shorter than its 9-byte header; it is left out",
		                    data.size());
		return out;
	}
	const uint32 n = READ_LE_UINT16(&data[0]);
	rate = READ_LE_UINT16(&data[2]);
	const int blockLength = data[4];
	sampleCount = n;
	if (n == 0)
		return out;
	out.reserve(n);
	// The header's last byte is the first sample, so only n - 1 remain due.
	byte current = data[8];
	out.push_back(current);
	int64 due = (int64)n - 1;
	const byte *in = data.data() + 9;
	const byte *inEnd = data.data() + data.size();
	while (due > 0 && in < inEnd) {
		const byte c = *in++;
		if (c >= 0x80) {
			// The doubling drops the top bit: 0xC0 becomes 0x180, stored as 0x80.
			current = (byte)(c * 2);
			out.push_back(current);
			due--;
		} else if (c >= 0x40) {
			const int run = c & 0x3F;
			for (int i = 0; i < run && out.size() < n; i++)
				out.push_back(current);
			due -= run;
		} else {
			const int type = c >> 4, step = (c & 0x0F) + 1;
			buildDeltaTable(type, step);
			const int bits = type == 1 ? 1 : (type == 2 ? 2 : 4);
			current = decompDelta(current, in, inEnd, out, n, blockLength, bits);
			due -= blockLength;
			// With a block length of 0 a delta command yields nothing, so decoding stops and the
			// loop below fills the rest.
			if (blockLength == 0)
				break;
		}
	}
	// Samples the commands did not reach stay silent at the level of the last one.
	while (out.size() < n)
		out.push_back(current);
	return out;
}

void SoundManager::waitWhilePlaying(uint32 stepMillis) {
	while (isSFXPlaying() && !Engine::shouldQuit()) {
		if (_vm->_introRunning && _vm->_escapePressed) {
			// The intro's waits return at once after Escape; the sound still plays to its end.
			_vm->updateEvents();
			g_system->updateScreen();
			g_system->delayMillis(stepMillis);
		} else {
			_vm->waitMillis(stepMillis);
		}
	}
}

void SoundManager::playSound(const char *name, bool wait) {
	waitWhilePlaying(10);
	// Set before the file is opened, so lastFilename also names a sound that was then left out.
	_filename = name;
	Common::File file;
	if (!file.open(Common::Path(name)))
		error("playSound : Enable to open %s", name);

	Common::Array<byte> samples;
	uint32 rate = kRawSoundRate, count = 0;
	const Common::String n(name);
	if (n.size() >= 3 && Common::String(n.c_str() + n.size() - 3).equalsIgnoreCase("ABT")) {
		samples = abtDecomp(file, count, rate);
	} else if (!readSoundFile(file, samples)) {
		return;
	}
	if (samples.empty() || !_mixer)
		return;

	// Only a decoded file can fail here, as its rate comes from its header; raw files keep
	// kRawSoundRate.
	if (rate == 0 || rate > (uint32)Audio::kMaxStreamRate) {
		Common::fileWarning(file, "a sound at %u Hz, a rate no sound device plays; it is left out", rate);
		return;
	}
	// The samples are copied because the array ends with this call, while the mixer may go on
	// playing after it; the stream takes over the buffer.
	byte *buffer = (byte *)malloc(samples.size());
	if (!buffer)
		throw std::bad_alloc();
	memcpy(buffer, samples.data(), samples.size());
	Common::ScopedPtr<Audio::AudioStream> stream(Audio::makeRawStream(buffer, samples.size(), (int)rate, Audio::FLAG_UNSIGNED, DisposeAfterUse::YES));
	if (!stream) {
		Common::fileWarning(file, "the sound cannot be played");
		return;
	}
	// The wait above also ends when the game quits, possibly with the effect still playing. The
	// new stream is then dropped and freed by its ScopedPtr.
	if (_mixer->isSoundHandleActive(*_effectsHandle))
		return;
	_mixer->playStream(Audio::Mixer::kSFXSoundType, _effectsHandle.get(), stream.release(), -1, 255, 0);

	if (wait)
		waitWhilePlaying(10);
}

void FrellingtonEngine::playSound(const char *name, int wait) {
	// With sound switched off the call returns at once, even with wait set, and the file is not
	// opened.
	if (_soundEnabled && _sound)
		_sound->playSound(name, wait != 0);
}

} // End of namespace Frellington
