#ifndef TORMVALE_RESOURCE_MANAGER_H
#define TORMVALE_RESOURCE_MANAGER_H

// Typed resources are reached through the resource manager: 100 reference-counted slots that
// keep a decoded resource until it is purged. The loader picks the archive by resource type.

#include <utility>

#include "common/array.h"
#include "common/hashmap.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/str.h"
#include "common/textconsole.h"

#include "tormvale/archive.h"

namespace Tormvale {

class BaseResource {
public:
	virtual ~BaseResource() {}
	virtual void load(Common::MemoryReadStream &source) = 0;
	// The most bytes a resource of the kind can be; the loader refuses a larger entry before it
	// reads or unpacks any of it. A kind with a limit of its own hides this one.
	static const uint32 kMaxBytes = 0xFFFFFFFF;
	// False when load had to leave part of the resource unread (it names more than its bytes
	// can hold); what was read is kept.
	bool isReadWhole() const { return _readWhole; }
	// Where the resource came from ("KSVGA.KRO: SA02 slot 3"), for the errors it gives in play.
	const Common::String &getOrigin() const { return _origin; }
	void setOrigin(const Common::String &origin) { _origin = origin; }

protected:
	void setNotReadWhole() { _readWhole = false; }

private:
	bool _readWhole = true;
	Common::String _origin;
};

// Reads the records that a table names by their positions in the resource, each position
// once: entries that name the same position share its record, and index gets, for each
// entry, the number of its record in records. The records of a resource do not overlap, so
// together they take at most its bytes; budget holds what they may still take. At the first
// record that would take more (positions that overlap each other), the table is cut short there
// and false is answered.
template<class T, class ReadFunc>
bool readSharedRecords(Common::SeekableReadStream &source, const Common::Array<uint32> &positions, uint64 &budget,
                       Common::Array<Common::ScopedPtr<T> > &records, Common::Array<uint32> &index, ReadFunc read) {
	Common::HashMap<uint32, uint32> known;
	for (uint32 pos : positions) {
		uint32 found;
		if (known.tryGetVal(pos, found)) {
			index.push_back(found);
			continue;
		}
		source.seek(pos);
		Common::ScopedPtr<T> record(read(source));
		const int64 taken = source.pos() - (int64)pos;
		if (taken < 0 || (uint64)taken > budget)
			return false;
		budget -= (uint64)taken;
		known.setVal(pos, records.size());
		index.push_back(records.size());
		records.push_back(std::move(record));
	}
	return true;
}

class ResourceLoader {
public:
	virtual ~ResourceLoader() {}
	// The raw bytes of a resource; stops the game when they cannot be had, or are more than
	// maxSize.
	virtual void load(const Common::String &pakName, int16 pakSlot, int16 type, Common::Array<byte> &data,
	                  uint32 maxSize = BaseResource::kMaxBytes) = 0;
	// How errors name the resource: its archive, pak and slot.
	virtual Common::String describe(const Common::String &pakName, int16 pakSlot, int16 type) const;
};

// The types each archive serves, each list ended by -1.
extern const int16 kKsvgaResourceTypes[];
extern const int16 kKsoundResourceTypes[];
extern const int16 kLanguageResourceTypes[];

class TormvaleResourceLoader : public ResourceLoader {
public:
	// Opens "KSVGA.KRO", "KSOUND.KRO" and the language archive with its scrambled directory.
	explicit TormvaleResourceLoader(char languageChar);
	~TormvaleResourceLoader() override;

	void addArchive(const char *filename, const _PakDirectoryEntry *directory, const int16 *types);
	void addArchive(const char *filename, const char *directoryFilename, uint32 directoryOffset, bool scrambled,
	                const int16 *types);
	KroArchive *getArchiveForType(int16 type);
	void load(const Common::String &pakName, int16 pakSlot, int16 type, Common::Array<byte> &data,
	          uint32 maxSize = BaseResource::kMaxBytes) override;
	Common::String describe(const Common::String &pakName, int16 pakSlot, int16 type) const override;
	// Whether an archive holds that resource, without stopping the game when none does.
	bool hasResource(const Common::String &pakName, int16 pakSlot, int16 type) const;

private:
	Common::Array<Common::ScopedPtr<KroArchive> > _archives;
};

struct ResourceSlot {
	int16 type;
	int32 refCount;
	Common::String pakName;
	int16 pakSlot;
	Common::ScopedPtr<BaseResource> resource;

	ResourceSlot() : type(-1), refCount(0), pakSlot(-1) {}
};

class ResourceManager {
public:
	enum { kSlotCount = 100 };

