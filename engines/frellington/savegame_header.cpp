/*
 * Writes and reads the header that closes a saved game. Reading takes two calls in order:
 * readSavegameIdentifier, then readSavegameHeader, which goes on from the version byte. Writer and
 * reader must keep the same field order, since the date and play time are told apart by position
 * alone.
 */
#include "frellington/savegame_header.h"

#include "common/savefile.h"
#include "common/stream.h"
#include "common/system.h"
#include "graphics/palette.h"
#include "graphics/thumbnail.h"

#include "frellington/frellington.h"
#include "frellington/screen.h"

namespace Frellington {

void SavegameHeader::clear() {
	version = 0;
	description.clear();
	thumbnail.reset();
	saveYear = saveMonth = saveDay = saveHour = saveMinutes = 0;
	playTime = 0;
}

bool readSavegameIdentifier(Common::SeekableReadStream *in) {
	char id[kSavegameIdentifierSize];
	if (!in || in->read(id, kSavegameIdentifierSize) != kSavegameIdentifierSize)
		return false;
	return memcmp(id, kSavegameIdentifier, kSavegameIdentifierSize) == 0;
}

void FrellingtonEngine::writeSavegameHeader(Common::OutSaveFile *out, SavegameHeader &header) {
	out->write(kSavegameIdentifier, kSavegameIdentifierSize);
	out->writeByte(kSavegameVersion);
	out->writeString(header.description);
	// writeString adds no terminator; this zero is where the reader's description loop stops.
	out->writeByte(0);

	byte palette[768];
	// The screenshot holds palette indices, so the thumbnail needs the current palette to turn
	// them into colours.
	g_system->getPaletteManager()->grabPalette(palette, 0, 256);
	_screen->saveScreenshot();
	Graphics::Surface *thumb = new Graphics::Surface();
	Common::ScopedPtr<Graphics::Surface, Graphics::SurfaceDeleter> owner(thumb);
	const Graphics::Surface *shot = _screen->screenshot();
	if (shot && Graphics::createThumbnail(thumb, (const byte *)shot->getPixels(), shot->w, shot->h, palette))
		Graphics::saveThumbnail(*out, *thumb);

	TimeDate td;
	g_system->getTimeAndDate(td);
	// TimeDate counts years from 1900 and months from 0: 124 and 0 are stored as 2024 and 1.
	out->writeSint16LE((int16)(td.tm_year + 1900));
	out->writeSint16LE((int16)(td.tm_mon + 1));
	out->writeSint16LE((int16)td.tm_mday);
	out->writeSint16LE((int16)td.tm_hour);
	out->writeSint16LE((int16)td.tm_min);
	// Milliseconds become whole seconds, 90500 giving 90; loadSavegame multiplies by 1000 again.
	out->writeUint32LE(getTotalPlayTime() / 1000);
}

bool FrellingtonEngine::readSavegameHeader(Common::SeekableReadStream *in, SavegameHeader &header, bool skipThumbnail) {
	header.clear();
	if (!in)
		return false;
	header.version = in->readByte();
	if (in->err() || in->eos() || header.version > kSavegameVersion)
		return false;

	// The description ends at its zero byte; a stream that ends first holds no header.
	for (;;) {
		const byte c = in->readByte();
		if (in->eos() || in->err())
			return false;
		if (c == 0)
			break;
		header.description += (char)c;
	}

	Graphics::Surface *thumb = nullptr;
	// With skipThumbnail the picture is passed over and thumb stays null, but the stream still
	// moves on to the date.
	if (!Graphics::loadThumbnail(*in, thumb, skipThumbnail))
		return false;
	header.thumbnail.reset(thumb);

	header.saveYear = in->readSint16LE();
	header.saveMonth = in->readSint16LE();
	header.saveDay = in->readSint16LE();
	header.saveHour = in->readSint16LE();
	header.saveMinutes = in->readSint16LE();
	header.playTime = in->readUint32LE();
	// A header cut short in its date or play time does not describe the slot.
	if (in->eos() || in->err()) {
		header.clear();
		return false;
	}
	return true;
}

} // End of namespace Frellington
