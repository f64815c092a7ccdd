// Songs: HMP files turned into standard MIDI files with a fixed tempo track.

#include "common/memstream.h"
#include "common/textconsole.h"

#include "tormvale/sound_resources.h"

namespace Tormvale {

namespace {

// Rebuilds an HMP song in memory as a format 1 standard MIDI file. The first source track is
// skipped and a constant tempo track takes its place, so the track count carries over unchanged.
// Each later track is copied event by event, with its delta times re-encoded and repeated status
// bytes dropped. A failed check goes through one exit that empties the output, so a refused song
// leaves no partial data behind.
enum {
	kHeaderSize = 768,
	kTrackCountOffset = 48,
	kMaxDeltaGroups = 4
};

void putBE32(Common::Array<byte> &out, uint32 v) {
	out.push_back((byte)(v >> 24));
	out.push_back((byte)(v >> 16));
	out.push_back((byte)(v >> 8));
	out.push_back((byte)v);
}

void putBytes(Common::Array<byte> &out, const char *s, uint n) {
	for (uint i = 0; i < n; i++)
		out.push_back((byte)s[i]);
}

bool fail(const Common::SeekableReadStream &source, Common::Array<byte> &out, const char *message) {
	Common::fileWarning(source, "%s", message);
	out.clear();
	return false;
}

} // End of anonymous namespace

bool MidiResource::convertHMPtoSMF(Common::SeekableReadStream &source, Common::Array<byte> &out) {
	out.clear();
	char signature[8];
	if (source.read(signature, 8) != 8 || memcmp(signature, "HMIMIDIP", 8) != 0)
		return fail(source, out, "convertHMPtoSMF: Invalid HMP header");
	if (source.size() < kHeaderSize)
		return fail(source, out, "convertHMPtoSMF: The first track has no end");
	source.seek(kTrackCountOffset);
	const uint32 trackCount = source.readUint32LE();
	// The standard file counts its tracks in 16 bits: a song of more would play only some of them.
	if (trackCount > 0xFFFF)
		return fail(source, out, "convertHMPtoSMF: More tracks than a song can hold");
	// Track 0 is passed over up to its end-of-track event; a file without one has no songs.
	source.seek(kHeaderSize);
	// A sliding window over the last three bytes. The loop stops just past FF 2F 00, which is
	// where the header of track 1 must begin.
	uint32 last3 = 0;
	bool track0Ended = false;
	while (!track0Ended && source.pos() < source.size()) {
		last3 = ((last3 << 8) | source.readByte()) & 0xFFFFFF;
		track0Ended = last3 == 0xFF2F00;
	}
	if (!track0Ended || source.err())
		return fail(source, out, "convertHMPtoSMF: The first track has no end");

	putBytes(out, "MThd", 4);
	putBE32(out, 6);
	out.push_back(0);
	out.push_back(1);
	out.push_back((byte)(trackCount >> 8));
	out.push_back((byte)trackCount);
	out.push_back(0);
	out.push_back(192);
	// The tempo 0x188000 is 1605632 microseconds per quarter note; at 192 ticks per quarter that
	// makes about 119.6 ticks per second.
	static const byte tempoTrack[] = { 'M', 'T', 'r', 'k', 0, 0, 0, 11, 0, 0xFF, 0x51, 0x03, 0x18, 0x80, 0x00,
		                               0, 0xFF, 0x2F, 0x00 };
	for (byte b : tempoTrack)
		out.push_back(b);

	for (uint32 i = 1; i < trackCount; i++) {
		if (source.readUint32LE() != i || source.err())
			return fail(source, out, "convertHMPtoSMF: Invalid HMP track number");
		const uint32 chunkLength = source.readUint32LE();
		source.readUint32LE();
		// The length counts the three header words just read, 12 bytes. Testing for less than 12
		// first keeps the unsigned subtraction from wrapping round to a huge value.
		if (source.err() || chunkLength < 12 || chunkLength - 12 > (uint32)(source.size() - source.pos()))
			return fail(source, out, "convertHMPtoSMF: Invalid track length");
		const int64 trackEnd = source.pos() + (chunkLength - 12);
		putBytes(out, "MTrk", 4);
		// The track's length is known only after its events are converted, so four zero bytes hold
		// its place and are overwritten at the end.
		const uint lengthAt = out.size();
		putBE32(out, 0);
		byte previousStatus = 0;
		bool ended = false;
		while (!ended && source.pos() < trackEnd) {
			byte groups[kMaxDeltaGroups];
			int n = 0;
			for (;;) {
				if (n == kMaxDeltaGroups || source.pos() >= trackEnd)
					return fail(source, out, "convertHMPtoSMF: Invalid delta time");
				const byte b = source.readByte();
				groups[n++] = b & 0x7F;
				if (b & 0x80)
					break;
			}
			// HMP stores the lowest seven bits first and sets the high bit on the last byte; a
			// standard file does the opposite. The bytes 48 81 (hex) mean 1 * 128 + 72 = 200 ticks
			// and are written as 81 48.
			for (int g = n - 1; g >= 0; g--)
				out.push_back(groups[g] | (g > 0 ? 0x80 : 0));
			const byte event = source.readByte();
			if (event == 0xFF) {
				const byte type = source.readByte();
				const byte length = source.readByte();
				out.push_back(0xFF);
				out.push_back(type);
				out.push_back(length);
				for (uint k = 0; k < length; k++)
					out.push_back(source.readByte());
				if (type == 0x2F) {
					if (length != 0)
						return fail(source, out, "convertHMPtoSMF: End of track with non-zero size");
					ended = true;
				}
			} else {
				// Running status: a repeated status byte is left out. Starting from 0 makes each
				// track write its first one, as 0 is no valid command.
				if (event != previousStatus)
					out.push_back(event);
				uint dataBytes;
				switch (event >> 4) {
				case 0x8:
				case 0x9:
				case 0xA:
				case 0xB:
				case 0xE:
					dataBytes = 2;
					break;
				case 0xC:
				case 0xD:
					dataBytes = 1;
					break;
				default:
					Common::fileWarning(source, "convertHMPtoSMF: Invalid HMP command %02X", event);
					out.clear();
					return false;
				}
				for (uint k = 0; k < dataBytes; k++)
					out.push_back(source.readByte());
				previousStatus = event;
			}
			if (source.err() || source.pos() > trackEnd)
				return fail(source, out, "convertHMPtoSMF: Invalid track length");
		}
		// Bytes left after the end-of-track event make the song invalid, since the next track
		// header is read from this position.
		if (source.pos() != trackEnd)
			return fail(source, out, "convertHMPtoSMF: Invalid track length");
		const uint32 length = out.size() - lengthAt - 4;
		out[lengthAt] = (byte)(length >> 24);
		out[lengthAt + 1] = (byte)(length >> 16);
		out[lengthAt + 2] = (byte)(length >> 8);
		out[lengthAt + 3] = (byte)length;
	}
	return true;
}

void MidiResource::load(Common::MemoryReadStream &source) {
	convertHMPtoSMF(source, _midiData);
}

} // End of namespace Tormvale
