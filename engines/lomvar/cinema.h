#ifndef LOMVAR_CINEMA_H
#define LOMVAR_CINEMA_H

// The movie gallery, offered on the title once the game was completed: a backdrop menu, a list
// of the 78 playlists of the game's movies and the playback page, where a playlist plays movie
// after movie in a 400x200 area over the backdrop, with captions, next, pause and stop buttons
// and a scrollbar over the playlist. Its pictures, fonts and labels come from the engine data
// file ("data/cinema/..."); everything is drawn into an off-screen canvas whose changed areas
// are copied to the screen.

#include "common/array.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/str.h"
#include "graphics/dirtyrects.h"
#include "graphics/managed_surface.h"

namespace Graphics {
class Font;
class Screen;
}

namespace Video {
class VideoDecoder;
}

namespace Lomvar {

class QEXEngine;

struct CinemaMovie {
	uint16 disc;  // 1..5
	uint16 movie; // "movie/mov%04u.avi" on that disc
};

// The movies of playlist n (1..78); empty for any other number.
struct CinemaPlaylist {
	const CinemaMovie *movies;
	uint32 size;
};
CinemaPlaylist cinemaPlaylist(uint32 n);

class CinemaViewer {
public:
	// The off-screen image: every drawing operation records its area, to be copied later.
	class Canvas : public Graphics::ManagedSurface {
	public:
		void clearDirtyRects() override { _dirty.clear(); }
		void addDirtyRect(const Common::Rect &r) override;
		// Copies the changed areas, merged, to the screen, forgets them and updates the screen.
		void presentTo(Graphics::Screen &screen);
		const Graphics::DirtyRectList &dirtyRects() const { return _dirty; }

	private:
		Graphics::DirtyRectList _dirty;
	};

	struct Caption {
		int32 startFrame = 0;
		Common::U32String first, second;
	};

	explicit CinemaViewer(QEXEngine &engine);
	~CinemaViewer();

	// Labels and pictures; false leaves the gallery unusable.
	bool load();
	// The fonts of its labels and captions, read when the gallery first runs (a font that is
	// missing is not looked for again).
	void loadFonts();
	bool loadLabels();
	bool loadPicture(unsigned index, Graphics::ManagedSurface &into);
	Common::U32String translate(const Common::String &key, const Common::U32String &fallback) const;
	bool loadPlaylist();

	// The gallery's button on the title picture.
	static Common::Rect titleButtonRect();
	static void drawTitleButton(QEXEngine &engine, Graphics::Surface &titlePicture);
	static void pressTitleButton(QEXEngine &engine);

	// The gallery's own loop: returns when it is left or the engine must quit.
	void run();
	bool pumpEvents(bool handleInput);
	void wait(unsigned ms);
	// Shows the screen again when the mouse moved since the last frame.
	void refreshCursor();
	void click(const Common::Point &p);
	void release();
	void back();
	void scroll(int delta);

	Common::Point dialogOrigin() const;
	void drawButton(int image);
	void drawSelection(bool reveal);
	void drawRows();
	void present();

	// Playback.
	void showPlayback();
	void revealBackground();
	bool startMovie();
	void stopPlayback();
	void seekMovie(int index);
	void togglePause();
	void syncMoviePause();
	void pause(bool p);
	Common::Point movieOrigin() const;
	Common::Rect thumbRect() const;
	void drawScrollbar();
	void drawControls();
	void loadCaptions(unsigned movie);
	void clearCaptions();
	void drawCaptions();
	void updatePlayback();
	void moveThumb(int x);

	QEXEngine &engine;
	Graphics::ManagedSurface pictures[3];
	Graphics::ManagedSurface backdrop;
	Canvas canvas;
	Common::ScopedPtr<Graphics::Font> labelFont, captionFont;
	Common::ScopedPtr<Video::VideoDecoder> decoder;
	Common::Array<Common::U32String> labels;
	CinemaPlaylist playlist;
	Common::Array<Caption> captions;
	uint32 page;
	uint32 backdropIndex;
	int32 scrollTop;
	uint32 selectedPlaylist;
	int32 selectedRow;
	uint32 currentMovie;
	uint32 nextCaption;
	int32 captionSize;
	int32 pressedImage;
	uint32 pendingAction;
	int32 scrollDirection;
	uint32 repeatAt;
	uint32 endAt;
	bool running;
	bool fontsLoaded = false;
	bool userPaused, enginePaused, dragging;
	bool cursorMoved;
	uint32 dragIndex;
	int32 grabOffset;

private:
	bool moviePauseWanted() const;
};

// The gallery's captions of a caption record: lines of a start frame (a decimal number), the
// first and the second text line (in the code page), up to an empty line or the end.
void readCinemaCaptions(const byte *data, uint32 size, Common::CodePage page, Common::Array<CinemaViewer::Caption> &captions);

} // End of namespace Lomvar

#endif
