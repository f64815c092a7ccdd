/*
 * Finds resources by type, pak name and pak slot, and keeps decoded ones in a fixed table of
 * counted slots. TormvaleResourceLoader searches its archives in the order they were added for the
 * one that serves a type, turns pak name and slot into an entry number and hands back raw bytes.
 * ResourceManager reaches the loader through its base class, so it knows nothing of archives. A
 * slot's type, its holder count and the manager's free count have to change together, which add
 * and purge see to. A resource whose last holder has let go stays in its slot until a purge.
 */
#include "tormvale/resource_manager.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/fs.h"

#include <utility>

namespace Tormvale {

// The three lists have no type in common, so the order in which the constructor adds the archives
// does not decide which one serves a type. A type in none of them, such as 5, ends in the error of
// getArchiveForType.
const int16 kKsvgaResourceTypes[] = { 0, 1, 2, 4, 6, 7, 8, 9, 10, 11, 14, 17, -1 };
const int16 kKsoundResourceTypes[] = { 12, 13, 18, -1 };
const int16 kLanguageResourceTypes[] = { 3, 16, 19, -1 };

TormvaleResourceLoader::TormvaleResourceLoader(char languageChar) {
	addArchive("KSVGA.KRO", kKsvgaPakDirectory, kKsvgaResourceTypes);
	addArchive("KSOUND.KRO", kKsoundPakDirectory, kKsoundResourceTypes);
	// The language letter goes in front of both names: 'E' gives "E_KLANG.KRO" and "E_KLANG.BIN".
	const Common::String archive = Common::String::format("%c_KLANG.KRO", languageChar);
	const Common::String directory = Common::String::format("%c_KLANG.BIN", languageChar);
	addArchive(archive.c_str(), directory.c_str(), 0, true, kLanguageResourceTypes);
}

TormvaleResourceLoader::~TormvaleResourceLoader() {
}

void TormvaleResourceLoader::addArchive(const char *filename, const _PakDirectoryEntry *directory,
                                        const int16 *types) {
	Common::ScopedPtr<KroArchive> archive(new KroArchive());
	archive->open(filename);
	archive->loadDirectory(directory);
	archive->setResourceTypes(types);
	// The array owns the archive from here on; the pointers getArchiveForType hands out are
	// borrowed from it.
	_archives.push_back(std::move(archive));
}

void TormvaleResourceLoader::addArchive(const char *filename, const char *directoryFilename, uint32 directoryOffset,
                                        bool scrambled, const int16 *types) {
	Common::ScopedPtr<KroArchive> archive(new KroArchive());
	archive->open(filename);
	archive->loadDirectory(directoryFilename, directoryOffset, scrambled);
	archive->setResourceTypes(types);
	_archives.push_back(std::move(archive));
}

// Stops the game when no archive lists the type; callers that only want to know use hasResource.
KroArchive *TormvaleResourceLoader::getArchiveForType(int16 type) {
	for (Common::ScopedPtr<KroArchive> &a : _archives) {
		if (a->hasResourceType(type))
			return a.get();
	}
	error("TormvaleResourceLoader::getArchiveForType() Unknown resource type %d", type);
}

Common::String ResourceLoader::describe(const Common::String &pakName, int16 pakSlot, int16) const {
	return Common::String::format("%s slot %d", pakName.c_str(), pakSlot);
}

void TormvaleResourceLoader::load(const Common::String &pakName, int16 pakSlot, int16 type,
                                  Common::Array<byte> &data, uint32 maxSize) {
	KroArchive *archive = getArchiveForType(type);
	const int32 base = archive->getPakBaseIndex(pakName);
	// Added in 64 bits, so a huge base plus the slot cannot wrap. A pak starting at 120 has its
	// slot 3 at entry 123.
	const int64 index = (int64)base + pakSlot;
	// A negative slot is refused by itself: slot -1 of a pak starting at 120 would otherwise reach
	// entry 119, which lies before the pak.
	if (pakSlot < 0 || index < 0 || index >= archive->getEntryCount()) {
		// A pak base read from a directory file may be that file's damage.
		const Common::String &directory = archive->getDirectoryFilename();
		const Common::String where = directory.empty() ? Common::String()
		                                               : Common::String::format(" (%s starts its pak at %d)",
		                                                                        directory.c_str(), base);
		resourceDamaged("TormvaleResourceLoader::load() %s slot %d lies beyond the archive's %u entries%s",
		                pakName.c_str(), pakSlot, archive->getEntryCount(), where.c_str());
	}
	const uint32 size = archive->getSize((uint32)index);
	if (size > maxSize)
		resourceDamaged("TormvaleResourceLoader::load() %s slot %d of %s is %u bytes, more than such a resource "
		                "can be (%u)",
		                pakName.c_str(), pakSlot, archive->getFilename().c_str(), size, maxSize);
	archive->load((uint32)index, data);
}

// Makes the same search as getArchiveForType but falls back to the plain pak and slot, because a
// description must not stop the game.
Common::String TormvaleResourceLoader::describe(const Common::String &pakName, int16 pakSlot, int16 type) const {
	for (const Common::ScopedPtr<KroArchive> &a : _archives) {
		if (a->hasResourceType(type))
			return Common::String::format("%s: %s slot %d", a->getFilename().c_str(), pakName.c_str(), pakSlot);
	}
	return ResourceLoader::describe(pakName, pakSlot, type);
}

// Repeats the index test of load. The first archive that serves the type decides; a pak it lacks
// is not looked for in later ones.
bool TormvaleResourceLoader::hasResource(const Common::String &pakName, int16 pakSlot, int16 type) const {
	for (const Common::ScopedPtr<KroArchive> &a : _archives) {
		if (!a->hasResourceType(type))
			continue;
		int32 base;
		if (!a->findPakBaseIndex(pakName, base))
			return false;
		const int64 index = (int64)base + pakSlot;
		return pakSlot >= 0 && index >= 0 && index < (int64)a->getEntryCount();
	}
	return false;
}

// The free count starts at the full table because a new ResourceSlot has type -1, the mark of a
// free slot.
ResourceManager::ResourceManager(ResourceLoader *loader) : _loader(loader), _freeSlotCount(kSlotCount) {
}

ResourceManager::~ResourceManager() {
	// Frees held resources too, so pointers from get end with the manager.
	purge(true);
}

void ResourceManager::checkPlaceholder(const Common::String &pakName, int16 pakSlot, const Common::Array<byte> &data) {
	// Both length and letters must match: a longer resource that merely begins with "dummy"
	// passes. The length test also keeps memcmp inside the data.
	if (data.size() == 5 && memcmp(data.data(), "dummy", 5) == 0)
		resourceDamaged("ResourceManager::load() %s slot %d is an unused 'dummy' placeholder in the game data",
		                pakName.c_str(), pakSlot);
}

void ResourceManager::unload(int16 slotIndex) {
	if (slotIndex < 0 || slotIndex >= kSlotCount)
		error("Invalid slotIndex %d", slotIndex);
	// The count stops at 0, and the resource stays decoded, so a later tryLoad can share it
	// without reading it again.
	if (_slots[slotIndex].refCount > 0)
		_slots[slotIndex].refCount--;
}

void ResourceManager::purge(bool all) {
	debug(1, "ResourceManager::purge(%d)", all ? 1 : 0);
	for (ResourceSlot &slot : _slots) {
		// A slot taken by add that has no resource yet is passed over. Freed slots keep their old
		// pak name; type -1 alone marks them free.
		if (slot.resource && (all || slot.refCount == 0)) {
			slot.resource.reset();
			slot.type = -1;
			slot.refCount = 0;
			_freeSlotCount++;
		}
	}
}

// Compares type, pak and slot but not the C++ class the bytes were read as, which tryLoad checks
// in addition. With two such slots the lower one is found.
int16 ResourceManager::find(const Common::String &pakName, int16 pakSlot, int16 type) const {
	for (int16 i = 0; i < kSlotCount; i++) {
		const ResourceSlot &slot = _slots[i];
		if (slot.type == type && slot.pakSlot == pakSlot && slot.pakName == pakName)
			return i;
	}
	return -1;
}

int16 ResourceManager::add(const Common::String &pakName, int16 pakSlot, int16 type) {
	// Unheld resources are dropped only when the table is full. If every slot is still held after
	// that, the search below finds none and the game stops.
	if (_freeSlotCount == 0)
		purge(false);
	for (int16 i = 0; i < kSlotCount; i++) {
		ResourceSlot &slot = _slots[i];
		if (slot.type == -1) {
			slot.type = type;
			// The caller counts as the first holder and owes one unload.
			slot.refCount = 1;
			slot.pakName = pakName;
			slot.pakSlot = pakSlot;
			_freeSlotCount--;
			return i;
		}
	}
	error("ResourceManager::add() No free slot for %s slot %d: all %d slots are held", pakName.c_str(), pakSlot,
	      (int)kSlotCount);
}

void ResourceManager::getSlotInfo(int16 slotIndex, Common::String &pakName, int16 &pakSlot, int16 *type) const {
	if (slotIndex < 0 || slotIndex >= kSlotCount)
		error("Invalid slotIndex %d", slotIndex);
	pakName = _slots[slotIndex].pakName;
	pakSlot = _slots[slotIndex].pakSlot;
	if (type)
		*type = _slots[slotIndex].type;
}

Common::String resourceDumpName(const Common::String &pakName, int16 pakSlot) {
	Common::String name;
	for (uint32 i = 0; i < pakName.size(); i++) {
		const char c = pakName[i];
		const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
		// A pak "A/B" with slot 3 is dumped as "A_B3.0".
		name += plain ? c : '_';
	}
	return Common::String::format("%s%d.0", name.c_str(), pakSlot);
}

void ResourceManager::dump(const Common::String &pakName, int16 pakSlot, int16 type) {
	if (!ConfMan.hasKey("dumppath")) {
		warning("ResourceManager::dump() No \"dumppath\" folder is set");
		return;
	}
	Common::Array<byte> data;
	try {
		// Goes straight to the loader, so no slot is taken and the bytes are not decoded; a
		// damaged resource costs a warning, not the game.
		_loader->load(pakName, pakSlot, type, data);
	} catch (const ResourceDamage &damage) {
		warning("ResourceManager::dump() %s: %s", _loader->describe(pakName, pakSlot, type).c_str(), damage.what());
		return;
	}
	const Common::Path path = Common::Path(ConfMan.get("dumppath")) / resourceDumpName(pakName, pakSlot);
	Common::DumpFile file;
	if (!file.open(path) || file.write(data.data(), data.size()) != data.size())
		warning("ResourceManager::dump() Could not write %s", path.toString().c_str());
}

} // End of namespace Tormvale
