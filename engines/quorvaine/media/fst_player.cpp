/*
 * Plays FST movies in one blocking call, drawing each frame straight to the host screen. playMovie
 * checks the header, loads the frame table, then for each frame reads a chunk, queues its sound,
 * waits for the frame's moment and decodes the picture. The frame buffer and palette live through
 * the whole loop, because a frame stores only the blocks and colours that change. A skip, a quit
 * or a damaged frame leaves the loop early, and the steps after it give back the music, the
 * display mode and the room palette state.
 */
#include "quorvaine/media/fst_player.h"

#include "audio/audiostream.h"
#include "audio/decoders/raw.h"
#include "audio/mixer.h"
#include "common/clock.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/events.h"
#include "common/ptr.h"
#include "common/stream.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/engine.h"
#include "graphics/screen.h"
#include "image/pcx.h"

#include "quorvaine/media/media_manager.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/game_clock.h"

#include <stdlib.h>

namespace Quorvaine {

const char *const kCensorshipPicturePath = "GRAPHIC/OTHER/CENSORED.PCX";

namespace {

const uint32 kFstPaletteBytes = 768;
// How many frames a silent movie shows without waiting to catch up with its clock.
const uint32 kFstLateFramesCaughtUp = 2;

struct CensorshipRow {
	const char *movie;
	// Frame numbers at which hiding flips on or off, ended by -1. C001B.FST with 170 and 369 is
	// hidden from frame 170 through 368 and shown again from 369, while a lone 0 hides the whole
	// movie.
	int32 toggles[7];
};

// The frames of a row must ascend: playMovie compares only the next unused entry with the current
// frame, so an entry out of order would not match and would block the ones after it.
const CensorshipRow kCensorshipTable[] = {
	{ "C001B.FST", { 170, 369, -1 } },
	{ "C004.FST", { 23, 174, 860, 995, 1834, -1 } },
	{ "C005.FST", { 475, 550, -1 } },
	{ "C006.FST", { 699, 851, -1 } },
	{ "C028.FST", { 0, -1 } },
	{ "C057.FST", { 0, -1 } },
	{ "C086.FST", { 48, 65, -1 } },
	{ "C109.FST", { 44, -1 } },
	{ "C125.FST", { 7, -1 } },
	{ "C136.FST", { 128, -1 } },
	{ "CLOKBLST.FST", { 0, -1 } },
	{ "HEADTRAP.FST", { 0, -1 } },
	{ "PCPLANT.FST", { 20, -1 } },
	{ "C072.FST", { 0, -1 } },
	{ "C073.FST", { 30, -1 } },
	{ "C145A.FST", { 9, -1 } },
	{ "C145B.FST", { 9, -1 } },
	{ "C119.FST", { 0, -1 } },
	{ "C119A.FST", { 0, -1 } },
	{ "C119B.FST", { 0, -1 } },
	{ "C119C.FST", { 0, -1 } },
	{ "C117.FST", { 0, -1 } },
	{ "C065.FST", { 0, -1 } },
	{ "C010.FST", { 47, 109, 169, -1 } },
	{ "RANGSHOT.FST", { 0, -1 } }
};

// Flag bits of a frame, most significant bit of each byte first; past the bit count every bit
// reads 0.
class FrameBits {
public:
	// The map is borrowed, so the frame data must outlive the reader.
	FrameBits(const byte *map, uint32 count) : _map(map), _count(count), _next(0) {}
	bool next() {
		if (_next >= _count)
			return false;
		// Bit 10, for example, lies in byte 1 and is shifted right by 5.
		const bool bit = (_map[_next >> 3] >> (7 - (_next & 7))) & 1;
		_next++;
		return bit;
	}

private:
	const byte *_map;
	uint32 _count;
	uint32 _next;
};

// Checks the frame header; on success `bits` covers the bit map and `position` is just past it.
bool readFrameHeader(const byte *data, uint32 size, uint32 &bitCount, uint32 &position) {
	if (size < 2)
		return false;
	bitCount = READ_LE_UINT16(data);
	// One byte more than the whole bytes of the count: 20 bits take 3 bytes, and 16 bits take 3 as
	// well, so in both cases the data after the map start at offset 5.
	const uint32 mapBytes = bitCount / 8 + 1;
	if (size < 2 + mapBytes)
		return false;
	// On success position does not exceed size. The callers rely on this when they compute size -
	// position in unsigned arithmetic, which would wrap otherwise.
	position = 2 + mapBytes;
	return true;
}

void widenPalette(const byte *source, byte *palette) {
	// Reads exactly 768 source bytes, so the caller checks first that they are there. A component
	// of 63 becomes 255 and 32 becomes 130.
	for (uint32 i = 0; i < kFstPaletteBytes; i++)
		palette[i] = widenFstPaletteComponent(source[i]);
}

// The censorship picture, as the player shows it.
struct CensorshipPicture {
	uint32 width = 0;
	uint32 height = 0;
	// Rows packed without padding, so the width also serves as the pitch.
	Common::Array<byte> pixels;
	byte palette[kFstPaletteBytes];
};

bool loadCensorshipPicture(ResourceManager &resources, CensorshipPicture &picture) {
	Common::ScopedPtr<Common::SeekableReadStream> stream(resources.openFile(kCensorshipPicturePath));
	if (!stream)
		return false;
	Image::PCXDecoder decoder;
	if (!decoder.loadStream(*stream))
		return false;
	const Graphics::Surface *surface = decoder.getSurface();
	// The player sets 256 colours and copies one byte per pixel, so a picture of another depth or
	// with a shorter palette is refused here.
	if (!surface || surface->format.bytesPerPixel != 1 || decoder.getPaletteColorCount() != 256 || !decoder.getPalette())
		return false;
	picture.width = surface->w;
	picture.height = surface->h;
	picture.pixels.resize(picture.width * picture.height);
	// The surface may pad its rows, hence the copy line by line. The pixels have to be copied at
	// all because the decoder owns the surface and is destroyed on return.
	for (uint32 y = 0; y < picture.height; y++)
		memcpy(&picture.pixels[y * picture.width], surface->getBasePtr(0, y), picture.width);
	memcpy(picture.palette, decoder.getPalette(), kFstPaletteBytes);
	return true;
}

Common::String lastPathComponent(const Common::String &name) {
	Common::String path = name;
	// Both kinds of separator are accepted: "MOVIES\C004.FST" gives "C004.FST", and a name without
	// a separator comes back whole.
	path.replace('\\', '/');
	const uint32 slash = path.findLastOf('/');
	return slash == Common::String::npos ? path : path.substr(slash + 1);
}

// Takes the pending events: Escape or a mouse button stops the movie (during the first frame
// the stop is held back until the next frame). True when a quit was asked for.
bool pollSkipEvents(bool &stop, bool &skipPending, bool firstFrame) {
	// The two flags are set here but not cleared, so a skip once asked for holds through later
	// calls.
	Common::EventManager *events = g_system ? g_system->getEventManager() : nullptr;
	Common::Event event;
	while (events && events->pollEvent(event)) {
		switch (event.type) {
		case Common::EVENT_QUIT:
		case Common::EVENT_RETURN_TO_LAUNCHER:
			return true;
		case Common::EVENT_KEYDOWN:
			// Escape held from the movie before stops no more movies.
			if (event.kbd.keycode != Common::KEYCODE_ESCAPE || event.kbdRepeat)
				break;
			[[fallthrough]];
		case Common::EVENT_LBUTTONDOWN:
		case Common::EVENT_RBUTTONDOWN:
			if (firstFrame)
				skipPending = true;
			else
				stop = true;
			break;
		default:
			break;
		}
	}
	return Engine::shouldQuit();
}

void showPicture(const byte *palette, const byte *pixels, int pitch, int width, int height) {
	g_system->getPaletteManager()->setPalette(palette, 0, 256);
	// With a size of 0 only the palette changes, and the pixel pointer is not used and may be
	// null.
	if (width > 0 && height > 0)
		g_system->copyRectToScreen(pixels, pitch, 0, 0, width, height);
	g_system->updateScreen();
}

} // End of anonymous namespace

bool parseFstHeader(const byte *data, uint32 size, FstHeader &header) {
	if (size < kFstHeaderSize)
		return false;
	// The fields are filled in before they are judged, so a rejected header still leaves its
	// values in the struct. The four bytes at offset 12 are not read.
	header.magic = READ_LE_UINT32(data + 0);
	header.width = READ_LE_UINT32(data + 4);
	header.height = READ_LE_UINT32(data + 8);
	header.frameCount = READ_LE_UINT32(data + 16);
	header.framesPerSecond = READ_LE_UINT32(data + 20);
	header.audioSampleRate = READ_LE_UINT32(data + 24);
	header.audioBits = READ_LE_UINT16(data + 28);
	return (header.magic == kFstMagic || header.magic == kFstMagicReversed) && header.width != 0 && header.height != 0 &&
	       header.frameCount != 0 && header.framesPerSecond != 0;
}

// Works from the sizes alone. If frame 0 holds 6000 bytes and frame 1 holds 2000, frame 0 carries
// three frames' worth, its own and two ahead, so the lead is 2.
uint32 computeFstAudioLead(const Common::Array<FstFrameEntry> &table) {
	if (table.size() < 2 || table[1].audioBytes == 0)
		return 0;
	const uint32 first = table[0].audioBytes;
	const uint32 step = table[1].audioBytes;
	if (first % step != 0 || first / step < 2)
		return 0;
	const uint32 lead = first / step - 1;
	if (lead >= table.size())
		return 0;
	// The lead counts only if the last frames all have the regular size. In the example above, the
	// last two entries must be 2000 bytes each; otherwise the result is 0 and no sound is dropped.
	for (uint32 i = table.size() - lead; i < table.size(); i++) {
		if (table[i].audioBytes != step)
			return 0;
	}
	return lead;
}

bool decodeFstFrame(const byte *data, uint32 size, uint32 width, uint32 height, byte *frameBuffer, byte *palette,
                    bool *paletteChanged) {
	uint32 bitCount = 0, position = 0;
	if (paletteChanged)
		*paletteChanged = false;
	if (!readFrameHeader(data, size, bitCount, position))
		return false;
	FrameBits bits(data + 2, bitCount);
	// The first bit announces a palette, which sits before the block data. The remaining bits
	// belong to the blocks, from left to right and top to bottom.
	if (bits.next()) {
		if (size - position < kFstPaletteBytes)
			return false;
		widenPalette(data + position, palette);
		position += kFstPaletteBytes;
		if (paletteChanged)
			*paletteChanged = true;
	}

	const uint32 blocksPerRow = width / 4;
	const uint32 rows = height / 4 > 0 ? height / 4 - 1 : 0;
	for (uint32 r = 0; r < rows; r++) {
		for (uint32 c = 0; c < blocksPerRow; c++) {
			// A 0 bit leaves the block as the previous frame drew it, so the caller must pass the
			// same buffer for each frame. Once the bits run out, the remaining blocks are
			// unchanged too.
			if (!bits.next())
				continue;
			// A changed block has a second bit: 1 means two colours and a 16-bit mask (4 bytes), 0
			// means sixteen plain pixels.
			const bool twoColour = bits.next();
			const uint32 need = twoColour ? 4 : 16;
			// A block whose data run past the end ends the frame; what is drawn stays.
			if (size - position < need)
				return true;
			const byte *block = data + position;
			byte *dst = frameBuffer + (size_t)(4 * r) * width + 4 * c;
			if (twoColour) {
				const byte colourA = block[0], colourB = block[1];
				const uint16 mask = READ_LE_UINT16(block + 2);
				for (uint32 y = 0; y < 4; y++) {
					// The high mask byte covers the upper two lines and the low byte the lower
					// two, the high nibble first and the leftmost pixel in the highest bit. A mask
					// of 0x800F puts colourB in the top left pixel and across the whole bottom
					// line, and colourA elsewhere.
					const byte maskByte = y < 2 ? (byte)(mask >> 8) : (byte)(mask & 0xFF);
					const uint32 shift = (y & 1) ? 0 : 4;
					for (uint32 x = 0; x < 4; x++) {
						const bool set = (maskByte >> (shift + 3 - x)) & 1;
						dst[y * width + x] = set ? colourB : colourA;
					}
				}
			} else {
				for (uint32 y = 0; y < 4; y++)
					memcpy(dst + y * width, block + 4 * y, 4);
			}
			position += need;
		}
	}
	return true;
}

// Takes the same first steps as decodeFstFrame but leaves the blocks alone, so playMovie can
// follow the palette through frames it does not draw. A frame without a palette is a success with
// hasPalette false.
bool extractFstFramePalette(const byte *data, uint32 size, byte *palette, bool &hasPalette) {
	uint32 bitCount = 0, position = 0;
	hasPalette = false;
	if (!readFrameHeader(data, size, bitCount, position))
		return false;
	FrameBits bits(data + 2, bitCount);
	if (!bits.next())
		return true;
	if (size - position < kFstPaletteBytes)
		return false;
	widenPalette(data + position, palette);
	hasPalette = true;
	return true;
}

const int32 *findFstCensorshipToggles(const Common::String &movieName) {
	const Common::String base = lastPathComponent(movieName);
	for (uint32 i = 0; i < (uint32)ARRAYSIZE(kCensorshipTable); i++) {
		if (base.equalsIgnoreCase(kCensorshipTable[i].movie))
			return kCensorshipTable[i].toggles;
	}
	return nullptr;
}

FstPlayer::FstPlayer(MoviePlaybackHost &host) : _host(host) {
}

FstPlayer::~FstPlayer() {
}

bool FstPlayer::play(const Common::String &name) {
	return playMovie(name) != kFstFailed;
}

FstPlayOutcome FstPlayer::playMovie(const Common::String &name) {
	ResourceManager *resources = _host.getResources();
	// Without a host system there is no screen to play on.
	Common::ScopedPtr<Common::SeekableReadStream> file(resources && g_system ? resources->openFile(name) : nullptr);
	if (!file) {
		warning("Quorvaine: unable to open FST '%s'", name.c_str());
		return kFstFailed;
	}

	// A movie of the discs' archives is told with the archive's name too.
	const Common::String source = file->getStreamName().contains(": ") ? " (" + file->getStreamName() + ")" : "";
	byte headerBytes[kFstHeaderSize];
	FstHeader header;
	const int64 fileSize = file->size();
	// The header is parsed only after a full read, and the tests after it rely on its values. The
	// table size is computed in 64 bits because a frame count of 0x2AAAAAAB times 6 would wrap to
	// 2 in 32 bits and pass.
	if (file->read(headerBytes, kFstHeaderSize) != kFstHeaderSize || !parseFstHeader(headerBytes, kFstHeaderSize, header) ||
	    header.width > kMaxFstDimension || header.height > kMaxFstDimension ||
	    (uint64)header.frameCount * kFstFrameTableEntrySize > (uint64)MAX<int64>(0, fileSize - kFstHeaderSize)) {
		warning("Quorvaine: invalid FST header in '%s'%s", name.c_str(), source.c_str());
		return kFstFailed;
	}

	// The frame table was checked to lie inside the file, so it is read at once.
	Common::Array<byte> tableBytes;
	tableBytes.resize(header.frameCount * kFstFrameTableEntrySize);
	if (file->read(tableBytes.data(), tableBytes.size()) != tableBytes.size()) {
		warning("Quorvaine: invalid FST header in '%s'%s", name.c_str(), source.c_str());
		return kFstFailed;
	}
	Common::Array<FstFrameEntry> table;
	table.resize(header.frameCount);
	uint64 largestChunk = 0;
	for (uint32 i = 0; i < header.frameCount; i++) {
		table[i].videoBytes = READ_LE_UINT32(&tableBytes[i * kFstFrameTableEntrySize]);
		table[i].audioBytes = READ_LE_UINT16(&tableBytes[i * kFstFrameTableEntrySize + 4]);
		largestChunk = MAX<uint64>(largestChunk, (uint64)table[i].videoBytes + table[i].audioBytes);
	}
	// No chunk can be longer than what follows the table; a larger count is a damaged frame
	// that ends the movie as a short read, so the buffer never needs to be bigger.
	const uint64 remaining = (uint64)MAX<int64>(0, fileSize - file->pos());
	Common::Array<byte> chunk;
	chunk.resize((uint32)MIN(largestChunk, remaining));

	Common::Array<byte> frameBuffer;
	frameBuffer.resize(header.width * header.height);
	// Blocks that no frame has drawn yet show colour 0.
	memset(frameBuffer.data(), 0, frameBuffer.size());
	byte palette[kFstPaletteBytes];
	memset(palette, 0, sizeof(palette));
	g_system->getPaletteManager()->setPalette(palette, 0, 256);

	{
		// Input left over from before the movie is thrown away, so that an earlier click does not
		// skip it, but a quit among it is still obeyed. This comes before the mode and the music
		// are changed, so the returns here have neither to put back.
		Common::EventManager *events = g_system->getEventManager();
		Common::Event event;
		while (events && events->pollEvent(event)) {
			if (event.type == Common::EVENT_QUIT || event.type == Common::EVENT_RETURN_TO_LAUNCHER)
				return kFstQuit;
		}
		if (Engine::shouldQuit())
			return kFstQuit;
	}

	// Only a 320x200 movie changes the mode, and only when the screen has another size. Movies of
	// other sizes are drawn at the top left of the current mode.
	const int savedWidth = _host.getDisplayWidth();
	const int savedHeight = _host.getDisplayHeight();
	bool switchedMode = false;
	if (header.width == 320 && header.height == 200 && (savedWidth != 320 || savedHeight != 200)) {
		_host.setDisplayMode(320, 200);
		switchedMode = true;
	}

	bool pausedMusic = false;
	if (_host.isMusicPlaying()) {
		_host.pauseMusic(true);
		pausedMusic = true;
	}

	// Stays null when gore is on or the movie is not listed, and the whole censorship step in the
	// loop is then skipped.
	const int32 *toggles = nullptr;
	bool censorshipPictureLoaded = false;
	CensorshipPicture censorship;
	if (!_host.isGoreEnabled()) {
		toggles = findFstCensorshipToggles(name);
		if (toggles) {
			censorshipPictureLoaded = loadCensorshipPicture(*resources, censorship);
			if (!censorshipPictureLoaded)
				warning("Quorvaine: unable to load censorship overlay for '%s'", name.c_str());
		}
	}

	Audio::Mixer *mixer = g_system->getMixer();
	Common::ScopedPtr<Audio::QueuingAudioStream> sound;
	Audio::SoundHandle soundHandle;
	uint32 lead = 0;
	uint32 bytesPerSecond = 0;
	if (header.audioSampleRate != 0 && header.audioBits == 16 && mixer) {
		// The stream is mono with 2 bytes per sample, so a rate of 22050 gives 44100 bytes per
		// second. The rate is capped so that it stays positive as an int.
		sound.reset(Audio::makeQueuingAudioStream((int)MIN<uint32>(header.audioSampleRate, 0x7FFFFFFF), false));
		lead = computeFstAudioLead(table);
		if (sound)
			bytesPerSecond = header.audioSampleRate * 2;
	} else if (header.audioSampleRate != 0 && header.audioBits != 0) {
		warning("Quorvaine: unsupported FST audio format %u-bit in '%s'", header.audioBits, name.c_str());
	}
	// The division relies on parseFstHeader having refused a rate of 0. At 44100 bytes per second
	// and 15 frames per second this is 2940, and without sound it is 0, which selects pacing by
	// the clock.
	const uint32 bytesPerFrame = bytesPerSecond / header.framesPerSecond;

	uint32 nextFrameTime = getRuntimeMillis();
	// Grows by bytesPerFrame for each frame passed while sound plays, not by the bytes really
	// queued. The pre-roll in frame 0 therefore does not push the later frames back.
	uint64 queuedAudioBytes = 0;
	bool soundStarted = false;
	bool stop = false;
	bool skipPending = false;
	bool quit = false;
	bool censored = false;
	uint32 toggleIndex = 0;
	// The last palette met in any frame so far, hidden ones included. It is followed only for
	// listed movies.
	bool haveLastPalette = false;
	byte lastPalette[kFstPaletteBytes];
	memset(lastPalette, 0, sizeof(lastPalette));

	for (uint32 i = 0; i < header.frameCount; i++) {
		const bool firstFrame = i == 0;
		if (i > 0 && skipPending)
			stop = true;
		if (stop)
			break;

		const FstFrameEntry &entry = table[i];
		const uint64 chunkSize = (uint64)entry.videoBytes + entry.audioBytes;
		// The sum is taken in 64 bits so that it cannot wrap. A chunk larger than the buffer is
		// refused before the read.
		if (chunkSize > chunk.size() || file->read(chunk.data(), (uint32)chunkSize) != chunkSize) {
			warning("Quorvaine: short read while decoding '%s' frame %u", name.c_str(), i);
			break;
		}
		const byte *video = chunk.data();
		const byte *audio = chunk.data() + entry.videoBytes;

		// With a lead of 2 in a movie of 100 frames, the sound of frames 98 and 99 is left out,
		// since frame 0 already brought that much extra.
		if (sound && entry.audioBytes != 0 && (uint64)i + lead < header.frameCount) {
			// The stream keeps the buffer until it has been played and then releases it with free,
			// so it needs its own malloc copy; the chunk is overwritten by the next frame.
			byte *buffer = (byte *)malloc(entry.audioBytes);
			if (!buffer)
				error("Quorvaine: unable to allocate audio buffer");
			memcpy(buffer, audio, entry.audioBytes);
			sound->queueBuffer(buffer, entry.audioBytes, DisposeAfterUse::YES, Audio::FLAG_16BITS | Audio::FLAG_LITTLE_ENDIAN);
			if (!soundStarted) {
				// Playback starts only once the first buffer is queued. The stream is not marked
				// as finished, so running dry does not end it, and sound queued later still plays.
				mixer->playStream(Audio::Mixer::kSFXSoundType, &soundHandle, sound.get(), -1,
				                  Audio::Mixer::kMaxChannelVolume, 0, DisposeAfterUse::NO, false, false);
				soundStarted = true;
			}
		}

		if (soundStarted && bytesPerSecond != 0) {
			// Each frame is shown once the sound has played as far as that frame; when the
			// sound has run out the frames follow without waiting.
			const uint32 target = (uint32)(queuedAudioBytes * 1000 / bytesPerSecond);
			// At 44100 bytes per second, frame 30 has a count of 88200 and waits until 2000 ms of
			// sound have played. Events are polled on every turn so that a skip or a quit cuts the
			// wait short.
			for (;;) {
				if (pollSkipEvents(stop, skipPending, firstFrame)) {
					quit = true;
					break;
				}
				if (stop || !mixer->isSoundHandleActive(soundHandle) || sound->numQueuedStreams() == 0 ||
				    mixer->getSoundElapsedTime(soundHandle) >= target)
					break;
				g_system->delayMillis(1);
			}
			if (quit)
				break;
		}

		bool framePalette = false;
		if (toggles) {
			// The palette is read even while the picture is hidden, because hidden frames are not
			// decoded and their colours would otherwise be lost.
			byte extracted[kFstPaletteBytes];
			if (!extractFstFramePalette(video, entry.videoBytes, extracted, framePalette)) {
				warning("Quorvaine: unable to extract palette from '%s'%s frame %u", name.c_str(), source.c_str(), i);
				break;
			}
			if (framePalette) {
				memcpy(lastPalette, extracted, kFstPaletteBytes);
				haveLastPalette = true;
			}
			bool restorePalette = false;
			// The index test keeps the search inside the six usable entries, and the sign test
			// stops it at the end mark.
			while (toggleIndex <= 5 && toggles[toggleIndex] >= 0 && (uint32)toggles[toggleIndex] == i) {
				censored = !censored;
				if (censored) {
					if (censorshipPictureLoaded) {
						showPicture(censorship.palette, censorship.pixels.data(), (int)censorship.width, (int)censorship.width,
						            (int)censorship.height);
					} else {
						// Without the picture the hidden frames are blacked out.
						byte black[kFstPaletteBytes];
						memset(black, 0, sizeof(black));
						g_system->fillScreen(0);
						showPicture(black, nullptr, 0, 0, 0);
					}
				} else if (!framePalette) {
					// The frame that ends the hiding may carry no palette of its own. The last one
					// met is then copied in below, as the movie may have changed colours while
					// hidden.
					restorePalette = true;
				}
				toggleIndex++;
			}
			if (restorePalette && haveLastPalette)
				memcpy(palette, lastPalette, kFstPaletteBytes);
		}

		if (!censored) {
			if (!decodeFstFrame(video, entry.videoBytes, header.width, header.height, frameBuffer.data(), palette)) {
				warning("Quorvaine: unable to decode '%s'%s frame %u", name.c_str(), source.c_str(), i);
				break;
			}
			showPicture(palette, frameBuffer.data(), (int)header.width, (int)header.width, (int)header.height);
		}

		// With sound, the wait at the top of the next turn does the pacing, and only the count
		// moves on here.
		if (soundStarted && bytesPerFrame != 0) {
			queuedAudioBytes += bytesPerFrame;
		} else {
			// At 15 frames per second the period is 66 ms, so a movie more than 132 ms behind has
			// its clock set to the present.
			const uint32 period = 1000 / header.framesPerSecond;
			nextFrameTime += period;
			// A movie held up for more than a few frames (the machine suspended, a disk that
			// hung) goes on at its pace from now, instead of showing every frame it missed at once.
			const uint32 now = getRuntimeMillis();
			if (Common::timeAfter(now, nextFrameTime + kFstLateFramesCaughtUp * period))
				nextFrameTime = now;
			while (!stop && !Common::timeReached(getRuntimeMillis(), nextFrameTime)) {
				if (pollSkipEvents(stop, skipPending, firstFrame)) {
					quit = true;
					break;
				}
				if (stop)
					break;
				g_system->delayMillis(1);
			}
		}

		// Polled once more even when no wait took place, so that a movie running late can still be
		// skipped or quit.
		if (pollSkipEvents(stop, skipPending, firstFrame) || quit) {
			quit = true;
			break;
		}
		if (stop)
			break;
	}

	// The mixer plays the sound without owning it: it is stopped before it goes.
	if (soundStarted)
		mixer->stopHandle(soundHandle);
	sound.reset();
	// Only what this call changed is undone: music that was already silent is not started, and the
	// mode is set back only after a switch.
	if (pausedMusic)
		_host.pauseMusic(false);
	if (switchedMode)
		_host.setDisplayMode(savedWidth, savedHeight);

	// Reached after a complete, skipped, damaged or quit movie alike. finishMoviePlayback must
	// come before the question, since it turns the earlier request into the pending fade.
	if (MediaManager *media = _host.getMedia()) {
		media->finishMoviePlayback();
		if (media->isRoomPaletteFadePending()) {
			if (Graphics::Screen *screen = _host.getScreen()) {
				// The screen is left black so that the room's colours do not show before the fade.
				screen->clearPalette();
				screen->update();
			}
			debugC(2, kMediaDebugMovies, "Quorvaine: movie '%s' deferring room palette restoration", name.c_str());
		}
	}
	return (quit || Engine::shouldQuit()) ? kFstQuit : kFstPlayed;
}

} // End of namespace Quorvaine
