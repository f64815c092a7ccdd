// Game data: the program folders and the five disc folders, the disc switch, the pictures with
// their fallback names, the cache of user-interface pictures and the fonts.

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/fs.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/font.h"
#include "graphics/fonts/ttf.h"
#include "graphics/screen.h"
#include "gui/message.h"
#include "image/bmp.h"
#include "image/pict.h"
#include "image/png.h"

#include "lomvar/lomvar.h"
#include "lomvar/translated_pictures.h"

namespace Lomvar {

namespace {

// Pictures of the program folder and the file of the picture folder that stands in for each.
struct ProgramPicName {
	const char *bitmap;
	const char *pic;
};

const ProgramPicName kProgramBitmapPicNames[] = {
	{ "16mchip.bmp", "PCHIP.PIC" },
	{ "16mlogo.bmp", "PKVLOGO.PIC" },
	{ "16mmain.bmp", "PMAIN.PIC" },
	{ "16mmainn.bmp", "PMAIN_N.PIC" },
	{ "16mmap.bmp", "PMAP.PIC" },
	{ "16msys.bmp", "PSYSTEM.PIC" },
	{ "16mtitle.bmp", "PTITLE.PIC" },
	{ "256com.bmp", "PCOM.PIC" }
};

// A picture of 32-bit pixels with four 8-bit channels (what the BMP and PNG decoders give) in
// another 32-bit format of 8-bit channels: each channel moved to its place in the screen's
// pixel, alpha where the screen has it. Any other picture goes through the host's conversion.
Graphics::Surface *convertPicture(const Graphics::Surface &picture, const Graphics::PixelFormat &to, const byte *palette,
                                  int paletteCount) {
	const Graphics::PixelFormat &from = picture.format;
	const bool fromChannels = from.bytesPerPixel == 4 && !from.rLoss && !from.gLoss && !from.bLoss && !from.aLoss;
	// A loss of 0 means a full 8-bit channel, and an alpha loss of 8 means that the format has no
	// alpha. Both kinds of target can take the fast loop below.
	const bool toChannels = to.bytesPerPixel == 4 && !to.rLoss && !to.gLoss && !to.bLoss && (!to.aLoss || to.aLoss == 8);
	if (!fromChannels || !toChannels || !picture.getPixels() || picture.w <= 0 || picture.h <= 0)
		return picture.convertTo(to, palette, paletteCount);
	Graphics::Surface *out = new Graphics::Surface();
	out->create(picture.w, picture.h, to);
	if (!out->getPixels())
		return out;
	const uint rFrom = from.rShift, gFrom = from.gShift, bFrom = from.bShift, aFrom = from.aShift;
	const uint rTo = to.rShift, gTo = to.gShift, bTo = to.bShift, aTo = to.aShift;
	// Without alpha in the screen, the picture's is dropped.
	const uint32 alphaMask = to.aLoss ? 0 : 0xFF;
	for (int y = 0; y < picture.h; y++) {
		const uint32 *src = (const uint32 *)picture.getBasePtr(0, y);
		uint32 *dst = (uint32 *)out->getBasePtr(0, y);
		for (int x = 0; x < picture.w; x++) {
			const uint32 v = src[x];
			// Each channel is shifted down to bits 0 to 7, masked, and shifted up to its new
			// place. With red moving from shift 16 to shift 24, 0xFF102030 yields 0x10 and adds
			// 0x10000000 to the result.
			dst[x] = ((v >> rFrom) & 0xFF) << rTo | ((v >> gFrom) & 0xFF) << gTo | ((v >> bFrom) & 0xFF) << bTo |
			         ((v >> aFrom) & alphaMask) << aTo;
		}
	}
	return out;
}

// The discs tried for a name, from the given one on, wrapping from 5 to 1.
int wrappedDisc(int disc, int k) {
	// Discs count from 1, so one is taken off before the modulo and put back after it. From disc
	// 4, k = 0 to 4 gives 4, 5, 1, 2, 3, so each disc is tried once.
	return (disc + k - 1) % kDiscCount + 1;
}

} // End of anonymous namespace

Common::Path QEXEngine::gameFolder() const {
	return Common::Path(ConfMan.get("path"));
}

// The result tells only whether check.bin was found. Absent disc folders are not reported here;
// they show up as empty search sets when a disc is needed.
bool QEXEngine::initializeSearchPaths() {
	const Common::FSNode folder(gameFolder());
	programSearchSet.addDirectory(folder, 0, 1);
	programSearchSet.addSubDirectoryMatching(folder, "program", 0, 1);
	programSearchSet.addSubDirectoryMatching(folder, "qex/program", 0, 2);
	programSearchSet.addSubDirectoryMatching(folder, "pict", 0, 1);
	programSearchSet.addSubDirectoryMatching(folder, "GREY HARBOUR NIGHTS/pict", 0, 1);
	// Slot i holds folder qex(i + 1), which is why the readers index with disc - 1. The depth of 8
	// lets names with subfolders, such as "movie/mov0007.avi", be found.
	for (int i = 0; i < kDiscCount; i++)
		discSearchSets[i].addSubDirectoryMatching(folder, Common::String::format("qex%d", i + 1), 0, 8);
	return programSearchSet.hasFile(Common::Path("check.bin"));
}

Common::SeekableReadStream *QEXEngine::createProgramReadStream(const Common::String &name) const {
	return programSearchSet.createReadStreamForMember(Common::Path(name));
}

Common::SeekableReadStream *QEXEngine::createDiscReadStream(int disc, const Common::String &name) const {
	if (disc < 1 || disc > kDiscCount)
		return nullptr;
	return discSearchSets[disc - 1].createReadStreamForMember(Common::Path(name));
}

// The clamp makes an active disc outside the range read from the nearest valid one instead of
// failing on its number.
Common::SeekableReadStream *QEXEngine::createActiveDiscReadStream(const Common::String &name) const {
	return createDiscReadStream(CLIP<int>(activeMediaDisc, 1, kDiscCount), name);
}

// Movies are looked for on the active disc alone, unlike pictures, which can fall back to the
// other discs.
Common::SeekableReadStream *QEXEngine::createMovieReadStream(uint32 movie) const {
	return createActiveDiscReadStream("movie/" + movieFileName(movie));
}

Common::String QEXEngine::movieFileName(uint32 movie) {
	return Common::String::format("mov%04u.avi", movie);
}

// The caller owns the returned stream. foundName is the name that was opened; after a failed
// search for a bitmap it holds the last candidate tried, so it is meaningful only together with a
// stream.
Common::SeekableReadStream *QEXEngine::createDiscImageReadStream(int disc, const Common::String &path, Common::String &foundName,
                                                                 bool anyDisc) const {
	foundName = path;
	if (disc < 1 || disc > kDiscCount)
		return nullptr;
	Common::String lower = path;
	lower.toLowercase();

	if (!(lower.hasPrefix("bmp/") && lower.hasSuffix(".bmp"))) {
		const int tries = anyDisc ? kDiscCount : 1;
		for (int k = 0; k < tries; k++) {
			if (Common::SeekableReadStream *s = createDiscReadStream(wrappedDisc(disc, k), path))
				return s;
		}
		return nullptr;
	}

	const bool highColor = lower.contains("/16m/");
	Common::Array<Common::String> candidates;
	candidates.push_back(path);
	// The picture folder's name: "bmp/still/16m/pgood.bmp" is pict/still/pgood.pic.
	Common::String stem = lower;
	if (highColor) {
		const uint32 at = stem.find("/16m/");
		// Four characters go, the slash in front of "16m" included, so the slash after it still
		// separates the parts: "bmp/still/16m/pgood.bmp" becomes "bmp/still/pgood.bmp".
		stem.erase(at, 4);
	}
	// Cuts "bmp/" from the front and ".bmp" from the end, 8 characters in all: the 19 of
	// "bmp/still/pgood.bmp" leave the 11 of "still/pgood".
	stem = stem.substr(4, stem.size() - 8);
	candidates.push_back("pict/" + stem + ".pic");
	// The 256-colour picture goes in last, so it is used only when neither other name exists on
	// the discs tried.
	if (highColor) {
		Common::String low = lower;
		low.replaceAll("/16m/", "/256/");
		candidates.push_back(low);
	}

	// High-colour pictures are sought on all discs even when anyDisc is false.
	const int tries = highColor || anyDisc ? kDiscCount : 1;
	// Names form the outer loop: a better name on another disc wins over a poorer one on the given
	// disc.
	for (const Common::String &name : candidates) {
		foundName = name;
		for (int k = 0; k < tries; k++) {
			if (Common::SeekableReadStream *s = createDiscReadStream(wrappedDisc(disc, k), name))
				return s;
		}
	}
	return nullptr;
}

// Takes over the stream and deletes it on every path. A null stream gives null without a warning,
// so callers can pass on a failed open directly.
Graphics::Surface *QEXEngine::loadImageFromStream(Common::SeekableReadStream *stream, const Common::String &name) const {
	Common::ScopedPtr<Common::SeekableReadStream> owned(stream);
	if (!owned)
		return nullptr;
	Common::String lower = name;
	lower.toLowercase();
	Common::ScopedPtr<Image::ImageDecoder> decoder;
	if (lower.hasSuffix(".png"))
		decoder.reset(new Image::PNGDecoder());
	else if (lower.hasSuffix(".pic") || lower.hasSuffix(".pict"))
		decoder.reset(new Image::PICTDecoder());
	else
		decoder.reset(new Image::BitmapDecoder());
	// A picture larger than the game can show is refused from its header.
	decoder->setMaxSize(kMaxPictureSide, kMaxPictureSide);
	if (!decoder->loadStream(*owned) || !decoder->getSurface()) {
		Common::fileWarning(name, "QEXEngine::loadImageFromStream(): the picture could not be decoded, or is larger than "
		                          "the game can show (%d a side)",
		                    kMaxPictureSide);
		return nullptr;
	}
	// The size is tested again on the decoded surface, so the limit holds whatever the decoder
	// made of setMaxSize().
	const Graphics::Surface *decoded = decoder->getSurface();
	if (decoded->w > kMaxPictureSide || decoded->h > kMaxPictureSide) {
		Common::fileWarning(name, "QEXEngine::loadImageFromStream(): the picture is %d x %d pixels, larger than the game can "
		                          "show (%d a side)",
		                    decoded->w, decoded->h, kMaxPictureSide);
		return nullptr;
	}
	// The decoded surface belongs to the decoder and goes with it on return; the caller receives a
	// converted surface of its own and must free it.
	return convertPicture(*decoded, screenFormat(), decoder->getPalette(), decoder->getPaletteColorCount());
}

// Gives the name to show in a failure message, following the same preference as
// loadProgramBitmap(). When neither file exists, the name asked for comes back.
Common::String QEXEngine::programBitmapFile(const Common::String &name) const {
	if (programSearchSet.hasFile(Common::Path(name)))
		return name;
	for (const ProgramPicName &p : kProgramBitmapPicNames) {
		if (name.equalsIgnoreCase(p.bitmap) && programSearchSet.hasFile(Common::Path(p.pic)))
			return p.pic;
	}
	return name;
}

Graphics::Surface *QEXEngine::loadProgramBitmap(const Common::String &name) const {
	if (programSearchSet.hasFile(Common::Path(name)))
		return loadImageFromStream(createProgramReadStream(name), name);
	const ProgramPicName *entry = nullptr;
	for (const ProgramPicName &p : kProgramBitmapPicNames) {
		if (name.equalsIgnoreCase(p.bitmap))
			entry = &p;
	}
	if (!entry)
		return nullptr;
	Common::SeekableReadStream *stream = createProgramReadStream(entry->pic);
	// This picture has one more source: the disc folders, searched from disc 1 whichever disc is
	// active, up to the first that has it.
	if (!stream && name.equalsIgnoreCase("256com.bmp")) {
		for (int disc = 1; disc <= kDiscCount && !stream; disc++)
			stream = createDiscReadStream(disc, "pict/comp/pcom.pic");
	}
	return loadImageFromStream(stream, entry->pic);
}

// The surface stays the property of the cache. The pointer holds only until its slot is given to
// another name or the screen format changes, so callers must not free or keep it.
const Graphics::Surface *QEXEngine::getUiBitmap(const Common::String &name) {
	const Graphics::PixelFormat format = screenFormat();
	UiPicture *slot = nullptr;
	for (UiPicture &p : uiPictures) {
		if (p.name == name) {
			slot = &p;
			break;
		}
	}
	if (!slot) {
		// A free slot, else the last one gives way.
		slot = &uiPictures[kUiPictureSlots - 1];
		for (UiPicture &p : uiPictures) {
			if (p.name.empty()) {
				slot = &p;
				break;
			}
		}
		slot->picture.reset();
		slot->name = name;
	}
	// Cached pictures are already in the screen's pixel format, so one made for an earlier format
	// has to be loaded anew.
	if (slot->picture && slot->picture->format != format)
		slot->picture.reset();
	// A failed load leaves the slot named but empty, so the next request for that name tries the
	// file again.
	if (!slot->picture)
		slot->picture.reset(loadScreenBitmap(name));
	return slot->picture.get();
}

Graphics::Surface *QEXEngine::loadScreenBitmap(const Common::String &name) {
	Graphics::Surface *picture = loadProgramBitmap(name);
	if (!picture)
		tellPictureFailure(programBitmapFile(name));
	return picture;
}

void QEXEngine::tellPictureFailure(const Common::String &file) {
	for (const Common::String &told : toldPictureFailures) {
		if (told.equalsIgnoreCase(file))
			return;
	}
	// The name is recorded before the dialog runs, so another failure of the same file while the
	// dialog is up returns at once instead of opening a second one.
	toldPictureFailures.push_back(file);
	Common::fileWarning(file, "the picture is missing or unreadable; the screen that shows it cannot be drawn");
	GUI::MessageDialog dialog{ Common::U32String(Common::String::format(
	    "The picture %s is missing or damaged: the screen that shows it cannot be drawn.", file.c_str())) };
	runDialog(dialog);
}

// The caller owns the result in every case. The four listed pictures come from the cache and are
// therefore copied; handing out the cached surface itself would let the caller free it.
Graphics::Surface *QEXEngine::loadBitmap(const Common::String &name) {
	if (name == "16mmain.bmp" || name == "16mmainn.bmp" || name == "16mmap.bmp" || name == "16msys.bmp") {
		const Graphics::Surface *cached = getUiBitmap(name);
		if (!cached)
			return nullptr;
		Graphics::Surface *copy = new Graphics::Surface();
		copy->copyFrom(*cached);
		return copy;
	}
	return loadScreenBitmap(name);
}

Graphics::Surface *QEXEngine::loadDiscBitmap(const Common::String &path) {
	return loadDiscPicture(path, false);
}

Graphics::Surface *QEXEngine::loadDiscBitmapFromAnyDisc(const Common::String &path) {
	return loadDiscPicture(path, true);
}

Graphics::Surface *QEXEngine::loadDiscPicture(const Common::String &path, bool anyDisc) {
	Common::String found;
	Common::SeekableReadStream *stream = createDiscImageReadStream(CLIP<int>(activeMediaDisc, 1, kDiscCount), path, found, anyDisc);
	// The file named is the one read, or the one asked for when none was found.
	const Common::String file = stream ? found : path;
	// The name found, not the one requested, is passed on because it decides the decoder.
	Graphics::Surface *picture = loadImageFromStream(stream, found);
	if (!picture)
		tellPictureFailure(file);
	return picture;
}

// A disc counts as installed when its search set lists at least one file. On false the active disc
// is unchanged.
bool QEXEngine::switchActiveMediaDisc(int disc) {
	if (disc < 1 || disc > kDiscCount)
		return false;
	Common::ArchiveMemberList members;
	if (discSearchSets[disc - 1].listMembers(members) == 0)
		return false;
	activeMediaDisc = disc;
	return true;
}

void QEXEngine::checkCurrentMediaPathReady() {
	if (stateDword(kStatePlainPresentation) != 0) {
		clearDisplayAndResetState();
		scriptWork += kScreenWork;
	}
	const uint32 index = stateDword(kStateRequiredDisc);
	// The state counts discs from 0 and the engine from 1, so index 0 needs qex1. The 64-bit sum
	// keeps 4294967295 from wrapping to 0.
	const int64 required = (int64)index + 1;
	if (required == activeMediaDisc)
		return;
	if (required < 1 || required > kDiscCount) {
		warning("QEXEngine::checkCurrentMediaPathReady(): Invalid required media index %d from script state %u",
		        (int)required, index);
		scriptFault = true;
		return;
	}
	// Tested before the fade to black, so that a missing folder raises the script fault without
	// first taking down the scene.
	Common::ArchiveMemberList members;
	if (discSearchSets[required - 1].listMembers(members) == 0) {
		warning("QEXEngine::checkCurrentMediaPathReady(): Missing installed media directory qex%d", (int)required);
		debugC(1, kDebugMedia, "QEX required media dump: active=qex%d required=qex%d scriptRequiredDiscIndex=%u",
		       activeMediaDisc, (int)required, index);
		scriptFault = true;
		return;
	}

	// From here the old scene is dismantled: its idle movie, caption and choices must be gone
	// before black covers the screen, and the disc changes only after that.
	screenMode = kScreenModeNone;
	stopSceneIdleMovie();
	restoreActiveCaptionBackingRect();
	freeSceneChoiceBacking();
	sceneChoiceActive = false;
	if (screen) {
		Graphics::Surface black;
		black.create(640, 480, screen->format);
		black.fillRect(Common::Rect(0, 0, 640, 480), screen->format.RGBToColor(0, 0, 0));
		blitScreenWithLineReveal(black, true);
		black.free();
	}
	scriptWork += kDiscChangeWork;

	if (!switchActiveMediaDisc((int)required)) {
		warning("QEXEngine::checkCurrentMediaPathReady(): Failed to switch to installed media directory qex%d", (int)required);
		scriptFault = true;
		return;
	}
	// Movies open from the active disc alone, so the history gathered before the change is
	// dropped.
	stateDword(kStateMovieHistoryCount) = 0;
}

namespace {

// Each list is in order of preference and must end in nullptr, which is what stops the loop in
// loadFontOfFaces().
const char *const kKoreanFaces[] = { "NotoSansKR-Regular.otf", "NotoSansJP-Regular.otf", "VL-Gothic-Regular.ttf", nullptr };
const char *const kCaptionFaces[] = { "VL-Gothic-Regular.ttf", "NotoSansJP-Regular.otf", nullptr };
const char *const kUiFaces[] = { "NotoSansJP-Regular.otf", "VL-Gothic-Regular.ttf", nullptr };

// The first of the faces that loads at the size.
Graphics::Font *loadFontOfFaces(const char *const *faces, int size, int sizeMode) {
	for (const char *const *face = faces; *face; face++) {
		if (Graphics::Font *font = Graphics::loadTTFFontFromArchive(*face, size, sizeMode, 0, Graphics::kTTFRenderModeNormal))
			return font;
	}
	return nullptr;
}

} // End of anonymous namespace

// Without a game description the non-Korean faces are used. Either font is null when none of its
// faces loads.
void QEXEngine::loadFonts() {
	const bool korean = gameDescription && gameDescription->desc.language == Common::KO_KOR;
	captionFont.reset(loadFontOfFaces(korean ? kKoreanFaces : kCaptionFaces, 18, Graphics::kTTFSizeModeCharacter));
	uiFont.reset(loadFontOfFaces(korean ? kKoreanFaces : kUiFaces, 16, Graphics::kTTFSizeModeCharacter));
}

const Graphics::Font *QEXEngine::getGameOverFont() {
	if (!gameOverFontLoaded) {
		// Set before the attempt, so a failed load is not repeated at each call; the result then
		// stays null.
		gameOverFontLoaded = true;
		const bool korean = gameDescription && gameDescription->desc.language == Common::KO_KOR;
		gameOverFont.reset(loadFontOfFaces(korean ? kKoreanFaces : kCaptionFaces, 20, Graphics::kTTFSizeModeCell));
	}
	return gameOverFont.get();
}

} // End of namespace Lomvar
