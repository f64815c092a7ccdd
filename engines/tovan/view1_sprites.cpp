#include "common/debug.h"
#include "common/textconsole.h"
#include "tovan/amiga_archive.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"
#include "tovan/view1_services.h"

namespace Tovan {

namespace {


PixelView pixelView(const Sprite &s) {
	if (s.pixels.size() < (uint32)s.width * s.height)
		return PixelView();
	return PixelView(s.width, s.height, s.pixels.data());
}

PixelView uiPicture(uint index) {
	const Common::Array<AnimFrame> &images = g_engine->_uiImages;
	return index < images.size() ? pixelView(images[index].sprite) : PixelView();
}

// Kinds of memoised calls, the first part of their keys.


void addPixelsKey(DrawMemo::Key &key, const PixelView &p) {
	key.addPixels(p.width, p.height, p.pixels);
}

} // End of anonymous namespace

void View1::addPlaceKey(DrawMemo::Key &key, MemoKind kind, const Common::Point &position, const Common::Point &size) {
	key.add(kind);
	key.add(position.x);
	key.add(position.y);
	key.add(size.x);
	key.add(size.y);
}

namespace {

// The values of a key appended to bytes, as the key's own adds give them.
struct KeyBytes {
	Common::Array<byte> &bytes;
	void add(int32 value) { DrawMemo::Key::addValueTo(*this, value); }
	void add(const void *data, uint32 size) {
		const byte *p = (const byte *)data;
		bytes.insert(bytes.end(), p, p + size);
	}
};

void frameKeyBytes(Common::Array<byte> &bytes, const BlitContext &ctx, const FrameSprites &frame) {
	bytes.clear();
	KeyBytes key{bytes};
	for (const PixelView *p : {&frame.edge, &frame.dark, &frame.light})
		DrawMemo::Key::addPixelsTo(key, p->width, p->height, p->pixels);
	key.add((int32)frame.darkeningSize);
	key.add(frame.darkening, frame.darkening ? frame.darkeningSize : 0);
	key.add(frame.gameWidth);
	key.add(frame.gameHeight);
	key.add((int32)ctx.planarColoursSize);
	key.add(ctx.planarColours, ctx.planarColours ? ctx.planarColoursSize : 0);
}

} // End of anonymous namespace

void View1::addFrameKey(DrawMemo::Key &key, const BlitContext &ctx, const FrameSprites &frame) const {
	FrameKeyBytes &made = _frameKeyBytes;
	// The same tables and pictures in the same frame: the bytes made at its first call. (Their
	// sizes are in the bytes, and an array written anew would lie elsewhere.)
	const bool same = made.made && _drawMemo.inFrame() && made.frameNumber == _drawMemo.frameNumber() &&
	                  made.pictures[0] == frame.edge.pixels && made.pictures[1] == frame.dark.pixels &&
	                  made.pictures[2] == frame.light.pixels && made.darkening == frame.darkening &&
	                  made.planarColours == ctx.planarColours;
	if (!same) {
		frameKeyBytes(made.bytes, ctx, frame);
		made.made = _drawMemo.inFrame();
		made.frameNumber = _drawMemo.frameNumber();
		made.pictures[0] = frame.edge.pixels;
		made.pictures[1] = frame.dark.pixels;
		made.pictures[2] = frame.light.pixels;
		made.darkening = frame.darkening;
		made.planarColours = ctx.planarColours;
	} else {
#ifndef NDEBUG
		Common::Array<byte> now;
		frameKeyBytes(now, ctx, frame);
		assert(now == made.bytes && "a frame picture or table was written while a frame was drawn");
#endif
	}
	key.add(made.bytes.data(), made.bytes.size());
}

BlitContext View1::blitContext() const {
	TovanEngine *engine = g_engine;
	BlitContext ctx;
	ctx.depthMap = &engine->_depthMap;
	ctx.shadeTable = engine->_shadeTable.data();
	ctx.shadeTableSize = engine->_shadeTable.size();
	if (engine->isAmiga()) {
		ctx.planarColours = engine->_amigaScenePalette.data();
		ctx.planarColoursSize = engine->_amigaScenePalette.size();
	}
	ctx.barTop = actionBarTopY();
	ctx.barPersistent = hasPersistentActionBar();
	return ctx;
}

FrameSprites View1::frameSprites() const {
	TovanEngine *engine = g_engine;
	FrameSprites f;
	f.edge = uiPicture(31);
	f.dark = uiPicture(30);
	f.light = uiPicture(32);
	f.darkening = engine->_darkRemapTable.data();
	f.darkeningSize = engine->_darkRemapTable.size();
	f.gameWidth = engine->screenWidth();
	f.gameHeight = engine->gameHeight();
	return f;
}

void View1::drawSprite(int16 x, int16 y, uint16 width, uint16 height, const byte *pixels,
                       Graphics::ManagedSurface &surface, bool mirror, bool depthTest, byte threshold,
                       bool clipToGame) {
	const BlitContext ctx = blitContext();
	const PixelView sprite(width, height, pixels);
	auto draw = [&]() {
		blitSprite(ctx, surface, x, y, sprite, mirror, depthTest, threshold, clipToGame);
		return 0;
	};
	// The characters and animations of a frame, remembered without the depth map or the per-row
	// colours they would also depend on; small pictures too, since a frame drawn by remembered
	// calls alone can be left on screen when the next one draws the same (see DrawMemo::hold).
	if (depthTest || ctx.planarColours || !_drawMemo.memoises() || sprite.empty()) {
		draw();
		return;
	}
	DrawMemo::Key key(_drawMemo);
	key.add(kMemoSprite);
	key.add(x);
	key.add(y);
	addPixelsKey(key, sprite);
	key.add(mirror);
	key.add(clipToGame);
	key.add(clipToGame ? ctx.barTop : 0);
	// The sprite writes only inside its own rectangle.
	_drawMemo.run(surface, x, y, x + width, y + height, key, draw);
}

void View1::drawSprite(const Common::Point &p, uint16 width, uint16 height, const byte *pixels,
                       Graphics::ManagedSurface &surface, bool mirror, bool depthTest, byte threshold,
                       bool clipToGame) {
	drawSprite(p.x, p.y, width, height, pixels, surface, mirror, depthTest, threshold, clipToGame);
}

void View1::drawSprite(int16 x, int16 y, const Sprite &sprite, Graphics::ManagedSurface &surface, bool mirror,
                       bool depthTest, byte threshold, bool clipToGame) {
	const PixelView p = pixelView(sprite);
	drawSprite(x, y, p.width, p.height, p.pixels, surface, mirror, depthTest, threshold, clipToGame);
}

void View1::drawSprite(int16 x, int16 y, const GlyphData &glyph, Graphics::ManagedSurface &surface, bool mirror,
                       bool depthTest, byte threshold, bool clipToGame) {
	drawSprite(x, y, glyph.sprite, surface, mirror, depthTest, threshold, clipToGame);
}

void View1::drawSpriteClipped(uint16 x, uint16 y, const Common::Rect &clip, uint16 width, uint16 height,
                              const byte *pixels, Graphics::ManagedSurface &surface) {
	blitSpriteClipped(blitContext(), surface, x, y, clip, PixelView(width, height, pixels));
}

void View1::drawSpriteClipped(uint16 x, uint16 y, const Common::Rect &clip, const Sprite &sprite,
                              Graphics::ManagedSurface &surface) {
	blitSpriteClipped(blitContext(), surface, x, y, clip, pixelView(sprite));
}

void View1::drawSpriteFitted(const Common::Rect &rect, const Sprite &sprite, Graphics::ManagedSurface &surface,
                             int inset) {
	blitSpriteFitted(blitContext(), surface, rect, pixelView(sprite), inset);
}

void View1::drawSpriteScaled(int shade, byte threshold, int16 x, int16 y, uint16 width, uint16 height,
                             const byte *pixels, Graphics::ManagedSurface &surface, bool fullShading) {
	blitSpriteShaded(blitContext(), surface, shade, threshold, x, y, PixelView(width, height, pixels), fullShading);
}

void View1::drawSpriteTransparent(int shade, byte threshold, int16 scale, int16 x, int16 y, uint16 width,
                                  uint16 height, const byte *pixels, Graphics::ManagedSurface &surface,
                                  bool fullShading) {
	blitSpriteScaledPercent(blitContext(), surface, shade, threshold, scale, x, y, PixelView(width, height, pixels),
	                        fullShading);
}

// --- Frames and borders ---

const AnimFrame *View1::getUISprite(uint32 id) const {
	const Common::Array<AnimFrame> &images = g_engine->_uiImages;
	switch (id) {
	case kBevelNone:
		return nullptr;
	case kBevelDark:
		return images.size() > 30 ? &images[30] : nullptr;
	case kBevelLight:
		return images.size() > 32 ? &images[32] : nullptr;
	default:
		error("getUISprite: unknown bevel sprite id %u", id);
	}
}

template<class Draw>
void View1::runInsideFrame(MemoKind kind, const Common::Point &position, const Common::Point &size,
                           const BlitContext &ctx, const FrameSprites &frame, Graphics::ManagedSurface &surface,
                           Draw draw) {
	DrawMemo::Key key(_drawMemo);
	addPlaceKey(key, kind, position, size);
	addFrameKey(key, ctx, frame);
	_drawMemo.run(surface, position.x + 1, position.y + 1, position.x + size.x, position.y + size.y, key, draw);
}

void View1::drawBorderSide(const Common::Point &position, const Common::Point &size,
                           Graphics::ManagedSurface &surface) {
	const BlitContext ctx = blitContext();
	const FrameSprites f = frameSprites();
	auto draw = [&]() {
		drawEdgeTexture(ctx, surface, f, position.x, position.y, size.x, size.y);
		return 0;
	};
	if (size.x < 1 || size.y < 1) {
		draw();
		return;
	}
	// The texture covers (x + 1, y + 1) to (x + w, y + h).
	runInsideFrame(kMemoEdge, position, size, ctx, f, surface, draw);
}

void View1::drawHorizontalBorderHighlight(const Common::Point &start, int16 length, uint32 spriteId,
                                          Graphics::ManagedSurface &surface) {
	drawBevelH(blitContext(), surface, frameSprites(), start.x, start.y, length, spriteId);
}

void View1::drawVerticalBorderHighlight(const Common::Point &start, int16 length, uint32 spriteId,
                                        Graphics::ManagedSurface &surface) {
	drawBevelV(blitContext(), surface, frameSprites(), start.x, start.y, length, spriteId);
}

void View1::drawDarkRectangle(uint16 x, uint16 y, uint16 width, uint16 height) {
	Graphics::ManagedSurface surface = getSurface();
	const FrameSprites f = frameSprites();
	darkenRect(surface, x, y, width, height, f.gameWidth, f.gameHeight, f.darkening, f.darkeningSize);
}

void View1::drawBorder(const Common::Point &position, const Common::Point &size, Graphics::ManagedSurface &surface) {
	debugC(kDebugScript, "Render border: pos=(%d,%d) size=(%d,%d)", position.x, position.y, size.x, size.y);
	TovanEngine *engine = g_engine;
	if (engine->isAmiga()) {
		byte edge[5];
		const AmigaInfoData *info = ViewServices::planarInfoBlock();
		for (int k = 0; k < 5; k++) {
			uint16 colour = (uint16)(18 + k);
			if (info && info->panelColors[k])
				colour = info->panelColors[k];
			edge[k] = ViewServices::remapPlanarUiColour((byte)colour);
		}
		drawPlanarBox(surface, position.x, position.y, size.x, size.y, ViewServices::remapPlanarUiColour(21),
		              ViewServices::remapPlanarUiColour(22), edge);
		return;
	}
	const BlitContext ctx = blitContext();
	const FrameSprites f = frameSprites();
	// A box darkens the view's own pixels and frames the surface given; it is remembered only
	// when the two are the same pixels. The view of its own pixels is made only when the box is
	// drawn (a remembered box is put back without it), directly from getSurface's value (no
	// copy), and lasts as long as the call.
	Common::ScopedPtr<Graphics::ManagedSurface> own;
	auto draw = [&]() {
		if (!own)
			own.reset(new Graphics::ManagedSurface(getSurface()));
		darkenRect(*own, position.x + 1, position.y + 1, size.x - 1, size.y - 1, f.gameWidth, f.gameHeight, f.darkening,
		           f.darkeningSize);
		FrameSprites noDarkening = f;
		noDarkening.darkening = nullptr;
		noDarkening.darkeningSize = 0;
		drawBoxFrame(ctx, surface, noDarkening, position.x, position.y, size.x, size.y);
		return 0;
	};
	// From 12 pixels on, the 6-pixel edges and every bevel stay inside (x + 1, y + 1) to (x + w, y + h).
	if (size.x < 12 || size.y < 12 || !viewsOwnPixels(surface)) {
		draw();
		return;
	}
	runInsideFrame(kMemoBox, position, size, ctx, f, surface, draw);
}

void View1::drawNinePatchBorder(const Common::Point &position, const Common::Point &size, const BorderStyle &style,
                                bool darken, bool withEdge, Graphics::ManagedSurface &surface) {
	const BlitContext ctx = blitContext();
	const FrameSprites f = frameSprites();
	auto draw = [&]() {
		if (darken)
			drawDarkRectangle((uint16)(position.x + 1), (uint16)(position.y + 1), (uint16)(size.x - 1),
			                  (uint16)(size.y - 1));
		drawNinePatchFrame(ctx, surface, f, position.x, position.y, size.x, size.y, style, false, withEdge);
		return 0;
	};
	// Bevels alone cost about what putting them back does. From 12 pixels on, the edges and the
	// darkening stay inside the outer bevels, which cover (x, y) to (x + w, y + h) inclusive.
	if ((!darken && !withEdge) || size.x < 12 || size.y < 12 || position.x < 0 || position.y < 0 ||
	    !viewsOwnPixels(surface)) {
		draw();
		return;
	}
	DrawMemo::Key key(_drawMemo);
	addPlaceKey(key, kMemoNinePatch, position, size);
	key.add((int32)style.outer);
	key.add((int32)style.innerTopLeft);
	key.add((int32)style.innerBottomRight);
	key.add(darken);
	key.add(withEdge);
	addFrameKey(key, ctx, f);
	_drawMemo.run(surface, position.x, position.y, position.x + size.x + 1, position.y + size.y + 1, key, draw);
}

// --- Text ---

namespace {

// The characters a line lacks glyphs for, each once, in the order the line first has them.
struct MissingGlyphReport {
	MissingGlyphs seen;
	Common::Array<byte> chars;
};

void reportMissingGlyph(byte c, void *refCon) {
	MissingGlyphReport *r = static_cast<MissingGlyphReport *>(refCon);
	if (!r->seen.has(c)) {
		r->seen.add(c);
		r->chars.push_back(c);
	}
}

} // End of anonymous namespace

void View1::tellMissingGlyphs(const Common::String &line, const Common::Array<byte> &chars) {
	if (chars.empty())
		return;
	// A line stays on screen for many frames, and one drawn again from the memo is checked
	// again: each line and character is told once. The line is looked up once for all of its
	// characters, so that a long line costs its length, not its length for each character.
	MissingGlyphs &told = _missingGlyphsTold[line];
	for (byte c : chars) {
		if (c == ' ' || told.has(c))
			continue;
		told.add(c);
		const Common::String file = g_engine ? g_engine->textFileOf(line) : Common::String();
		Common::fileWarning(file, "the font has no glyph for character 0x%02x of the line \"%s\"", c, line.c_str());
	}
}

int View1::renderText(int x, int y, const Common::String &s, const GlyphData *table, uint16 count,
                      Graphics::ManagedSurface &surface, bool widestInFont, bool warnMissing,
                      const GlyphIndex *index) {
	MissingGlyphReport report;
	const BlitContext ctx = blitContext();
	bool drawn = false;
	auto draw = [&]() {
		drawn = true;
		// A font of the engine's text is drawn from the index kept of it.
		int widest = 1;
		const GlyphIndex *kept = g_engine ? g_engine->_text.fontIndex(table, count, &widest) : nullptr;
		return drawTextLine(ctx, surface, x, y, s.c_str(), s.size(), table, count,
		                    widestInFont ? kAdvanceWidestInFont : kAdvanceWidestInString,
		                    warnMissing ? reportMissingGlyph : nullptr, &report, kept, widest);
	};
	// Inside a memoised call's drawing (a panel's line) the text is drawn without its glyph table
	// and key made.
	if (ctx.planarColours || !_drawMemo.memoises()) {
		const int end = draw();
		tellMissingGlyphs(s, report.chars);
		return end;
	}
	// A font of the engine's text has its index and widest glyph made already.
	int widest = 0;
	const GlyphIndex *made = g_engine ? g_engine->_text.fontIndex(table, count, &widest) : nullptr;
	if (!index && !made) {
		const GlyphIndex own(table, count);
		return renderText(x, y, s, table, count, surface, widestInFont, warnMissing, &own);
	}
	const GlyphIndex &font = index ? *index : *made;
	if (!made)
		widest = Text::widestGlyph(table, count);
	DrawMemo::Key key(_drawMemo);
	key.add(kMemoText);
	key.add(x);
	key.add(y);
	const int height = addTextKey(key, s, table, count, font, widestInFont ? widest : 0);
	// The line stays within its glyphs' height, from x to the surface's right.
	const int end = _drawMemo.run(surface, x, y, surface.w, y + height, key, draw);
	if (!drawn && warnMissing) {
		for (uint i = 0; i < s.size(); i++)
			if (!font[s[i]])
				reportMissingGlyph((byte)s[i], &report);
	}
	tellMissingGlyphs(s, report.chars);
	return end;
}

namespace {

// The values of a key gathered a few hundred bytes at a time before they go to it, as the same
// bytes the key's own adds give them.
class GatheredKey {
public:
	explicit GatheredKey(DrawMemo::Key &key) : _key(key) {}
	~GatheredKey() { flush(); }
	void add(int32 value) { DrawMemo::Key::addValueTo(*this, value); }
	void add(const void *data, uint32 size) {
		if (_size + size > kSize) {
			flush();
			if (size > kSize) {
				_key.add(data, size);
				return;
			}
		}
		memcpy(_bytes + _size, data, size);
		_size += size;
	}
	void addPixels(uint16 width, uint16 height, const byte *pixels) {
		DrawMemo::Key::addPixelsTo(*this, width, height, pixels);
	}

private:
	void flush() {
		_key.add(_bytes, _size);
		_size = 0;
	}
	static const uint32 kSize = 512;
	DrawMemo::Key &_key;
	byte _bytes[kSize];
	uint32 _size = 0;
};

} // End of anonymous namespace

int View1::addTextKey(DrawMemo::Key &memoKey, const Common::String &s, const GlyphData *table, uint16 count,
                      const GlyphIndex &font, int widest) const {
	const Text *text = g_engine ? &g_engine->_text : nullptr;
	if (text && text->holdsFont(table)) {
		// The font's glyphs are as they were for as long as no write to the tables was counted.
		// (-1 is no width: these keys never begin as the others do.)
		memoKey.add(-1);
		memoKey.add((int32)(table - text->_glyphs));
		memoKey.add(count);
		memoKey.add((int32)text->_glyphWrites);
		memoKey.add(widest);
		memoKey.add((int32)s.size());
		memoKey.add(s.c_str(), s.size());
		int height = 0;
		for (uint i = 0; i < s.size(); i++) {
			const GlyphData *g = font[s[i]];
			if (g && g->sprite.pixels.size() >= (uint32)g->sprite.width * g->sprite.height)
				height = MAX<int>(height, g->sprite.height);
		}
		return height;
	}
	// The characters, and the picture of each one's glyph (what fixes both its pixels and its
	// advance): a character met again in the line has its glyph in the key already.
	GatheredKey key(memoKey);
	key.add(widest);
	key.add((int32)s.size());
	key.add(s.c_str(), s.size());
	int height = 0;
	bool keyed[256] = {};
	for (uint i = 0; i < s.size(); i++) {
		if (keyed[(byte)s[i]])
			continue;
		keyed[(byte)s[i]] = true;
		const GlyphData *g = font[s[i]];
		if (!g) {
			key.add(-1);
			continue;
		}
		const Sprite &spr = g->sprite;
		const bool whole = spr.pixels.size() >= (uint32)spr.width * spr.height;
		key.add(whole);
		key.addPixels(spr.width, spr.height, whole ? spr.pixels.data() : nullptr);
		key.add(spr.width);
		if (whole)
			height = MAX<int>(height, spr.height);
	}
	return height;
}

void View1::renderString(uint16 x, uint16 y, const Common::String &s) {
	const Text &t = g_engine->_text;
	Graphics::ManagedSurface surface = getSurface();
	renderText(x, y, s, t.dialogueFont(), t._dialogueGlyphCount, surface, false, true);
}

void View1::renderString(const Common::Point &p, const Common::String &s) {
	renderString((uint16)p.x, (uint16)p.y, s);
}

void View1::renderStringTo(uint16 x, uint16 y, const Common::String &s, Graphics::ManagedSurface &surface) {
	const Text &t = g_engine->_text;
	renderText(x, y, s, t.dialogueFont(), t._dialogueGlyphCount, surface, false, false);
}

int View1::measureStringWithFont(const Common::String &s, const GlyphData *table, uint16 count) const {
	return g_engine->_text.measureString(s, table, count);
}

void View1::renderStringWithFont(uint16 x, uint16 y, const Common::String &s, const GlyphData *table, uint16 count) {
	Graphics::ManagedSurface surface = getSurface();
	renderText(x, y, s, table, count, surface, true, false);
}

void View1::renderStringWithFontTo(uint16 x, uint16 y, const Common::String &s, const GlyphData *table, uint16 count,
                                   Graphics::ManagedSurface &surface) {
	renderText(x, y, s, table, count, surface, true, false);
}

} // End of namespace Tovan
