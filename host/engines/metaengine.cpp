/*
 * Supplies the default answers a meta engine gives about its saves, options and key maps, for
 * engines that override nothing. Saves are tied to slots by file name: a slot number and a target
 * make the name, and listing turns names back into slots, so both directions have to agree.
 * Headers read through SaveContainer become SaveStateDescriptor objects on their way to the
 * caller. Engines that write their own save format can append the host's header to the file's end
 * instead.
 */
#include "engines/metaengine.h"

#include "common/algorithm.h"
#include "common/savefile.h"
#include "common/system.h"
#include "engines/engine.h"
#include "engines/savecontainer.h"
#include "graphics/surface.h"

#include "common/config-manager.h"
#include "graphics/thumbnail.h"

#include <algorithm>

ExtraGuiOptions getExtraGuiOptions(const ADExtraGuiOptionsMap *table, const char *guiOptions) {
	ExtraGuiOptions options;
	if (!table)
		return options;
	Common::String gui(guiOptions ? guiOptions : "");
	for (const ADExtraGuiOptionsMap *row = table; row->guioFlag; ++row) {
		if (!guiOptions || gui.contains(Common::String(row->guioFlag)))
			options.push_back(row->option);
	}
	return options;
}

namespace {

Common::SaveFileManager *saveFiles() {
	return g_system ? g_system->getSavefileManager() : nullptr;
}

// Only null falls back to the active domain; an empty string is kept as the target.
Common::String targetOrActive(const char *target) {
	if (target)
		return Common::String(target);
	return ConfMan.getActiveDomainName();
}

// The slot number of "<target>.NNN": the digits after the last dot; -1 when there are none.
int slotOfFileName(const Common::String &name) {
	uint32 dot = name.findLastOf('.');
	if (dot == Common::String::npos || dot + 1 >= name.size())
		return -1;
	Common::String digits = name.substr(dot + 1);
	// atoi would turn letters into 0, which is a real slot, so anything but digits is refused
	// first. "tovan.007" gives 7, "tovan.abc" gives -1.
	for (char c : digits)
		if (!Common::isDigit(c))
			return -1;
	return atoi(digits.c_str());
}

SaveStateDescriptor descriptorFromHeader(const MetaEngine *me, int slot, ExtendedSavegameHeader &h) {
	SaveStateDescriptor desc(me, slot, Common::U32String(h.description, Common::kUtf8));
	if (h.isAutosave)
		desc.setAutosave(true);
	desc.setSaveDate(h.year, h.month, h.day);
	desc.setSaveTime(h.hour, h.minute);
	desc.setPlayTime(h.playTime);
	if (h.thumbnail) {
		// The thumbnail passes to the descriptor, and the header's pointer is cleared so that the
		// two do not both hold the surface.
		desc.setThumbnail(h.thumbnail);
		h.thumbnail = nullptr;
	}
	return desc;
}

} // End of anonymous namespace

const char *MetaEngine::getEngineName() const {
	return getName();
}

const char *MetaEngine::getOriginalCopyright() const {
	return "";
}

const Common::DebugChannelDef *MetaEngine::getDebugChannels() const {
	return nullptr;
}

SaveStateList MetaEngine::listSaves(const char *target) const {
	Common::SaveFileManager *sfm = saveFiles();
	if (!sfm)
		return SaveStateList();
	// The lambdas capture locals by reference, which holds because listSaveFiles calls them before
	// it returns and keeps none.
	return listSaveFiles(
		getSavegameFilePattern(target), slotOfFileName, [&](int slot) { return getSavegameFile(slot, target); },
		[&](const Common::String &name, SaveStateDescriptor &desc) {
			ExtendedSavegameHeader h;
			if (!SaveContainer::findHeaderFields(*sfm, name, h))
				return false;
			desc = descriptorFromHeader(this, desc.getSaveSlot(), h);
			return true;
		});
}

SaveStateList MetaEngine::listSaveFiles(const Common::String &pattern,
                                        const std::function<int(const Common::String &)> &slotOf,
                                        const std::function<Common::String(int)> &fileOf,
                                        const std::function<bool(const Common::String &, SaveStateDescriptor &)> &describe) const {
	SaveStateList list;
	Common::SaveFileManager *sfm = saveFiles();
	if (!sfm)
		return list;
	const Common::StringArray names = sfm->listSavefiles(pattern);
	for (const Common::String &name : names) {
		const int slot = slotOf(name);
		// The name must survive the trip to a slot and back, so no two names can claim one slot.
		// For the target "tovan", "TOVAN.007" gives slot 7, but that slot's file is "tovan.007",
		// so it is skipped.
		if (slot < 0 || name != fileOf(slot))
			continue;
		SaveStateDescriptor desc(this, slot, Common::U32String());
		if (!describe(name, desc)) {  // the player learns of it, rather than seeing the slot free
			// A new descriptor drops whatever describe filled in before it failed.
			desc = SaveStateDescriptor(this, slot, Common::U32String(name + " cannot be read"));
			desc.setUnreadable(true);
		}
		list.push_back(desc);
	}
	std::sort(list.begin(), list.end(), SaveStateDescriptorSlotComparator());
	return list;
}