	explicit ResourceManager(ResourceLoader *loader);
	~ResourceManager();

	// The slot holding the resource, loaded and decoded on the first call; one more holder.
	// Bytes that cannot be read as the resource stop the game with its archive, pak and slot
	// named.
	template<class T>
	int16 load(const Common::String &pakName, int16 pakSlot, int16 type) {
		Common::String why;
		const int16 slotIndex = tryLoad<T>(pakName, pakSlot, type, why);
		if (slotIndex < 0)
			error("%s", why.c_str());
		return slotIndex;
	}

	// The same, without stopping the game: -1, and why names the resource and what is wrong
	// with it, when it cannot be read.
	template<class T>
	int16 tryLoad(const Common::String &pakName, int16 pakSlot, int16 type, Common::String &why) {
		// A slot is shared only by holders of the same kind: the same bytes read as another kind
		// take a slot of their own.
		int16 slotIndex = -1;
		for (int16 i = 0; i < kSlotCount && slotIndex < 0; i++)
			if (matches(i, pakName, pakSlot, type) && dynamic_cast<const T *>(_slots[i].resource.get()))
				slotIndex = i;
		if (slotIndex >= 0) {
			_slots[slotIndex].refCount++;
			return slotIndex;
		}
		// The slot is taken only once the resource is read and decoded: a resource that stops
		// the game half-way leaves no slot behind that would hold nothing.
		const Common::String origin = _loader->describe(pakName, pakSlot, type);
		Common::ScopedPtr<BaseResource> resource(new T());
		Common::Array<byte> data;
		try {
			_loader->load(pakName, pakSlot, type, data, T::kMaxBytes);
			checkPlaceholder(pakName, pakSlot, data);
			Common::MemoryReadStream stream(data.data(), data.size());
			stream.setStreamName(origin);
			resource->setOrigin(origin);
			resource->load(stream);
		} catch (const ResourceDamage &damage) {
			why = origin + ": " + damage.what();
			return -1;
		}
		if (!resource->isReadWhole())
			Common::fileWarning(origin,
			                    "ResourceManager::load() The resource names more than its %u bytes hold; only part "
			                    "of it was read",
			                    data.size());
		slotIndex = add(pakName, pakSlot, type);
		_slots[slotIndex].resource.reset(resource.release());
		return slotIndex;
	}

	template<class T>
	T *get(int16 slotIndex) {
		if (slotIndex < 0 || slotIndex >= kSlotCount)
			error("ResourceManager::get() Invalid slotIndex %d", slotIndex);
		BaseResource *resource = _slots[slotIndex].resource.get();
		T *typed = dynamic_cast<T *>(resource);
		if (resource && !typed)
			error("ResourceManager::get() %s in slot %d was not read as the kind asked for",
			      resource->getOrigin().c_str(), slotIndex);
		return typed;
	}

	void unload(int16 slotIndex);
	void purge(bool all);
	int16 find(const Common::String &pakName, int16 pakSlot, int16 type) const;
	int16 add(const Common::String &pakName, int16 pakSlot, int16 type);
	void getSlotInfo(int16 slotIndex, Common::String &pakName, int16 &pakSlot, int16 *type = nullptr) const;
	// Writes the raw bytes of a resource to "<pak name><pak slot>.0" in the folder of the
	// "dumppath" setting (nothing without one).
	void dump(const Common::String &pakName, int16 pakSlot, int16 type);

	int32 getRefCount(int16 slotIndex) const { return _slots[slotIndex].refCount; }
	int16 getSlotType(int16 slotIndex) const { return _slots[slotIndex].type; }
	int16 getFreeSlotCount() const { return _freeSlotCount; }

private:
	bool matches(int16 slotIndex, const Common::String &pakName, int16 pakSlot, int16 type) const {
		const ResourceSlot &slot = _slots[slotIndex];
		return slot.type == type && slot.pakSlot == pakSlot && slot.pakName == pakName;
	}
	static void checkPlaceholder(const Common::String &pakName, int16 pakSlot, const Common::Array<byte> &data);

	ResourceSlot _slots[kSlotCount];
	ResourceLoader *_loader;
	int16 _freeSlotCount;
};

// The dump file name of a resource: "<pak name><pak slot>.0", with every character of the pak
// name that is not a letter, digit or '_' made '_' so that the file stays in the dump folder.
Common::String resourceDumpName(const Common::String &pakName, int16 pakSlot);

} // End of namespace Tormvale

#endif
