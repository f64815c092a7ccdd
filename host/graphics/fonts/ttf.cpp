/*
 * Finds TrueType and OpenType font files on the host by name and turns them into Font objects. A
 * load request first has its file opened, which builds a fresh search set from the user's extra
 * folder, the font ZIP archives and the system font folders, and asks it for the exact name. Only
 * when that fails does the substitution table supply another file name, looked up in the same set.
 * The opened stream then goes to loadTTFFont. No state is kept between calls, so a changed
 * "extrapath" takes effect at the next one.
 */
#include "graphics/fonts/ttf.h"

#include "common/array.h"
#include "common/config-manager.h"
#include "common/fs-directory.h"
#include "common/hashmap.h"
#include "common/ptr.h"
#include "common/textconsole.h"
#include "common/zip-archive.h"
#include "graphics/surface.h"

namespace Graphics {

namespace {

// Fonts that engines name, and the Debian package files standing in for them. The general
// sans fonts fall back on DejaVu, Japanese on VL Gothic, Chinese on WenQuanYi Micro Hei and
// Korean on Nanum Gothic; the Liberation and VL Gothic names are the packages' own files.
const TTFFontSubstitute kSubstitutes[] = {
	{"NotoSans-Regular.ttf", "DejaVuSans.ttf", "fonts-dejavu-core"},
	{"NotoSans-Bold.ttf", "DejaVuSans-Bold.ttf", "fonts-dejavu-core"},
	{"NotoSans-Italic.ttf", "DejaVuSans-Oblique.ttf", "fonts-dejavu-core"},
	{"NotoSans-BoldItalic.ttf", "DejaVuSans-BoldOblique.ttf", "fonts-dejavu-core"},
	{"NotoSerif-Regular.ttf", "DejaVuSerif.ttf", "fonts-dejavu-core"},
	{"NotoSerif-Bold.ttf", "DejaVuSerif-Bold.ttf", "fonts-dejavu-core"},
	{"NotoSansMono-Regular.ttf", "DejaVuSansMono.ttf", "fonts-dejavu-core"},
	{"NotoSansJP-Regular.otf", "VL-PGothic-Regular.ttf", "fonts-vlgothic"},
	{"NotoSansJP-Bold.otf", "VL-PGothic-Regular.ttf", "fonts-vlgothic"},
	{"VL-Gothic-Regular.ttf", "VL-Gothic-Regular.ttf", "fonts-vlgothic"},
	{"VL-PGothic-Regular.ttf", "VL-PGothic-Regular.ttf", "fonts-vlgothic"},
	{"NotoSansTC-Regular.otf", "wqy-microhei.ttc", "fonts-wqy-microhei"},
	{"NotoSansTC-Bold.otf", "wqy-microhei.ttc", "fonts-wqy-microhei"},
	{"NotoSansSC-Regular.otf", "wqy-microhei.ttc", "fonts-wqy-microhei"},
	{"NotoSansSC-Bold.otf", "wqy-microhei.ttc", "fonts-wqy-microhei"},
	{"NotoSansKR-Regular.otf", "NanumGothic.ttf", "fonts-nanum"},
	{"NotoSansKR-Bold.otf", "NanumGothicBold.ttf", "fonts-nanum"},
	{"LiberationSans-Regular.ttf", "LiberationSans-Regular.ttf", "fonts-liberation"},
	{"LiberationSans-Bold.ttf", "LiberationSans-Bold.ttf", "fonts-liberation"},
	{"LiberationSans-Italic.ttf", "LiberationSans-Italic.ttf", "fonts-liberation"},
	{"LiberationSans-BoldItalic.ttf", "LiberationSans-BoldItalic.ttf", "fonts-liberation"},
	{"LiberationSerif-Regular.ttf", "LiberationSerif-Regular.ttf", "fonts-liberation"},
	{"LiberationSerif-Bold.ttf", "LiberationSerif-Bold.ttf", "fonts-liberation"},
	{"LiberationSerif-Italic.ttf", "LiberationSerif-Italic.ttf", "fonts-liberation"},
	{"LiberationSerif-BoldItalic.ttf", "LiberationSerif-BoldItalic.ttf", "fonts-liberation"},
	{"LiberationMono-Regular.ttf", "LiberationMono-Regular.ttf", "fonts-liberation"},
	{"LiberationMono-Bold.ttf", "LiberationMono-Bold.ttf", "fonts-liberation"},
	{nullptr, nullptr, nullptr}
};

const char *const kSystemFontFolders[] = {"/usr/share/fonts/truetype", "/usr/share/fonts/opentype"};
const char *const kFontZipArchives[] = {"fonts.dat", "fonts-cjk.dat"};
const int kFolderDepth = 4;

// The member of a file name; the folders are flat, so only the name itself matters. The streams
// of folder files and ZIP members stand on their own, so they outlive the archive.
Common::SeekableReadStream *openFromArchive(const Common::Archive &arc, const Common::String &name) {
	return arc.createReadStreamForMember(Common::Path(name));
}

} // End of anonymous namespace

const TTFFontSubstitute *getTTFFontSubstitutes() {
	return kSubstitutes;
}

// Builds the set from whatever sources are there: a missing key, folder or ZIP is passed over
// silently, so the result is never null but may hold few fonts. The numbers given to add and
// addDirectory are priorities: 30 is searched before 20, and 20 before 10.
Common::SearchSet *createTTFFontArchive() {
	Common::SearchSet *set = new Common::SearchSet();
	// Held apart from the set at first, because the loop below looks for the ZIP files inside this
	// folder.
	Common::ScopedPtr<Common::FSDirectory> extra;
	if (ConfMan.hasKey("extrapath")) {
		Common::FSNode node(ConfMan.getPath("extrapath"));
		if (node.exists() && node.isDirectory()) {
			extra.reset(new Common::FSDirectory(node, kFolderDepth, true));
		}
	}
	for (const char *zipName : kFontZipArchives) {
		Common::SeekableReadStream *s = nullptr;
		// The user's folder is asked before the global search, so a "fonts.dat" placed there wins
		// over one found elsewhere.
		if (extra)
			s = extra->createReadStreamForMember(Common::Path(zipName));
		if (!s)
			s = SearchMan.createReadStreamForMember(Common::Path(zipName));
		if (!s)
			continue;
		Common::Archive *zip = Common::makeZipArchive(s, true);
		// A file that does not open as a ZIP gives null and is left out; the other sources still
		// count.
		if (zip)
			set->add(zipName, zip, 20);
	}
	// This must come after the ZIP loop: release() hands the folder to the set and leaves the
	// pointer empty, so an earlier call would make the loop skip the folder.
	if (extra)
		set->add("extrapath", extra.release(), 30);
	for (const char *folder : kSystemFontFolders)
		set->addDirectory(folder, Common::Path(folder), 10, kFolderDepth, true);
	return set;
}

Common::SeekableReadStream *openTTFFontFile(const Common::String &filename) {
	if (filename.empty())
		return nullptr;
	// The set lives only for this call and is deleted on every return below, while the stream
	// handed back stays valid.
	Common::ScopedPtr<Common::SearchSet> arc(createTTFFontArchive());
	if (Common::SeekableReadStream *s = openFromArchive(*arc, filename))
		return s;
	// The walk ends at the row whose requested name is null, so that row must stay last in the
	// table.
	for (const TTFFontSubstitute *sub = kSubstitutes; sub->requested; sub++) {
		if (filename.equalsIgnoreCase(sub->requested)) {
			if (Common::SeekableReadStream *s = openFromArchive(*arc, sub->file))
				return s;
		}
	}
	return nullptr;
}

Font *loadTTFFontFromArchive(const Common::String &filename, int size, int sizeMode, uint dpi, int renderMode,
                             const uint32 *mapping) {
	// Deleting the stream on return is fine because loadTTFFont reads it whole and keeps no
	// reference to it.
	Common::ScopedPtr<Common::SeekableReadStream> s(openTTFFontFile(filename));
	if (!s) {
		warning("loadTTFFontFromArchive: font file '%s' not found", filename.c_str());
		return nullptr;
	}
	// A null here means the file was found but refused, or the size was not positive; the separate
	// warning tells this apart from a missing file.
	Font *font = loadTTFFont(*s, size, sizeMode, dpi, renderMode, mapping);
	if (!font)
		warning("loadTTFFontFromArchive: could not load font file '%s' at size %d", filename.c_str(), size);
	return font;
}

} // End of namespace Graphics
