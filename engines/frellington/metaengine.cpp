#include "frellington/metaengine.h"

#include "common/algorithm.h"
#include "common/savefile.h"
#include "common/system.h"
#include "engines/savestate.h"

#include "frellington/frellington.h"
#include "frellington/savegame_header.h"

namespace Frellington {

namespace {

const ADExtraGuiOptionsMap kOptions[] = {
	{ "\xDF\x80",
	  { "Use original save/load screens", "Use the original save/load screens instead of the Tavrino ones",
	    "originalsaveload", false, 0, 0 } },
	AD_EXTRA_GUI_OPTIONS_TERMINATOR
};

// The slot of a file name "qjNN.sav", or -1.
int slotOfName(const Common::String &name) {
	if (name.size() < 4 || !Common::isDigit(name[2]) || !Common::isDigit(name[3]))
		return -1;
	return (name[2] - '0') * 10 + (name[3] - '0');
}

// The start of the save file name that holds its payload and header.
Common::InSaveFile *openSaveStart(Common::SaveFileManager &saves, const Common::String &name) {
	int64 fileSize = 0;
	return saves.openForLoadingStart(name, kSavegameHeaderReadLimit, fileSize);
}

// Positions the file at the header and tells whether it carries the identifier there.
bool seekToHeader(Common::SeekableReadStream *file) {
	if (file->size() < (int64)kSavegameMinimumSize || !file->seek(kSavegameHeaderOffset))
		return false;
	return readSavegameIdentifier(file);
}

} // End of anonymous namespace

Common::String savegameFileName(int slot) {
	return Common::String::format("qj%02d.sav", slot);
}

const char *FrellingtonMetaEngine::getName() const {
	return "frellington";
}

bool FrellingtonMetaEngine::hasFeature(MetaEngineFeature f) const {
	switch (f) {
	case kSupportsListSaves:
	case kSupportsLoadingDuringStartup:
	case kSavesSupportMetaInfo:
	case kSavesSupportThumbnail:
	case kSavesSupportCreationDate:
	case kSavesSupportPlayTime:
		return true;
	default:
		return false;
	}
}

int FrellingtonMetaEngine::getMaximumSaveSlot() const {
	return kMaxSaveSlot;
}

const ADExtraGuiOptionsMap *FrellingtonMetaEngine::getAdvancedExtraGuiOptions() const {
	return kOptions;
}

Common::Error FrellingtonMetaEngine::createInstance(OSystem *syst, Engine **engine, const ADGameDescription *desc) const {
	*engine = new FrellingtonEngine(syst, desc);
	return Common::kNoError;
}

SaveStateList FrellingtonMetaEngine::listSaves(const char *target) const {
	(void)target;
	Common::SaveFileManager *saves = g_system ? g_system->getSavefileManager() : nullptr;
	if (!saves)
		return SaveStateList();
	return listSaveFiles(
		"qj##.sav",
		[](const Common::String &name) {
			const int slot = slotOfName(name);
			return slot <= kMaxSaveSlot ? slot : -1;
		},
		savegameFileName,
		[&](const Common::String &name, SaveStateDescriptor &desc) {
			// The load reads the payload alone: a file too short to hold it is not a save, and
			// one that holds it without a header of its own is "Unknown".
			const Common::ScopedPtr<Common::InSaveFile> file(openSaveStart(*saves, name));
			if (!file || file->size() < (int64)kSavegamePayloadSize)
				return false;
			SavegameHeader header;
			if (seekToHeader(file.get()) && FrellingtonEngine::readSavegameHeader(file.get(), header, true))
				desc.setDescription(Common::U32String(header.description));
			else
				desc.setDescription(Common::U32String("Unknown"));
			return true;
		});
}

SaveStateDescriptor FrellingtonMetaEngine::querySaveMetaInfos(const char *target, int slot) const {
	(void)target;
	Common::SaveFileManager *saves = g_system ? g_system->getSavefileManager() : nullptr;
	if (!saves || slot < 0 || slot > kMaxSaveSlot)
		return SaveStateDescriptor();
	const Common::ScopedPtr<Common::InSaveFile> file(openSaveStart(*saves, savegameFileName(slot)));
	if (!file)
		return SaveStateDescriptor();

	SavegameHeader header;
	if (!seekToHeader(file.get()) || !FrellingtonEngine::readSavegameHeader(file.get(), header, false))
		return SaveStateDescriptor(this, slot, Common::U32String("Unknown"));

	SaveStateDescriptor desc(this, slot, Common::U32String(header.description));
	desc.setThumbnail(header.thumbnail.release());
	desc.setSaveDate(header.saveYear, header.saveMonth, header.saveDay);
	desc.setSaveTime(header.saveHour, header.saveMinutes);
	if (header.playTime != 0)
		// The host keeps milliseconds in 32 bits: a longer play time shows as the most they hold.
		desc.setPlayTime((uint32)MIN<uint64>((uint64)header.playTime * 1000, 0xFFFFFFFF));
	return desc;
}

} // End of namespace Frellington
