// The movie player.

#include "vemra/movie.h"

#include "common/endian.h"
#include "common/events.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/screen.h"

#include "vemra/vemra.h"

namespace Vemra {

namespace {

// Largest payload a chunk may announce.
const uint32 kMaxPayload = 16u << 20;
// The count of late frames in a row at which pace() presents again: the first seven turn
// presenting off, the eighth turns it back on.
const uint32 kMaxLateFrames = 8;
// How far behind its frames' times a movie may be and still catch up.
const uint32 kMaxLateMillis = 500;

} // End of anonymous namespace

// Walks a rectangle row by row, clipped to the surface it draws on.
struct MoviePlayer::Cursor {
	Cursor(const Common::Rect &rect, Graphics::Surface *surface) : r(rect), s(surface), x(rect.left), y(rect.top) {}
	// An empty rectangle is done at once, so toEnd() is at least 1 wherever done() is false.
	bool done() const { return y >= r.bottom || r.isEmpty(); }
	// Adds up to n bytes of src to the pixels along the rectangle, a row's piece at a time, and
	// returns how many it took: fewer when the rectangle ends first.
	uint32 addBytes(const byte *src, uint32 n) {
		uint32 used = 0;
		while (used < n && !done()) {
			const uint32 k = MIN<uint32>(n - used, (uint32)toEnd());
			// Only the part on the surface is written, but the whole piece counts as used, which
			// keeps the data in step with the rectangle. With x = -3 and k = 10, pixels 0 to 6
			// take bytes 3 to 9 of the piece.
			const int from = MAX<int>(x, 0), to = MIN<int>(x + (int)k, s->w);
			if (y >= 0 && y < s->h && from < to) {
				byte *p = (byte *)s->getBasePtr(from, y);
				const byte *q = src + used + (from - x);
				for (int i = 0; i < to - from; i++)
					p[i] = (byte)(p[i] + q[i]);
			}
			used += k;
			step((int)k);
		}
		return used;
	}
	// Adds v to up to n pixels along the rectangle.
	void addRun(byte v, int n) {
		while (n > 0 && !done()) {
			const int k = MIN<int>(n, toEnd());
			const int from = MAX<int>(x, 0), to = MIN<int>(x + k, s->w);
			if (y >= 0 && y < s->h && from < to) {
				byte *p = (byte *)s->getBasePtr(from, y);
				for (int i = 0; i < to - from; i++)
					p[i] = (byte)(p[i] + v);
			}
			n -= k;
			step(k);
		}
	}
	// Moves within one row: a step past the right edge lands at the left of the next row and the
	// excess is dropped. Callers that must wrap, such as addRun(), therefore step by at most
	// toEnd().
	void step(int n) {
		x += n;
		if (x >= r.right) {
			x = r.left;
			y++;
		}
	}
	int toEnd() const { return r.right - x; }
	Common::Rect r;
	Graphics::Surface *s;
	int x, y;
};

MoviePlayer::MoviePlayer()
	: engine(nullptr), screen(nullptr), systemProc(nullptr), presentRects(false), lateFrames(0), frameNumber(0),
	  startTime(0), inLoop(false), loopCount(1), loopPos(0), midiSize(0), soundSize(0), paletteSize(0), imageSize(0),
	  packedSize(0), frameTime(0), midiPlaying(false), soundPlaying(false), file(nullptr), chunkType(0),
	  chunkSubtype(0), chunkFlagA(0), chunkFlagB(0), chunkA(0), chunkB(0) {
}

// Resets everything a former movie left behind, as one player may play several. The engine and
// file are stored before the checks at the end, since error() needs both to report a failed start
// and clean up.
bool MoviePlayer::init(GameFile *f, uint32 offset, VemraEngine *e) {
	engine = e;
	screen = e->screen.get();
	systemProc = &e->systemProc;
	file = f;
	loopCount = 1;
	origin = Common::Point(0, 0);
	midiSize = soundSize = paletteSize = imageSize = packedSize = frameTime = 0;
	loopPos = 0;
	inLoop = presentRects = false;
	lateFrames = frameNumber = startTime = 0;
	midiData.clear();
	soundData.clear();
	paletteData.clear();
	imageData.clear();
	packedData.clear();
	midiPlaying = soundPlaying = false;
	size = screen ? Common::Point(screen->w, screen->h) : Common::Point(0, 0);
	e->stopMidi();
	e->stopCDAudio();
	return screen && file && file->isOpen() && file->seek(offset, SEEK_SET);
}

// A header is 12 bytes: type, subtype, two flags, then two little-endian numbers. For chunks with
// a payload chunkA is its stored size and chunkB the unpacked one; for control chunks both are
// plain values.
bool MoviePlayer::readHdr() {
	chunkType = file->readByte();
	chunkSubtype = file->readByte();
	chunkFlagA = file->readByte();
	chunkFlagB = file->readByte();
	chunkA = file->readUint32LE();
	chunkB = file->readUint32LE();
	return !file->eos() && !file->err();
}

// Reads the payload of the current chunk into buffer. An empty payload succeeds and leaves the
// buffer's former contents in place, so callers that must not use old data have to test chunkA
// themselves.
bool MoviePlayer::readCompressed(Common::Array<byte> &buffer) {
	if (chunkA == 0)
		return true;
	// The stored bytes must be in the file and the unpacked ones of a size a movie can have.
	if (chunkA > kMaxPayload || chunkB > kMaxPayload || (int64)chunkA > file->size() - file->pos())
		return false;
	// Equal sizes mark a payload stored without compression.
	if (chunkA == chunkB) {
		buffer.resize(chunkA);
		return file->read(buffer.data(), chunkA) == chunkA;
	}
	packedData.resize(chunkA);
	if (file->read(packedData.data(), chunkA) != chunkA)
		return false;
	buffer.clear();
	buffer.resize(chunkB, 0);
	return chunkB == 0 || GameFile::decompress(&packedData, &buffer);
}

// Returns true when the movie ends, is stopped or the program quits, and false only by way of
// error(). Each handler must leave the file at the next chunk header, as the loop reads on from
// there.
bool MoviePlayer::playMovie(GameFile *f, uint32 offset, VemraEngine *e) {
	if (!init(f, offset, e))
		return error("it does not start");
	for (;;) {
		if (!readHdr())
			return error("a chunk header cannot be read");
		int result;
		switch (chunkType) {
		case kChunkControl:
			result = processControlChunk();
			break;
		case kChunkImage:
			result = processImageChunk();
			break;
		case kChunkPalette:
			result = processPaletteChunk();
			break;
		case kChunkSound:
			result = processSoundChunk();
			break;
		case kChunkMidi:
			result = proccessMidiChunk();
			break;
		default:
			return error("a chunk of an unknown type");
		}
		// Skipping runs on to the next control chunk of subtype 0 or 1, so it ends the movie or
		// resumes at the next loop setup. Other control chunks have no payload, and their chunkA
		// must not be taken for a length to skip.
		while (result == kSkip) {
			if (!readHdr())
				return error("a chunk header cannot be read");
			if (chunkType == kChunkControl) {
				if (chunkSubtype == 0 || chunkSubtype == 1)
					result = processControlChunk();
			} else if ((int64)chunkA > file->size() - file->pos() || !file->skip(chunkA)) {
				return error("a chunk runs past the end of the file");
			}
		}
		if (result == kFail)
			return error("a chunk is damaged");
		if (result == kStop)
			return deinit();
		if (engine->shouldQuit())
			return deinit();
	}
}

int MoviePlayer::processControlChunk() {
	switch (chunkSubtype) {
	case 0:
		return chunkA == (uint32)kEndA && chunkB == (uint32)kEndB ? kStop : kFail;
	case 1:
		// Without its flag the count falls back to one pass, whereas the frame time keeps its
		// former value.
		loopCount = chunkFlagA ? chunkA : 1;
		loopPos = 0;
		if (chunkFlagB)
			frameTime = chunkB;
		return kContinue;
	case 2:
		if (chunkFlagA)
			packedSize = MIN(chunkA, kMaxPayload);
		return kContinue;
	case 3:
		if (chunkFlagA)
			imageSize = MIN(chunkA, kMaxPayload);
		if (chunkFlagB)
			paletteSize = MIN(chunkB, kMaxPayload);
		return kContinue;
	case 4:
		// A sound size other than 0 is what lets pace() leave late frames unshown.
		if (chunkFlagA)
			soundSize = MIN(chunkA, kMaxPayload);
		if (chunkFlagB)
			midiSize = MIN(chunkB, kMaxPayload);
		return kContinue;
	case 5:
		if (chunkFlagA)
			origin.x = (int16)chunkA;
		if (chunkFlagB)
			origin.y = (int16)chunkB;
		return kContinue;
	case 6:
		if (chunkFlagA)
			size.x = (int16)chunkA;
		if (chunkFlagB)
			size.y = (int16)chunkB;
		return kContinue;
	default:
		return kContinue;
	}
}

// The blit methods add to the pixels already there, modulo 256, so a frame is a difference from
// the one before. Each returns the position after the data it used, where the next record starts.
uint32 MoviePlayer::blit0(const Common::Rect &r, uint32 pos, Graphics::Surface *s) {
	Cursor c(r, s);
	if (pos < imageData.size())
		pos += c.addBytes(imageData.data() + pos, imageData.size() - pos);
	return pos;
}

// Literals and runs go on over row ends, skips do not. For example 0x04 skips 5 pixels, 0x82 adds
// the next 3 bytes, and 0xC5 0x07 adds 7 to 6 pixels.
uint32 MoviePlayer::blit1(const Common::Rect &r, uint32 pos, Graphics::Surface *s) {
	Cursor c(r, s);
	const uint32 end = imageData.size();
	while (!c.done() && pos < end) {
		const byte b = imageData[pos++];
		if (b < 0x80) {
			c.step(b + 1);
		} else if (b < 0xC0) {
			pos += c.addBytes(imageData.data() + pos, MIN<uint32>((b & 0x3F) + 1, end - pos));
		} else if (b == 0xC0) {
			c.step(c.toEnd());
		} else if (b == 0xC1) {
			pos += c.addBytes(imageData.data() + pos, MIN<uint32>(c.toEnd(), end - pos));
		} else {
			const byte v = pos < end ? imageData[pos++] : 0;
			c.addRun(v, (b & 0x3F) + 1);
		}
	}
	return pos;
}

// The same operations under other codes: 0x04 0x07 adds 7 to 5 pixels, 0x82 skips 3, and 0xC4 adds
// the next 5 bytes.
uint32 MoviePlayer::blit2(const Common::Rect &r, uint32 pos, Graphics::Surface *s) {
	Cursor c(r, s);
	const uint32 end = imageData.size();
	// Takes no more than the data left, so a cut-off literal ends the blit instead of reading past
	// the buffer.
	auto literal = [&](int n) {
		if (n > 0)
			pos += c.addBytes(imageData.data() + pos, MIN<uint32>((uint32)n, end - pos));
	};
	while (!c.done() && pos < end) {
		const byte b = imageData[pos++];
		if (b == 0) {
			c.step(c.toEnd());
		} else if (b == 1) {
			literal(c.toEnd());
		} else if (b < 0x80) {
			const byte v = pos < end ? imageData[pos++] : 0;
			c.addRun(v, b + 1);
		} else if (b < 0xC0) {
			c.step((b & 0x3F) + 1);
		} else if (b == 0xC0) {
			literal(1);
		} else if (b == 0xC1) {
			literal(2);
		} else {
			literal((b & 0x3F) + 1);
		}
	}
	return pos;
}

// Here the low codes are literals: 0x04 adds the next 5 bytes, 0x82 skips 3 pixels, and 0xC5 0x07
// adds 7 to 6 pixels.
uint32 MoviePlayer::blit3(const Common::Rect &r, uint32 pos, Graphics::Surface *s) {
	Cursor c(r, s);
	const uint32 end = imageData.size();
	auto literal = [&](int n) {
		if (n > 0)
			pos += c.addBytes(imageData.data() + pos, MIN<uint32>((uint32)n, end - pos));
	};
	while (!c.done() && pos < end) {
		const byte b = imageData[pos++];
		if (b < 0x80) {
			literal(b + 1);
		} else if (b < 0xC0) {
			c.step((b & 0x3F) + 1);
		} else if (b == 0xC0) {
			c.step(c.toEnd());
		} else if (b == 0xC1) {
			literal(c.toEnd());
		} else {
			const byte v = pos < end ? imageData[pos++] : 0;
			c.addRun(v, (b & 0x3F) + 1);
		}
	}
	return pos;
}

// Flags of a record: bits 0 and 1 choose the blit, 0x04 to 0x20 give x, y, width and height a high
// byte, 0x40 takes the whole movie area instead, 0x80 marks the last record. With 0x85, x has two
// bytes (0x2C 0x01 is 300), the rest one each, and blit1() draws.
void MoviePlayer::drawRecords(Graphics::Surface *s) {
	uint32 pos = 0;
	const uint32 end = imageData.size();
	auto byteAt = [&]() -> uint32 { return pos < end ? imageData[pos++] : 0; };
	while (pos < end) {
		const byte flags = imageData[pos++];
		Common::Rect r;
		if (flags & 0x40) {
			r = Common::Rect(origin.x, origin.y, origin.x + size.x, origin.y + size.y);
		} else {
			uint16 x = (uint16)byteAt(), y, w, h;
			if (flags & 0x04)
				x = (uint16)(x + 256 * byteAt());
			y = (uint16)byteAt();
			if (flags & 0x08)
				y = (uint16)(y + 256 * byteAt());
			w = (uint16)byteAt();
			if (flags & 0x10)
				w = (uint16)(w + 256 * byteAt());
			h = (uint16)byteAt();
			if (flags & 0x20)
				h = (uint16)(h + 256 * byteAt());
			const int16 left = (int16)(origin.x + x), top = (int16)(origin.y + y);
			r = Common::Rect(left, top, (int16)(left + w), (int16)(top + h));
		}
		switch (flags & 3) {
		case 0:
			pos = blit0(r, pos, s);
			break;
		case 1:
			pos = blit1(r, pos, s);
			break;
		case 2:
			pos = blit2(r, pos, s);
			break;
		default:
			pos = blit3(r, pos, s);
			break;
		}
		// A frame that is not presented is still drawn, because the next one adds to its pixels.
		if (presentRects)
			engine->updateScreen(false, r);
		if (flags & 0x80)
			break;
	}
}

int MoviePlayer::processImageChunk() {
	if (!readCompressed(imageData))
		return kFail;
	const bool keyframe = chunkSubtype == 1;
	if (keyframe) {
		inLoop = false;
		// The differences need a known ground to add to, so a keyframe starts from one colour.
		screen->fillRect(screen->getBounds(), chunkFlagB);
		// The payload has been read by now, so a loop resumes at the chunk after the keyframe.
		if (loopCount > 1)
			loopPos = (uint32)file->pos();
		presentRects = false;
	} else if (chunkSubtype == 2) {
		inLoop = true;
		// A count of 3 gives three passes: it drops to 2 and 1 with a jump back each time, then to
		// 0, and the file reads on. A count already 0 does not jump.
		if (loopCount)
			loopCount--;
		if (loopCount != 0 && !file->seek(loopPos, SEEK_SET))
			return kFail;
	}
	// With an empty payload imageData still holds the former frame, and drawing it would add its
	// differences twice.
	if (chunkA != 0)
		drawRecords(screen->surfacePtr());
	if (presentRects)
		engine->flushDirtyRects(true);
	uint32 now;
	// Input left from before a keyframe is dropped, so an earlier key press does not skip the new
	// scene.
	const uint8 action = processMessages(!keyframe, now);
	if (action == kActionLeft)
		return kSkip;
	if (action == kActionRight)
		return kStop;
	return pace(keyframe);
}

// Time spent paused is left out, so a pause does not make the frames late.
uint32 MoviePlayer::movieClock() const {
	return engine->getUnpausedMillis();
}

// Frame n after a keyframe is due at startTime + n * frameTime: with 66 ms, frame 3 waits until
// 198 ms. Timing from the keyframe keeps small delays from adding up.
int MoviePlayer::pace(bool keyframe) {
	uint32 now = movieClock();
	if (keyframe) {
		engine->updateScreen(engine->transitionMode != 0, Common::Rect(origin.x, origin.y, origin.x + size.x, origin.y + size.y));
		startTime = now;
		frameNumber = 0;
		lateFrames = 0;
		presentRects = true;
	} else if (frameTime == 0) {
		presentRects = true;
	} else {
		// A movie far behind its frames' times (the whole program held: a machine suspended, a
		// disk that hangs) goes on from the frame it stands at, which takes its frame time from
		// now, its sound having stood still too; one a few frames behind catches up below.
		const uint64 scheduled = (uint64)frameNumber * frameTime;
		// Frame 3 at 66 ms is scheduled at 198, so beyond 698 ms the start moves to make 132 ms
		// elapsed, and the frame waits 66 more.
		if ((uint64)(uint32)(now - startTime) > scheduled + kMaxLateMillis)
			startTime = now - (uint32)scheduled + frameTime;
		auto average = [&]() { return frameNumber ? (now - startTime) / frameNumber : 0; };
		bool presentNext = true;
		// The division drops the remainder, which gives some leeway: frame 10 at 66 ms is late
		// from 670 ms, not from 661.
		if (average() > frameTime) {
			if (soundSize != 0 && ++lateFrames < kMaxLateFrames) {
				presentRects = false;
				presentNext = false;
			}
		} else {
			for (;;) {
				// This also refreshes now, on which average() and so the end of the wait depend.
				const uint8 action = processMessages(true, now);
				if (action == kActionLeft)
					return kSkip;
				if (action == kActionRight)
					return kStop;
				if (average() >= frameTime || engine->shouldQuit())
					break;
				g_system->delayMillis(1);
				g_system->updateScreen();
			}
		}
		if (presentNext) {
			lateFrames = 0;
			presentRects = true;
		}
	}
	screen->update();
	frameNumber++;
	return kContinue;
}

int MoviePlayer::processPaletteChunk() {
	// The 256 colours passed on below take three bytes each, so a shorter palette is refused.
	if (!readCompressed(paletteData) || paletteData.size() < 768)
		return kFail;
	return engine->usePalette(paletteData.data(), 256, engine->transitionMode, false) ? kContinue : kFail;
}

int MoviePlayer::processSoundChunk() {
	return readCompressed(soundData) ? kContinue : kFail;
}

int MoviePlayer::proccessMidiChunk() {
	// When a loop comes round to a subtype 0 chunk again, the music plays on across the jump
	// instead of starting over.
	if (midiPlaying && (!inLoop || chunkSubtype != 0)) {
		engine->stopMidi();
		midiPlaying = false;
	}
	if (chunkA == 0)
		return kContinue;
	// The payload is passed over unread, but the file must still move to the next header.
	if (midiPlaying)
		return (int64)chunkA <= file->size() - file->pos() && file->skip(chunkA) ? kContinue : kFail;
	if (!readCompressed(midiData))
		return kFail;
	midiPlaying = engine->playMidi(&midiData);
	return kContinue;
}

// Handles all waiting events and returns the resulting action, cleared so that one press acts
// once. A quit event counts as kActionRight, which stops the movie.
uint8 MoviePlayer::processMessages(bool keepInput, uint32 &now) {
	if (!keepInput)
		systemProc->actionCode = kNoInput;
	Common::EventManager *events = g_system->getEventManager();
	Common::Event event;
	while (events->pollEvent(event)) {
		if (event.type == Common::EVENT_QUIT) {
			now = movieClock();
			return kActionRight;
		}
		systemProc->processMessage(event);
	}
	const uint8 action = systemProc->actionCode;
	systemProc->actionCode = kNoInput;
	now = movieClock();
	return action;
}

// Gives true so that playMovie() can return it as a normal end. The file is let go but not closed
// here.
bool MoviePlayer::deinit() {
	if (soundPlaying)
		engine->stopSounds();
	engine->stopMidi();
	engine->stopCDAudio();
	engine->setPaletteCurrentGS();
	file = nullptr;
	return true;
}

bool MoviePlayer::error(const char *what) {
	// The position has to be read before deinit() clears the file pointer.
	if (file)
		warning("Movie playback error: %s (at byte %d of the run file)", what, (int)file->pos());
	else
		warning("Movie playback error: %s", what);
	if (engine)
		deinit();
	if (engine)
		engine->setErrMessage("Movie playback error.");
	return false;
}

} // End of namespace Vemra