bool MetaEngine::getSavegameThumbnail(Graphics::Surface &thumb) {
	(void)thumb;
	return false;
}

int MetaEngine::getAutosaveSlot() const {
	return 0;
}

// The highest slot number, not a count: 0 to 99 makes 100 slots.
int MetaEngine::getMaximumSaveSlot() const {
	return 99;
}

bool MetaEngine::removeSaveState(const char *target, int slot) const {
	Common::SaveFileManager *sfm = saveFiles();
	return sfm && sfm->removeSavefile(getSavegameFile(slot, target));
}

// The number is padded to at least three digits, so 7 gives ".007" and 1000 gives ".1000". The
// base listSaves accepts a file only under the name this returns.
Common::String MetaEngine::getSavegameFile(int saveGameIdx, const char *target) const {
	return Common::String::format("%s.%03d", targetOrActive(target).c_str(), saveGameIdx);
}

SaveStateDescriptor MetaEngine::querySaveMetaInfos(const char *target, int slot) const {
	Common::SaveFileManager *sfm = saveFiles();
	if (!sfm)
		return SaveStateDescriptor();
	ExtendedSavegameHeader h;
	// The false asks for the thumbnail as well. Missing and unreadable files both end in the
	// default descriptor here, whereas listSaves shows an unreadable one as a marked line.
	if (!SaveContainer::findHeader(*sfm, getSavegameFile(slot, target), h, false))
		return SaveStateDescriptor();
	return descriptorFromHeader(this, slot, h);
}

Common::KeymapArray MetaEngine::initKeymaps(const char *target) const {
	(void)target;
	return Common::KeymapArray();
}

void MetaEngine::registerDefaultSettings(const Common::String &target) const {
	(void)target;
}

GUI::OptionsContainerWidget *MetaEngine::buildEngineOptionsWidget(GUI::GuiObject *boss, const Common::String &name,
                                                                  const Common::String &target) const {
	(void)boss;
	(void)name;
	(void)target;
	return nullptr;
}

bool MetaEngine::hasFeature(MetaEngineFeature f) const {
	(void)f;
	return false;
}

const ADExtraGuiOptionsMap *MetaEngine::getAdvancedExtraGuiOptions() const {
	return nullptr;
}

// Not virtual: an engine whose getSavegameFile override names files outside this pattern needs its
// own listSaves too.
Common::String MetaEngine::getSavegameFilePattern(const char *target) const {
	return targetOrActive(target) + ".###";
}

void MetaEngine::appendExtendedSave(Common::OutSaveFile *file, uint32 playTime, const Common::String &desc, bool isAutosave) {
	if (!file)
		return;
	ExtendedSavegameHeader h;
	if (g_engine && g_engine->getMetaEngine())
		h.engineId = g_engine->getMetaEngine()->getName();
	h.description = desc;
	h.isAutosave = isAutosave;
	h.playTime = playTime;
	SaveContainer::stampDateTime(h);
	SaveContainer::makeScreenThumbnail(h);
	// The offset must be taken before the header is written, as it marks where the header starts.
	// After 5000 bytes of engine data it is 5000, and the magic and this offset form the file's
	// last 8 bytes, both big-endian.
	uint32 offset = (uint32)file->pos();
	SaveContainer::writeHeader(*file, h);
	file->writeUint32BE(SaveContainer::kTrailerMagic);
	file->writeUint32BE(offset);
}

bool MetaEngine::readSavegameHeader(Common::InSaveFile *in, ExtendedSavegameHeader *header, bool skipThumbnail) {
	if (!in || !header)
		return false;
	return SaveContainer::findHeader(*in, *header, skipThumbnail);
}

bool MetaEngine::hotspotsEnabled(const Common::String &target) {
	// The key is looked up first, so a target without it answers false.
	return ConfMan.hasKey("show_hotspots", target) && ConfMan.getBool("show_hotspots", target);
}

// The base hasFeature does not consult this; an engine's override has to call it for these answers
// to count.
bool AdvancedMetaEngineBase::checkExtendedSaves(MetaEngineFeature f) const {
	switch (f) {
	case kSupportsListSaves:
	case kSupportsDeleteSave:
	case kSavesSupportMetaInfo:
	case kSavesSupportThumbnail:
	case kSavesSupportCreationDate:
	case kSavesSupportPlayTime:
	case kSavesUseExtendedFormat:
		return true;
	default:
		return false;
	}
}
