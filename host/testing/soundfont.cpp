/*
 * Builds a SoundFont in memory, giving each preset one sample and one instrument that share its
 * index i. A single loop appends to separate byte arrays, one per table of the format, and the
 * tables refer to each other by plain record numbers. The number of records added per turn must
 * therefore agree with the index arithmetic. Terminal records follow the loop, and the arrays are
 * then wrapped from the inside out: chunks into lists, lists into the RIFF chunk.
 */
#include "testing/soundfont.h"

#include "testing/byte_writer.h"

#include <math.h>
#include <string.h>

namespace Testing {

namespace {

typedef Common::Array<byte> Bytes;

// Writes a fixed field of 20 bytes, padded with zeros. At most 19 characters are copied, so a
// longer name is cut and the last byte stays zero.
void putName(Bytes &b, const char *name) {
	char field[20] = {0};
	strncpy(field, name, sizeof(field) - 1);
	for (char c : field)
		b.push_back((byte)c);
}

// RIFF chunks are little-endian and padded to an even size.
Bytes chunk(const char *tag, const Bytes &body) {
	Bytes out;
	Testing::appendTag(out, tag);
	Testing::appendLE32(out, body.size());
	Testing::appendAll(out, body);
	// The pad byte follows the body but is not counted in the size written above.
	if (body.size() & 1)
		out.push_back(0);
	return out;
}

Bytes list(const char *type, std::initializer_list<Bytes> parts) {
	Bytes body;
	Testing::appendTag(body, type);
	for (const Bytes &p : parts)
		Testing::appendAll(body, p);
	return chunk("LIST", body);
}

Bytes text(const char *s) {
	Bytes b;
	Testing::appendTextZ(b, s);
	// Unlike the pad in chunk, this one becomes part of the body, so the chunk's size counts it.
	if (b.size() & 1)
		b.push_back(0);
	return b;
}

const uint32 kPeriod = 100; // samples of one cycle
const uint32 kCycles = 20;
const uint32 kGuard = 46;   // zero samples after each sample, as the format asks

// phase runs from 0 up to, but not including, 1. The saw climbs from -0.8 towards 0.8, which the
// caller's factor of 20000 turns into about -16000 to 16000.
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
	for (int i = 0; i < n; ++i) {
		// Sample i, its instrument i and its preset i.
		const uint32 start = smpl.size() / 2, end = start + kPeriod * kCycles;
		for (uint32 s = 0; s < kPeriod * kCycles; ++s)
			Testing::appendLE16(smpl, (uint16)(int16)lround(20000 * wave(presets[i].wave, (double)(s % kPeriod) / kPeriod)));
		for (uint32 s = 0; s < kGuard; ++s)
			Testing::appendLE16(smpl, 0);
		putName(shdr, "wave");
		Testing::appendLE32(shdr, start);
		Testing::appendLE32(shdr, end);
		// The loop leaves out the first and the last cycle: sample 0 loops from 100 to 1900 of its
		// 2000 samples. Both ends lie on a cycle boundary, so the jump back does not break the
		// wave.
		Testing::appendLE32(shdr, start + kPeriod);
		Testing::appendLE32(shdr, end - kPeriod);
		Testing::appendLE32(shdr, 44100);
		shdr.push_back(69); // root key
		shdr.push_back(0);  // pitch correction
		Testing::appendLE16(shdr, 0);   // no linked sample
		Testing::appendLE16(shdr, 1);   // mono

		putName(inst, "instrument");
		Testing::appendLE16(inst, i);
		// Each instrument writes three generators, so instrument 2 starts at generator 6. Another
		// generator below would change this factor and the one in the terminal record.
		Testing::appendLE16(ibag, i * 3);
		Testing::appendLE16(ibag, 0);
		Testing::appendLE16(igen, 38); // release of the volume envelope, -1200 timecents: half a second
		Testing::appendLE16(igen, (uint16)-1200);
		Testing::appendLE16(igen, 54); // loops while the key is held
		Testing::appendLE16(igen, 1);
		// The sample link has to be the last generator of its zone.
		Testing::appendLE16(igen, 53); // the sample
		Testing::appendLE16(igen, i);

		putName(phdr, "preset");
		Testing::appendLE16(phdr, presets[i].program);
		Testing::appendLE16(phdr, presets[i].bank);
		Testing::appendLE16(phdr, i);
		Testing::appendLE32(phdr, 0);
		Testing::appendLE32(phdr, 0);
		Testing::appendLE32(phdr, 0);
		Testing::appendLE16(pbag, i);
		Testing::appendLE16(pbag, 0);
		Testing::appendLE16(pgen, 41); // the instrument
		Testing::appendLE16(pgen, i);
	}
	// Each list ends with a terminal record.
	putName(shdr, "EOS");
	// 20 bytes of name and 26 zeros make one 46-byte sample header.
	for (int i = 0; i < 26; ++i)
		shdr.push_back(0);
	putName(inst, "EOI");
	// The terminal record holds the index one past the last zone, which tells a reader where the
	// last real instrument ends.
	Testing::appendLE16(inst, n);
	Testing::appendLE16(ibag, n * 3);
	Testing::appendLE16(ibag, 0);
	Testing::appendLE32(igen, 0);
	putName(phdr, "EOP");
	Testing::appendLE16(phdr, 0);
	Testing::appendLE16(phdr, 0);
	Testing::appendLE16(phdr, n);
	for (int i = 0; i < 12; ++i)
		phdr.push_back(0);
	Testing::appendLE16(pbag, n);
	Testing::appendLE16(pbag, 0);
	Testing::appendLE32(pgen, 0);
	for (int i = 0; i < 10; ++i) {
		pmod.push_back(0);
		imod.push_back(0);
	}

	Bytes version;
	Testing::appendLE16(version, 2);
	Testing::appendLE16(version, 1);
	Bytes body;
	Testing::appendTag(body, "sfbk");
	Testing::appendAll(body, list("INFO", {chunk("ifil", version), chunk("isng", text("EMU8000")), chunk("INAM", text("Test"))}));
	Testing::appendAll(body, list("sdta", {chunk("smpl", smpl)}));
	Testing::appendAll(body, list("pdta", {chunk("phdr", phdr), chunk("pbag", pbag), chunk("pmod", pmod), chunk("pgen", pgen),
	                           chunk("inst", inst), chunk("ibag", ibag), chunk("imod", imod), chunk("igen", igen),
	                           chunk("shdr", shdr)}));
	return chunk("RIFF", body);
}

} // End of namespace Testing
