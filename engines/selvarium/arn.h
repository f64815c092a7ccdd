#ifndef SELVARIUM_ARN_H
#define SELVARIUM_ARN_H

#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/stream.h"
#include "graphics/surface.h"

namespace Selvarium {

// The image archive: numbered data files "BData<n>.arn" of raw RGB 5-6-5 pixels and the index
// "BDataHeader.vit" naming each picture. Everything is loaded once; the entries' surfaces point
// into the loaded data and stay valid while the archive lives.
class ARN {
public:
	struct Entry {
		Graphics::Surface surface; // owns no memory
		Common::Rect rect;
	};

	// Loads the archive through the engine's file lookup; null when there is no index.
	static ARN *create();

	// The entry of that name, ignoring letter case, or null.
	const Entry *get(const Common::String &name) const;

	uint dataFileCount() const { return _data.size(); }

private:
	ARN() {}
	void readIndex(Common::SeekableReadStream &index);

	Common::Array<Common::Array<byte>> _data;
	Common::HashMap<Common::String, Entry, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> _entries;
};

} // End of namespace Selvarium

#endif
