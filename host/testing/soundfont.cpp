#include "testing/soundfont.h"

#include <math.h>
#include <string.h>

namespace Testing {

namespace {

typedef Common::Array<byte> Bytes;

void putLE16(Bytes &b, uint32 v) {
	b.push_back((byte)v);
	b.push_back((byte)(v >> 8));
}

void putLE32(Bytes &b, uint32 v) {
	putLE16(b, v & 0xFFFF);
	putLE16(b, v >> 16);
}

void putName(Bytes &b, const char *name) {
	char field[20] = {0};
	strncpy(field, name, sizeof(field) - 1);
	for (char c : field)
		b.push_back((byte)c);
}

void append(Bytes &out, const Bytes &in) {
	for (byte v : in)
		out.push_back(v);
}

// RIFF chunks are little-endian and padded to an even size.
Bytes chunk(const char *tag, const Bytes &body) {
	Bytes out;
	for (int i = 0; i < 4; ++i)
		out.push_back((byte)tag[i]);
	putLE32(out, body.size());
	append(out, body);
	if (body.size() & 1)
		out.push_back(0);
	return out;
}

Bytes list(const char *type, std::initializer_list<Bytes> parts) {
	Bytes body;
	for (int i = 0; i < 4; ++i)
		body.push_back((byte)type[i]);
	for (const Bytes &p : parts)
		append(body, p);
	return chunk("LIST", body);
}

Bytes text(const char *s) {
	Bytes b;
	for (; *s; ++s)
		b.push_back((byte)*s);
	b.push_back(0);
	if (b.size() & 1)
		b.push_back(0);
	return b;
}

const uint32 kPeriod = 100; // samples of one cycle
const uint32 kCycles = 20;
const uint32 kGuard = 46;   // zero samples after each sample, as the format asks

double wave(SoundFontWave kind, double phase) {
	switch (kind) {
	case kSoundFontSquare: return phase < 0.5 ? 0.6 : -0.6;
	case kSoundFontSaw: return 1.6 * (phase - 0.5);
	default: return sin(2 * M_PI * phase);
	}
}

} // End of anonymous namespace

Common::Array<byte> makeSoundFont(const Common::Array<SoundFontPreset> &presets) {
	const uint16 n = (uint16)presets.size();
	Bytes smpl, phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr;
	for (uint16 i = 0; i < n; ++i) {
		// Sample i, its instrument i and its preset i.
		const uint32 start = smpl.size() / 2, end = start + kPeriod * kCycles;
		for (uint32 s = 0; s < kPeriod * kCycles; ++s)
			putLE16(smpl, (uint16)(int16)lround(20000 * wave(presets[i].wave, (double)(s % kPeriod) / kPeriod)));
		for (uint32 s = 0; s < kGuard; ++s)
			putLE16(smpl, 0);
		putName(shdr, "wave");
		putLE32(shdr, start);
		putLE32(shdr, end);
		putLE32(shdr, start + kPeriod);
		putLE32(shdr, end - kPeriod);
		putLE32(shdr, 44100);
		shdr.push_back(69); // root key
		shdr.push_back(0);  // pitch correction
		putLE16(shdr, 0);   // no linked sample
		putLE16(shdr, 1);   // mono

		putName(inst, "instrument");
		putLE16(inst, i);
		putLE16(ibag, i * 3);
		putLE16(ibag, 0);
		putLE16(igen, 38); // release of the volume envelope, -1200 timecents: half a second
		putLE16(igen, (uint16)-1200);
		putLE16(igen, 54); // loops while the key is held
		putLE16(igen, 1);
		putLE16(igen, 53); // the sample
		putLE16(igen, i);

		putName(phdr, "preset");
		putLE16(phdr, presets[i].program);
		putLE16(phdr, presets[i].bank);
		putLE16(phdr, i);
		putLE32(phdr, 0);
		putLE32(phdr, 0);
		putLE32(phdr, 0);
		putLE16(pbag, i);
		putLE16(pbag, 0);
		putLE16(pgen, 41); // the instrument
		putLE16(pgen, i);
	}
	// Each list ends with a terminal record.
	putName(shdr, "EOS");
	for (int i = 0; i < 26; ++i)
		shdr.push_back(0);
	putName(inst, "EOI");
	putLE16(inst, n);
	putLE16(ibag, n * 3);
	putLE16(ibag, 0);
	putLE32(igen, 0);
	putName(phdr, "EOP");
	putLE16(phdr, 0);
	putLE16(phdr, 0);
	putLE16(phdr, n);
	for (int i = 0; i < 12; ++i)
		phdr.push_back(0);
	putLE16(pbag, n);
	putLE16(pbag, 0);
	putLE32(pgen, 0);
	for (int i = 0; i < 10; ++i) {
		pmod.push_back(0);
		imod.push_back(0);
	}

	Bytes version;
	putLE16(version, 2);
	putLE16(version, 1);
	Bytes body;
	for (char c : {'s', 'f', 'b', 'k'})
		body.push_back((byte)c);
	append(body, list("INFO", {chunk("ifil", version), chunk("isng", text("EMU8000")), chunk("INAM", text("Test"))}));
	append(body, list("sdta", {chunk("smpl", smpl)}));
	append(body, list("pdta", {chunk("phdr", phdr), chunk("pbag", pbag), chunk("pmod", pmod), chunk("pgen", pgen),
	                           chunk("inst", inst), chunk("ibag", ibag), chunk("imod", imod), chunk("igen", igen),
	                           chunk("shdr", shdr)}));
	return chunk("RIFF", body);
}

} // End of namespace Testing
