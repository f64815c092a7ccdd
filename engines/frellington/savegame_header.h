#ifndef FRELLINGTON_SAVEGAME_HEADER_H
#define FRELLINGTON_SAVEGAME_HEADER_H

// The header at the end of every saved game: after the 1135-byte game-state payload come the
// identifier, a version, the description, a thumbnail, the date and time of saving and the play
// time. The launcher lists and describes slots from it.

#include "common/ptr.h"
#include "common/stream.h"
#include "common/str.h"
#include "graphics/surface.h"

namespace Frellington {

// Bytes of the game-state payload that comes first in a saved game.
static const uint32 kSavegamePayloadSize = 1135;
// The identifier with its terminating zero byte.
static const char kSavegameIdentifier[] = "TAVRINO_BEXELS";
static const uint32 kSavegameIdentifierSize = 15;
static const uint32 kSavegameHeaderOffset = kSavegamePayloadSize;
// The launcher shows a file shorter than this as "Unknown" without looking into it.
static const uint32 kSavegameMinimumSize = 1140;
static const byte kSavegameVersion = 1;
// The most of a file the list of saves and a slot's details read: the payload and a header the
// game writes (a description of what the save chooser takes, a thumbnail 160 pixels wide) take
// far fewer bytes, and a file however large is described from these.
static const uint32 kSavegameHeaderReadLimit = 1024 * 1024;

struct SavegameHeader {
	byte version = 0;
	Common::String description;
	Common::ScopedPtr<Graphics::Surface, Graphics::SurfaceDeleter> thumbnail;
	int16 saveYear = 0, saveMonth = 0, saveDay = 0, saveHour = 0, saveMinutes = 0;
	uint32 playTime = 0; // seconds

	void clear();
};

// Whether the 15 bytes at the stream's position are the identifier (the position moves past them).
bool readSavegameIdentifier(Common::SeekableReadStream *in);

} // End of namespace Frellington

#endif
