/*
 * Checks that the CD-i files can be opened and are raw sector files, and names the first bad one
 * in a dialog. Libraries are judged by their size and first sector sync, streams by
 * CdiStreamPlayer with the id from the table. A missing optional stream is passed over, but one
 * that is present and fails the test ends the check like a required one.
 */
#include "common/file.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "gui/dialogs.h"

#include "quon/cdi/devices.h"
#include "quon/quon.h"

namespace Quon {

namespace {

const char *const kLibraryFiles[] = { "zq10.qnb", "zq20.qnb" };

struct StreamFile {
	const char *name;
	uint16 id;
	bool optional;
};

const StreamFile kStreamFiles[] = {
	{ "bumper.rtf", 0xB99E, false },      { "title.rtf", 0xBA16, false },
	{ "zimm.rtf", 0xBBAF, false },        { "prax.rtf", 0xBBA8, false },
	{ "tolver.rtf", 0xBBAC, false },      { "quibly.rtf", 0xBBB3, false },
	{ "nuzz.rtf", 0xBC29, false },        { "rimbex.rtf", 0x20C9, false },
	{ "zimmbooth.rtf", 0xBAA1, false },   { "praxbooth.rtf", 0x9F29, false },
	{ "tolverbooth.rtf", 0xBAD4, false }, { "quiblybooth.rtf", 0xBAB6, false },
	{ "nuzzbooth.rtf", 0xBAC7, false },   { "rimbexbooth.rtf", 0xBAE7, false },
	{ "mainbooth.rtf", 0xBA79, false },   { "winletr.rtf", 0x205B, false },
	{ "winfmv.rtf", 0xBB9A, false },      { "fmvclips1.rtf", 0xB4CA, true },
	{ "fmvclips2.rtf", 0x81CA, true }
};

void notFoundDialog(const char *name) {
	GUIErrorMessageFormat(_("The file %s was not found.").encode().c_str(), name);
}

void notRawDialog(const char *name) {
	GUIErrorMessageFormat(_("%s must be a raw CD-i file with %d bytes per sector, including the sync, header and "
	                        "subheader bytes. Extract it again from the disc image without removing them.")
	                          .encode()
	                          .c_str(),
	                      name, (int)kRawSectorSize);
}

// The size has to be a whole number of raw sectors. An empty file passes that test but fails at
// reading the 12 sync bytes.
bool isRawLibrary(Common::File &file) {
	int64 size = file.size();
	if (size % kRawSectorSize != 0)
		return false;
	byte sync[12];
	return file.read(sync, sizeof(sync)) == sizeof(sync) && isSectorSync(sync);
}

} // End of anonymous namespace

bool QuonEngine::checkCDiFiles() {
	for (const char *name : kLibraryFiles) {
		Common::File file;
		if (!file.open(Common::Path(name, '/'))) {
			notFoundDialog(name);
			return false;
		}
		if (!isRawLibrary(file)) {
			notRawDialog(name);
			return false;
		}
	}

	// The optional streams count only as a set: with one of the two found, _mpegClipsPresent stays
	// false and a warning is given, yet the check succeeds.
	int optional = 0;
	int optionalPassed = 0;
	for (const StreamFile &stream : kStreamFiles) {
		if (stream.optional)
			optional++;
		Common::File file;
		if (!file.open(Common::Path(stream.name, '/'))) {
			if (stream.optional)
				continue;
			notFoundDialog(stream.name);
			return false;
		}
		if (!CdiStreamPlayer::checkRtfFile(file, stream.id, nullptr)) {
			notRawDialog(stream.name);
			return false;
		}
		if (stream.optional)
			optionalPassed++;
	}

	_mpegClipsPresent = optionalPassed == optional;
	if (optionalPassed > 0 && optionalPassed < optional)
		warning("QuonEngine::checkCDiFiles(): Only some of the video clip files were found, the video clips are not used");
	return true;
}

} // End of namespace Quon
