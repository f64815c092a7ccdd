/*
 * Parses an animation resource into elements, frame lists and cels, and unpacks a cel into an
 * 8-bit surface. load() reads a table of section starts, then seeks to each section it needs and
 * reads that section's own table through loadOffsets(). Elements and frame lists have one small
 * loader per record, while cels are measured by the distance between neighbouring offsets. Missing
 * bytes and impossible sizes end in resourceDamaged(), which throws. The getters return pointers
 * that the resource still owns, so they must not be freed or kept longer than it. Cel data stay
 * packed until decompressAnimationCel() is called.
 */
#include "tormvale/animation.h"

#include <utility>

#include "common/debug.h"
#include "common/textconsole.h"
#include "graphics/pixelformat.h"

#include "tormvale/cel.h"
#include "tormvale/screen.h"

namespace Tormvale {

namespace {

// A position past the end gives 0, not a negative difference that would turn into a huge unsigned
// count.
uint32 bytesLeft(const Common::SeekableReadStream &s) {
	const int64 left = s.size() - s.pos();
	return left > 0 ? (uint32)left : 0;
}

// n has 64 bits so that a count times a record size arrives whole. When bytes are missing this
// does not return.
void need(const Common::SeekableReadStream &s, uint64 n, const char *what) {
	if (n > bytesLeft(s))
		resourceDamaged("AnimationResource::load() %s runs past the end of the resource", what);
}

// The positions of a section's records: the section start plus each offset, those at or past the
// end of the resource left out (later records move up by one).
void recordPositions(uint32 start, const Common::Array<uint32> &offsets, uint32 size, Common::Array<uint32> &positions) {
	positions.clear();
	for (uint32 o : offsets) {
		// The sum is made in 64 bits: in 32 bits, start 100 plus offset 0xFFFFFFF0 would wrap to
		// 84 and pass for a position inside the resource.
		if ((uint64)start + o < size)
			positions.push_back(start + o);
	}
}

} // End of anonymous namespace

void AnimationResource::loadOffsets(Common::SeekableReadStream &source, Common::Array<uint32> &offsets) {
	offsets.clear();
	need(source, 4, "An offset table");
	const uint32 first = source.readUint32LE();
	// The first offset also gives the table's length, as the first record follows the table: a
	// value of 12 means three offsets, two of them still to be read. A value below 4 gives an
	// empty table.
	const uint32 count = first / 4;
	if (count > 0)
		need(source, ((uint64)count - 1) * 4, "An offset table");
	debug(8, "AnimationResource::loadOffsets() count = %d", count);
	if (count == 0)
		return;
	offsets.push_back(first);
	for (uint32 i = 1; i < count; i++)
		offsets.push_back(source.readUint32LE());
	// The extra value may be missing when the table ends the resource, hence the test. load()
	// works from the offsets, not from the position left here.
	if (bytesLeft(source) >= 4)
		source.readUint32LE();
}

AnimationCommand *AnimationResource::loadAnimationCommand(Common::SeekableReadStream &source) {
	need(source, 4, "A command");
	// The scoped pointer frees the half-read command if need() throws on its points; release()
	// hands a finished one to the caller.
	Common::ScopedPtr<AnimationCommand> c(new AnimationCommand());
	c->cmd = source.readByte();
	const byte count = source.readByte();
	c->arg1 = source.readByte();
	c->arg2 = source.readByte();
	debug(8, "AnimationResource::loadAnimationCommand() cmd = %d; pointsCount = %d; arg1 = %d; arg2 = %d", c->cmd,
	      count, c->arg1, c->arg2);
	need(source, 4 * count, "A command's points");
	for (int i = 0; i < count; i++) {
		Point p;
		p.x = source.readSint16LE();
		p.y = source.readSint16LE();
		debug(8, "(%d, %d)", p.x, p.y);
		c->points.push_back(p);
	}
	return c.release();
}

AnimationElement *AnimationResource::loadAnimationElement(Common::SeekableReadStream &source) {
	need(source, 2, "An element");
	Common::ScopedPtr<AnimationElement> e(new AnimationElement());
	e->flags = source.readByte();
	const byte count = source.readByte();
	debug(8, "AnimationResource::loadAnimationElement() cmdCount = %d; flags = %02X", count, e->flags);
	// Commands vary in length with their points, so no total can be checked ahead; each one checks
	// itself as it is read.
	for (int i = 0; i < count; i++)
		e->commands.push_back(Common::ScopedPtr<AnimationCommand>(loadAnimationCommand(source)));
	return e.release();
}

AnimationFrameList *AnimationResource::loadAnimationFrameList(Common::SeekableReadStream &source) {
	need(source, 2, "A frame list");
	Common::ScopedPtr<AnimationFrameList> f(new AnimationFrameList());
	source.readByte();
	const byte count = source.readByte();
	debug(8, "AnimationResource::loadAnimationFrameList() frameCount = %d", count);
	need(source, 8 * count, "A frame list");
	for (int i = 0; i < count; i++) {
		AnimationFrame frame;
		frame.elementIndex = source.readUint16LE();
		frame.ticks = source.readUint16LE();
		frame.xOffs = source.readSint16LE();
		frame.yOffs = source.readSint16LE();
		debug(8, "AnimationResource::loadAnimationFrameList() elementIndex = %d; ticks = %04X; xOffs = %d; yOffs = %d",
		      frame.elementIndex, frame.ticks, frame.xOffs, frame.yOffs);
		f->frames.push_back(frame);
	}
	return f.release();
}

void AnimationResource::load(Common::MemoryReadStream &source) {
	const uint32 size = source.size();
	_size = size;
	Common::Array<uint32> sections;
	loadOffsets(source, sections);
	// Starts 0, 1 and 2 are elements, cels and frame lists. At least one more is required, because
	// the cel section may have to take its end from it.
	if (sections.size() <= 3)
		resourceDamaged("AnimationResource::load() Unexpected section count");

	// What the element and frame-list records may take of the resource together.
	uint64 budget = size;
	Common::Array<uint32> offsets, positions;
	if (sections[0] < size) {
		source.seek(sections[0]);
		loadOffsets(source, offsets);
		recordPositions(sections[0], offsets, size, positions);
		if (!readSharedRecords(source, positions, budget, _elementRecords, _elements,
		                       [this](Common::SeekableReadStream &s) { return loadAnimationElement(s); }))
			setNotReadWhole();
	}

	// The cel section ends at the nearest later section start.
	uint32 end = sections[2];
	// A frame-list start of 0 means there is no such section, so the end comes from the later
	// starts. Starts 16, 100, 0, 400 give 400; with 16, 100, 300, 200 the nearer 200 replaces 300.
	for (uint32 j = 3; j < sections.size(); j++) {
		if (end == 0 || (sections[j] < end && sections[j] > sections[1]))
			end = sections[j];
	}
	const uint32 celStart = sections[1];
	if (celStart < size) {
		if (end < celStart)
			resourceDamaged("AnimationResource::load() The cel section ends before it starts");
		source.seek(celStart);
		loadOffsets(source, offsets);
		// A closing offset lets the last cel be measured like the others. The 2 added here is
		// taken off again in pos, so that cel stops exactly at end.
		offsets.push_back(end - celStart + 2);
		for (uint32 k = 0; k + 1 < offsets.size(); k++) {
			// An offset points 2 bytes into its cel, past a word that is read and dropped. With
			// the section at 100 and offsets 10 and 30, the cel starts at 108 and takes 20 bytes:
			// 6 of header and 14 of packed data.
			const uint64 pos = (uint64)celStart + offsets[k] - 2;
			// A skipped entry gets no place in _cels, so the numbers of later cels move down by
			// one.
			if (offsets[k] < 2 || pos >= size)
				continue;
			// The first test keeps the data size computed below from wrapping under 0, and so also
			// refuses offsets that do not rise.
			if (offsets[k + 1] < offsets[k] + 6 || pos + (offsets[k + 1] - offsets[k]) > size)
				resourceDamaged("AnimationResource::load() Cel %u is damaged", k);
			source.seek(pos);
			Common::ScopedPtr<AnimationCel> cel(new AnimationCel());
			source.readUint16LE();
			cel->width = source.readUint16LE();
			cel->height = source.readUint16LE();
			// getCelWidth() and getCelHeight() return int16, in which a larger size would come out
			// negative.
			if (cel->width > 0x7FFF || cel->height > 0x7FFF)
				resourceDamaged("AnimationResource::load() Cel %u is damaged: %u x %u", k, cel->width, cel->height);
			cel->dataSize = offsets[k + 1] - offsets[k] - 6;
			cel->data.resize(cel->dataSize);
			if (cel->dataSize)
				source.read(cel->data.data(), cel->dataSize);
			cel->scale = 100;
			debug(8, "AnimationResource::load() cel width = %d; height = %d; dataSize = %d", cel->width, cel->height,
			      cel->dataSize);
			// A cel whose runs cannot fill the size it claims is kept in its place but not drawn:
			// what it unpacks to then never exceeds what its bytes describe.
			if (!AnimationCelReader::dataFillsCel(*cel)) {
				debug(1, "AnimationResource::load() Cel %u claims %u x %u pixels, more than its %u bytes hold", k,
				      cel->width, cel->height, cel->dataSize);
				cel->drawable = false;
				setNotReadWhole();
			}
			_cels.push_back(std::move(cel));
		}
	}

	// Position 0 holds the section table itself, so it cannot be the start of the frame lists.
	if (sections[2] != 0 && sections[2] < size) {
		source.seek(sections[2]);
		loadOffsets(source, offsets);
		recordPositions(sections[2], offsets, size, positions);
		if (!readSharedRecords(source, positions, budget, _frameListRecords, _frameLists,
		                       [this](Common::SeekableReadStream &s) { return loadAnimationFrameList(s); }))
			setNotReadWhole();
	}
}

AnimationElement *AnimationResource::getElement(int16 index) const {
	if (index < 0 || (uint)index >= _elements.size())
		error("%s: AnimationResource::getElement() No element %d (%u elements)", getOrigin().c_str(), index, _elements.size());
	// The table entry gives a record number. Entries with the same position share one record, so a
	// change made through this pointer shows under each of their indices.
	return _elementRecords[_elements[index]].get();
}

AnimationCel *AnimationResource::getCel(int16 index) const {
	if (index < 0 || (uint)index >= _cels.size())
		error("%s: AnimationResource::getCel() No cel %d (%u cels)", getOrigin().c_str(), index, _cels.size());
	return _cels[index].get();
}

AnimationFrameList *AnimationResource::getFrameList(int16 index) const {
	if (index < 0 || (uint)index >= _frameLists.size())
		error("%s: AnimationResource::getFrameList() No frame list %d (%u frame lists)", getOrigin().c_str(), index, _frameLists.size());
	return _frameListRecords[_frameLists[index]].get();
}

Graphics::Surface *decompressAnimationCel(const AnimationCel &cel) {
	Common::ScopedPtr<Graphics::Surface> s(new Graphics::Surface());
	// A surface larger than the screen is none a cursor or picture of the game needs.
	if (!cel.drawable || (uint32)cel.width * cel.height > kMaxKeptCelPixels)
		return s.release();
	s->create(cel.width, cel.height, Graphics::PixelFormat::createFormatCLUT8());
	// A new surface is all 0; a size it cannot hold stays empty.
	if (!s->pixels || s->w != cel.width || s->h != cel.height)
		return s.release();
	const byte *src = cel.data.data();
	const byte *srcEnd = src + cel.data.size();
	for (int y = 0; y < cel.height && src < srcEnd; y++) {
		byte *row = (byte *)s->getBasePtr(0, y);
		uint32 x = 0;
		byte runs = *src++;
		// A run's header takes 3 bytes; with fewer left the row ends here and nothing is read past
		// srcEnd.
		while (runs-- && srcEnd - src >= 3) {
			// The skip counts from the end of the previous run. Header bytes 5, 2, 3 place 4 * 2 +
			// 3 = 11 pixels at x 5 to 15, and the next skip counts from 16.
			x += src[0];
			uint32 length = 4 * src[1] + src[2];
			src += 3;
			const uint32 available = MIN<uint32>(length, srcEnd - src);
			if (x < cel.width && available)
				memcpy(row + x, src, MIN<uint32>(available, cel.width - x));
			// src passes all the run's bytes even where the row's edge cut the copy; otherwise the
			// next header would be read from pixel data.
			src += available;
			x += length;
		}
		if (src < srcEnd)
			src++; // the row's tail
	}
	return s.release();
}

} // End of namespace Tormvale
