#ifndef ZANDORI_BACKGROUND_BOOK_H
#define ZANDORI_BACKGROUND_BOOK_H

// The book of the game's backgrounds opened from the inventory: the names of the rooms, 22 to a
// page, with buttons to turn the pages; a name shows a small picture of that room's background
// and puts the screen into that room's palette.

#include "common/array.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/str-array.h"
#include "common/types.h"
#include "graphics/managed_surface.h"

#include "zandori/decoders.h"
#include "zandori/modal_screen.h"

namespace Zandori {


// The room names of the program file: every 0xFD ends a name (added when it is not empty) and is
// followed by three bytes that are skipped; a name without its 0xFD at the end is dropped.
Common::StringArray parseRoomNames(const byte *data, uint32 size);

class BackgroundBook : public ModalScreen {
public:
	enum Button {
		kPreviousPage = 0,
		kNextPage = 1,
		kNoButton = 2
	};
	static constexpr int kLinesPerPage = 22;
	static constexpr int kButtonW = 28, kButtonH = 44;
	static constexpr uint32 kButtonBytes = kButtonW * kButtonH;
	static constexpr int kThumbW = 160, kThumbH = 100;
	static constexpr int kThumbX = 338, kThumbY = 120;
	static constexpr int kListX = 37, kListY = 72, kListRight = 237;
	static constexpr byte kTransparent = 207;
	static const Common::Rect kButtonRects[2];

	BackgroundBook(ZandoriEventManager *events, ResourceManager *resources, RoomManager *rooms);

	// One turn's input: the pointer at (x, y) with the event manager's button flags.
	void checkMouse(int x, int y);
	void showRoom(int room);
	void drawScreen() override;

	void loadButtons();
	void loadRoomNames();

	int32 _linesPerPage = kLinesPerPage;
	Common::ScopedPtr<Graphics::ManagedSurface> _thumbnail;
	ByteBuffer _buttonImages[2][2];
	int32 _pressedButton = kNoButton;
	int32 _page = 0;
	Common::StringArray _roomNames;

protected:
	// checkMouse at the pointer; a right click leaves.
	bool takeInput() override;
};

} // End of namespace Zandori

#endif
