/*
 * Builds small 4X movies in memory by nesting byte buffers from the inside out. The picture and
 * sound functions return finished chunks, which go into Movie::frames, and build() wraps each
 * frame in a list and puts the header list in front. A chunk stores its size ahead of its data, so
 * contents must be complete before they are wrapped.
 */
#include "video/tests/fourxm_writer.h"

#include <string.h>

#include <string>

#include "common/endian.h"

namespace VideoTest {

// Characters other than '0' and '1' are skipped without being counted, so spaces may group the
// digits: "1 01" gives the single byte 0xA0.
Bytes packBits(const char *bits) {
	Bytes out;
	int n = 0;
	for (const char *p = bits; *p; p++) {
		if (*p != '0' && *p != '1')
			continue;
		if (n % 8 == 0)
			out.push_back(0);
		if (*p == '1')
			out[n / 8] |= (byte)(0x80 >> (n % 8));
		n++;
	}
	return out;
}

void put32(Bytes &b, uint32 v) {
	byte t[4];
	WRITE_LE_UINT32(t, v);
	b.insert(b.end(), t, t + 4);
}
void putTag(Bytes &b, const char *tag) {
	b.insert(b.end(), tag, tag + 4);
}
Bytes riffChunk(const char *tag, const Bytes &data) {
	Bytes b;
	putTag(b, tag);
	// The size leaves out the tag and the size field itself, but for a list it includes the
	// four-byte type, which is part of the data.
	put32(b, data.size());
	b.insert(b.end(), data.begin(), data.end());
	return b;
}
Bytes riffList(const char *type, const std::vector<Bytes> &children) {
	Bytes body;
	putTag(body, type);
	for (const Bytes &c : children)
		body.insert(body.end(), c.begin(), c.end());
	return riffChunk("LIST", body);
}

// The coded symbols are
// 0 (a DC size of 0, and the end of a block) and 5 (a DC size of 5), plus the closing 256.
Bytes intraPicture(const int dcDiffs[6]) {
	// Frequencies 0:4 5:1 256:1 give the codes 0 = 1, 5 = 00, 256 = 01.
	std::string symbols;
	std::string magnitudes;
	for (int i = 0; i < 6; i++) {
		if (dcDiffs[i]) {
			symbols += "00";
			// 24 is written as 11000 and -24 as 7, or 00111; a leading 0 marks a negative value.
			int v = dcDiffs[i] > 0 ? dcDiffs[i] : dcDiffs[i] + 31; // the JPEG rule backwards
			for (int b = 4; b >= 0; b--)
				magnitudes += ((v >> b) & 1) ? '1' : '0';
		} else {
			symbols += "1";
		}
		symbols += "1"; // end of block
	}
	symbols += "01";
	Bytes mag = packBits(magnitudes.c_str());
	mag.resize((mag.size() + 3) & ~3u, 0);
	Bytes pre = {0, 5, 4, 0, 0, 0, 0, 1, 0};
	pre.resize(12, 0); // the table is padded to whole words
	Bytes codes = packBits(symbols.c_str());
	// Whole words keep codes[i + k] in range below. If only the first difference is 24, the 15
	// symbol bits pack to 3F FA 00 00 and are stored as 00 00 FA 3F.
	codes.resize((codes.size() + 3) & ~3u, 0);
	// The symbol bits are read from 32-bit little-endian words, most significant bit first.
	for (uint32 i = 0; i < codes.size(); i += 4)
		for (int k = 3; k >= 0; k--)
			pre.push_back(codes[i + k]);
	Bytes d;
	put32(d, 0); // not read
	put32(d, mag.size());
	d.insert(d.end(), mag.begin(), mag.end());
	put32(d, pre.size() / 4);
	put32(d, 0);
	d.insert(d.end(), pre.begin(), pre.end());
	return riffChunk("ifrm", d);
}

Bytes Movie::build() const {
	Bytes stdData(8, 0);
	uint32 fpsBits;
	// Copies the float's bit pattern without converting its value, so 12.5 is stored as
	// 0x41480000.
	memcpy(&fpsBits, &fps, 4);
	WRITE_LE_UINT32(stdData.data() + 4, fpsBits);
	Bytes vtrk(0x44, 0);
	WRITE_LE_UINT32(vtrk.data() + 8, version);
	WRITE_LE_UINT32(vtrk.data() + 28, width);
	WRITE_LE_UINT32(vtrk.data() + 32, height);
	std::vector<Bytes> tracks = {riffList("VTRK", {riffChunk("vtrk", vtrk)})};
	if (sound) {
		Bytes strk(0x28, 0);
		WRITE_LE_UINT32(strk.data() + 0, 0); // track 0
		WRITE_LE_UINT32(strk.data() + 4, 0); // PCM
		WRITE_LE_UINT32(strk.data() + 28, soundChannels);
		WRITE_LE_UINT32(strk.data() + 32, soundRate);
		WRITE_LE_UINT32(strk.data() + 36, soundBits);
		tracks.push_back(riffList("STRK", {riffChunk("strk", strk)}));
	}
	Bytes head = riffList("HEAD", {riffList("HNFO", {riffChunk("std_", stdData)}), riffList("TRK_", tracks)});
	std::vector<Bytes> frams;
	for (const std::vector<Bytes> &f : frames)
		frams.push_back(riffList("FRAM", f));
	Bytes movi = riffList("MOVI", frams);
	Bytes body;
	putTag(body, "4XMV");
	body.insert(body.end(), head.begin(), head.end());
	body.insert(body.end(), movi.begin(), movi.end());
	return riffChunk("RIFF", body);
}

Bytes soundChunk(uint32 track, const Bytes &samples) {
	Bytes d;
	put32(d, track);
	put32(d, samples.size());
	d.insert(d.end(), samples.begin(), samples.end());
	return riffChunk("snd_", d);
}

} // End of namespace VideoTest
