// Reading one second of 16-bit stereo sound (44100 Hz, 176400 bytes): a memcpy of the bytes,
// a raw little-endian stream read into a sample buffer, and the same stream mixed through the
// mixer's rate conversion (same rate, and 44100 Hz into 22050 Hz output); the sound chips'
// emulations making a second of sound.
#include "bench.h"
#include "audio/audiostream.h"
#include "audio/fmopl.h"
#include "common/ptr.h"
#include "audio/decoders/raw.h"
#include "audio/mixer.h"
#include "audio/segaaudio.h"
#include "audio/softsynth/softsynth.h"
#include "common/host-module.h"
#include "testing/soundfont.h"
#include "testing/testing.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

namespace {

const int kRate = 44100;
const uint32 kFrames = kRate;
const uint32 kBytes = kFrames * 4;

const std::vector<byte> &source() {
	static std::vector<byte> data = [] {
		std::vector<byte> d(kBytes);
		for (uint32 i = 0; i < kBytes; i++)
			d[i] = (byte)(i * 31 + 7);
		return d;
	}();
	return data;
}

const byte kFlags = Audio::FLAG_16BITS | Audio::FLAG_LITTLE_ENDIAN | Audio::FLAG_STEREO;

void BM_MemcpySameBytes(benchmark::State &state) {
	std::vector<byte> out(kBytes);
	for (auto _ : state) {
		memcpy(out.data(), source().data(), kBytes);
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed((int64_t)state.iterations() * kBytes);
}
BENCHMARK(BM_MemcpySameBytes);

void BM_RawStream16BitRead(benchmark::State &state) {
	Bench::floorIs(state, "BM_MemcpySameBytes");
	std::vector<int16> out(kFrames * 2);
	for (auto _ : state) {
		std::unique_ptr<Audio::SeekableAudioStream> s(
			Audio::makeRawStream(source().data(), kBytes, kRate, kFlags, DisposeAfterUse::NO));
		int16 *p = out.data();
		int left = (int)out.size();
		while (left > 0) {
			int n = s->readBuffer(p, MIN(left, 4096));
			p += n;
			left -= n;
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed((int64_t)state.iterations() * kBytes);
}
BENCHMARK(BM_RawStream16BitRead);

// The whole second through MixerImpl::mixCallback in 1024-frame callbacks.
void mixThrough(benchmark::State &state, uint outRate) {
	std::vector<byte> out(1024 * 4);
	Audio::MixerImpl mixer(outRate);
	Bench::floorIs(state, "BM_MemcpySameBytes");
	const uint outFrames = (uint)((uint64)kFrames * outRate / kRate);
	for (auto _ : state) {
		mixer.playStream(Audio::Mixer::kSFXSoundType, nullptr,
		                 Audio::makeRawStream(source().data(), kBytes, kRate, kFlags, DisposeAfterUse::NO));
		for (uint done = 0; done < outFrames; done += 1024) {
			mixer.mixCallback(out.data(), (uint)out.size());
			benchmark::DoNotOptimize(out.data());
		}
		mixer.stopAll();
	}
	state.SetBytesProcessed((int64_t)state.iterations() * kBytes);
}

void BM_MixSameRate(benchmark::State &state) {
	mixThrough(state, kRate);
}
BENCHMARK(BM_MixSameRate);

void BM_MixResampledTo22050(benchmark::State &state) {
	mixThrough(state, 22050);
}
BENCHMARK(BM_MixResampledTo22050);

// One second of an emulated OPL3: silent (nothing was ever played), and sounding a held note.
void oplSecond(benchmark::State &state, bool playing) {
	Bench::floorIs(state, "one second");
	Common::ScopedPtr<OPL::EmulatedOPL> opl(dynamic_cast<OPL::EmulatedOPL *>(OPL::Config::create(OPL::Config::kOpl3)));
	if (!opl || !opl->init()) {
		state.SkipWithError("no OPL3 emulation");
		return;
	}
	if (playing) {
		const int regs[][2] = { { 0x20, 0x01 }, { 0x40, 0x10 }, { 0x60, 0xF0 }, { 0x80, 0x77 }, { 0x23, 0x01 },
		                        { 0x43, 0x00 }, { 0x63, 0xF0 }, { 0x83, 0x77 }, { 0xC0, 0x30 }, { 0xA0, 0x98 },
		                        { 0xB0, 0x31 } };
		for (const auto &r : regs)
			opl->writeReg(r[0], r[1]);
	}
	std::vector<int16> out(1024 * 2);
	for (auto _ : state) {
		for (int done = 0; done < opl->getRate(); done += 1024)
			opl->readBuffer(out.data(), (int)out.size());
		benchmark::DoNotOptimize(out.data());
	}
}

void BM_Opl3SilentSecond(benchmark::State &state) {
	oplSecond(state, false);
}
BENCHMARK(BM_Opl3SilentSecond);

void BM_Opl3NoteSecond(benchmark::State &state) {
	oplSecond(state, true);
}
BENCHMARK(BM_Opl3NoteSecond);

// One second of the console's FM chip through the mixer at 44100 Hz: silent (nothing keyed),
// and six channels sounding held notes of four operators each, one algorithm a channel with
// feedback, the LFO on and every channel's vibrato and tremolo in use.
void segaFMSecond(benchmark::State &state, bool playing) {
	Bench::floorIs(state, "one second", playing ? 0.01 : 0);
	Audio::MixerImpl mixer(kRate);
	SegaAudioInterface chip(&mixer, nullptr);
	if (!chip.init()) {
		state.SkipWithError("the chip did not start");
		return;
	}
	if (playing) {
		static const int kSlotOffset[4] = {0, 8, 4, 12};
		chip.writeReg(0, 0x22, 0x08 | 5);
		for (int c = 0; c < 6; c++) {
			uint8 part = c / 3, off = c % 3;
			chip.writeReg(part, 0xB0 + off, (5 << 3) | c);
			chip.writeReg(part, 0xB4 + off, 0xC0 | 0x30 | (c + 1));
			for (int op = 0; op < 4; op++) {
				uint8 r = off + kSlotOffset[op];
				chip.writeReg(part, 0x30 + r, ((op & 3) << 4) | (op + 1));
				chip.writeReg(part, 0x40 + r, op == 3 ? 8 : 24);
				chip.writeReg(part, 0x50 + r, 0x1F);
				chip.writeReg(part, 0x60 + r, 0x80 | 4);
				chip.writeReg(part, 0x70 + r, 2);
				chip.writeReg(part, 0x80 + r, 0x4F);
			}
			uint16 fnum = 644 + 80 * c;
			chip.writeReg(part, 0xA4 + off, (4 << 3) | (fnum >> 8));
			chip.writeReg(part, 0xA0 + off, fnum & 0xFF);
			chip.writeReg(0, 0x28, 0xF0 | (c < 3 ? c : c + 1));
		}
	}
	std::vector<byte> out(1024 * 4);
	for (auto _ : state) {
		for (int done = 0; done < kRate; done += 1024) {
			mixer.mixCallback(out.data(), (uint)out.size());
			benchmark::DoNotOptimize(out.data());
		}
	}
}

void BM_SegaFMSilentSecond(benchmark::State &state) {
	segaFMSecond(state, false);
}
BENCHMARK(BM_SegaFMSilentSecond);

void BM_SegaFMSixChannelsSecond(benchmark::State &state) {
	segaFMSecond(state, true);
}
BENCHMARK(BM_SegaFMSixChannelsSecond);

// Opening and closing the General MIDI synthesizer on a small SoundFont (four presets of 4000
// samples): a first open, which loads the SoundFont (the two files alternate, so the SoundFont
// kept from the last close never fits), and an open after a close of the same, which takes the
// kept SoundFont into a new synthesizer.
class SoundFontFiles {
public:
	SoundFontFiles() {
		char templ[] = "/tmp/tavrino-bench-soundfonts-XXXXXX";
		if (const char *made = mkdtemp(templ))
			_dir = made;
		const Common::Array<Testing::SoundFontPreset> presets = {
			{0, 0, Testing::kSoundFontSine}, {0, 1, Testing::kSoundFontSquare},
			{1, 0, Testing::kSoundFontSaw}, {128, 0, Testing::kSoundFontSquare}};
		const Common::Array<byte> font = Testing::makeSoundFont(presets);
		for (const char *name : {"a.sf2", "b.sf2"}) {
			if (!_dir.empty() && Testing::writeFile(_dir, name, font))
				_paths.push_back(_dir + "/" + name);
		}
	}
	~SoundFontFiles() {
		for (const Common::String &p : _paths)
			unlink(p.c_str());
		if (!_dir.empty())
			rmdir(_dir.c_str());
	}
	bool ready() const { return _paths.size() == 2; }
	const Common::String &path(int i) const { return _paths[i]; }

private:
	Common::String _dir;
	Common::Array<Common::String> _paths;
};

void synthOpenClose(benchmark::State &state, bool sameSoundFont) {
	if (!Common::isHostModuleAvailable("fluidsynth")) {
		state.SkipWithError("no General MIDI synthesizer in this build");
		return;
	}
	SoundFontFiles files;
	if (!files.ready()) {
		state.SkipWithError("the SoundFonts could not be written");
		return;
	}
	Audio::MixerImpl mixer(kRate);
	mixer.setReady(true);
	int next = 0;
	for (auto _ : state) {
		MidiDriver::setSoundFontPath(files.path(next));
		if (!sameSoundFont)
			next ^= 1;
		Common::ScopedPtr<MidiDriver> drv(createGeneralMidiSynth(&mixer));
		if (drv->open() != 0) {
			state.SkipWithError("the synthesizer did not open");
			break;
		}
		drv->close();
	}
	MidiDriver::setSoundFontPath("");
}

void BM_GeneralMidiSynthFirstOpen(benchmark::State &state) {
	synthOpenClose(state, false);
}
BENCHMARK(BM_GeneralMidiSynthFirstOpen);

void BM_GeneralMidiSynthReopen(benchmark::State &state) {
	Bench::referenceIs(state, "BM_GeneralMidiSynthFirstOpen");
	synthOpenClose(state, true);
}
BENCHMARK(BM_GeneralMidiSynthReopen);

} // End of anonymous namespace
