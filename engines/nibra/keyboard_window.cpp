// The on-screen toy keyboard: a picture of the toy's buttons in a tool window. Buttons held
// with the left mouse button, switches toggled by a click and keys latched by a right click
// are handed to the keyboard state, whose scanner takes them like the toy's own contacts.

#include <imgui.h>

#include "nibra/nibra.h"

namespace Nibra {

namespace {

struct Rgb {
	byte r, g, b;
};

const Rgb kBody = { 232, 228, 208 };
const Rgb kBodyEdge = { 110, 110, 105 };
const Rgb kRed = { 199, 31, 27 };
const Rgb kHandsetOff = { 211, 48, 38 };
const Rgb kHandsetOn = { 248, 70, 54 };
const Rgb kBlue = { 31, 59, 139 };
const Rgb kDarkBlue = { 23, 43, 104 };
const Rgb kGreen = { 41, 123, 58 };
const Rgb kPurple = { 157, 58, 137 };
const Rgb kOrange = { 234, 112, 29 };
const Rgb kYellow = { 230, 190, 34 };
const Rgb kPowerOff = { 86, 91, 95 };
const Rgb kPowerOn = { 40, 160, 72 };

struct LabelledKey {
	const char *label;
	uint bit;
};

// The second value is the contact number, which is the bit in the masks handed to
// setToyKeyboardState.
const LabelledKey kPhoneKeys[5] = { { "TRUXEL", 4 }, { "PIMBO", 16 }, { "DUBBO", 10 }, { "MOXLE", 22 }, { "NIBRA", 20 } };
const LabelledKey kColourKeys[6] = { { "PURPLE", 5 }, { "ORANGE", 8 }, { "GREEN", 17 },
	                                 { "BLUE", 14 },   { "YELLOW", 11 }, { "RED", 2 } };
const Rgb kColourKeyColours[6] = { kPurple, kOrange, kGreen, kBlue, kYellow, kRed };

// Red goes in the lowest byte and alpha is always opaque: { 199, 31, 27 } becomes 0xFF1B1FC7.
ImU32 packColor(const Rgb &c) {
	return (ImU32)c.r | ((ImU32)c.g << 8) | ((ImU32)c.b << 16) | 0xFF000000u;
}

// Moves each colour channel 15 per cent of the way to white, 0.5 to 0.575 for instance; alpha is
// kept.
ImU32 lightenColor(ImU32 colour) {
	ImVec4 v = ImGui::ColorConvertU32ToFloat4(colour);
	v.x += (1.0f - v.x) * 0.15f;
	v.y += (1.0f - v.y) * 0.15f;
	v.z += (1.0f - v.z) * 0.15f;
	return ImGui::ColorConvertFloat4ToU32(v);
}

ImU32 darkenColor(ImU32 colour) {
	ImVec4 v = ImGui::ColorConvertU32ToFloat4(colour);
	v.x *= 0.82f;
	v.y *= 0.82f;
	v.z *= 0.82f;
	return ImGui::ColorConvertFloat4ToU32(v);
}

// Pushes three style colours; the caller must pop all three after drawing its button, or they
// would tint what follows.
void pushButtonColors(ImU32 colour) {
	ImGui::PushStyleColor(ImGuiCol_Button, colour);
	ImGui::PushStyleColor(ImGuiCol_ButtonHovered, lightenColor(colour));
	ImGui::PushStyleColor(ImGuiCol_ButtonActive, darkenColor(colour));
}

uint32 keyMask(uint bit) {
	// Shifting by 32 or more is undefined in C++, so such a bit gives an empty mask.
	return bit < 32 ? 1u << bit : 0;
}

// A momentary key: held while the left button is down on it, latched by a right click. The masks
// in the shared state are updated on each drawn frame, and drawNibraKeyboardUi hands them on after
// the last button.
void drawToyKeyButton(const char *label, uint bit, const ImVec2 &size, ImU32 colour) {
	ImGuiState &s = *_state;
	const uint32 m = keyMask(bit);
	const bool latched = (s.latchedKeys & m) != 0;
	// Both states are read before this frame changes them; wasHeld is what tells a key just let go
	// from one that was idle.
	const bool wasHeld = (s.heldKeys & m) != 0;
	if (latched)
		colour = lightenColor(colour);
	pushButtonColors(colour);
	ImGui::Button(label, size);
	const bool pressed = ImGui::IsItemActive();
	const bool rightClick = ImGui::IsItemClicked(1);
	const ImVec2 itemMin = ImGui::GetItemRectMin(), itemMax = ImGui::GetItemRectMax();
	ImGui::PopStyleColor(3);
	if (pressed) {
		s.heldKeys |= m;
		s.releasedKeys &= ~m;
		// Pressing a latched key only ends its latch; the key stays held, and its release is
		// reported when the mouse button comes up.
		if (s.latchedKeys & m) {
			s.latchedKeys &= ~m;
		} else if (s.latchedKeys != 0) {
			// Pressing a key ends every other latch.
			s.releasedKeys |= s.latchedKeys;
			s.latchedKeys = 0;
		}
	} else {
		s.heldKeys &= ~m;
		if (wasHeld)
			s.releasedKeys |= m;
	}
	if (rightClick) {
		if (latched) {
			s.latchedKeys &= ~m;
			s.releasedKeys |= m;
		} else {
			// An assignment, not an OR: at most one key is latched, and any earlier latch drops
			// out of the held mask sent to the engine.
			s.latchedKeys = m;
		}
	}
	// Uses the latch as it was at the start of the call, so the frame appears or goes one drawing
	// after the click.
	if (latched)
		ImGui::GetWindowDrawList()->AddRect(itemMin, itemMax, 0xE6FFFFFF, 4.0f, 0, 3.0f);
}

// The switch keeps its state in heldKeys, next to the momentary keys. Because each contact has one
// button, drawToyKeyButton does not touch the bit. The colour is chosen before the click is known
// and so changes on the next drawing.
void drawToySwitchButton(const char *label, uint bit, const ImVec2 &size, ImU32 offColour, ImU32 onColour) {
	ImGuiState &s = *_state;
	const uint32 m = keyMask(bit);
	const bool on = (s.heldKeys & m) != 0;
	pushButtonColors(on ? onColour : offColour);
	const bool clicked = ImGui::Button(label, size);
	ImGui::PopStyleColor(3);
	if (!clicked)
		return;
	if (on) {
		s.heldKeys &= ~m;
		s.releasedKeys |= m;
	} else {
		s.heldKeys |= m;
		s.releasedKeys &= ~m;
	}
}

void keyAt(float x, float y, const char *label, uint bit, float w, float h, const Rgb &colour) {
	ImGui::SetCursorPos(ImVec2(x, y));
	drawToyKeyButton(label, bit, ImVec2(w, h), packColor(colour));
}

void switchAt(float x, float y, const char *label, uint bit, float w, float h, const Rgb &off, const Rgb &on) {
	ImGui::SetCursorPos(ImVec2(x, y));
	drawToySwitchButton(label, bit, ImVec2(w, h), packColor(off), packColor(on));
}

} // End of anonymous namespace

void drawNibraKeyboardUi(bool debugChannel) {
	(void)debugChannel;
	if (!_state || !_state->engine || !_state->engine->sceneLoaded())
		return;
	ImGuiState &s = *_state;
	NibraEngine &engine = *s.engine;
	if (!s.keyboardOpen) {
		// A closed window must leave no contact stuck: whatever was still held is sent as
		// released, and the empty held mask ends a latch.
		engine.setToyKeyboardState(0, s.releasedKeys | s.heldKeys, 0);
		s.heldKeys = s.releasedKeys = s.latchedKeys = 0;
		return;
	}
	ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
	ImGui::SetNextWindowSize(ImVec2(740, 440), ImGuiCond_FirstUseEver);
	// The close box clears keyboardOpen, which the branch above acts on in the next frame. While
	// the window is collapsed no button is drawn and the masks are sent on unchanged.
	const bool expanded = ImGui::Begin("Nibra Keyboard", &s.keyboardOpen,
	                                   ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar);
	if (expanded) {
		ImGui::BeginChild("toy_keyboard_body", ImVec2(730, 430), false,
		                  ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar);
		// The draw list takes screen coordinates, while the buttons below are placed relative to
		// the child window.
		const ImVec2 p = ImGui::GetCursorScreenPos();
		ImDrawList *draw = ImGui::GetWindowDrawList();
		draw->AddRectFilled(p, ImVec2(p.x + 700, p.y + 390), packColor(kBody), 20.0f);
		draw->AddRect(p, ImVec2(p.x + 700, p.y + 390), packColor(kBodyEdge), 20.0f, 0, 2.0f);

		// Between them the calls below and the two tables cover each contact but 19, which has no
		// button.
		switchAt(24, 46, "HANDSET", 13, 92, 258, kHandsetOff, kHandsetOn);
		for (uint i = 0; i < 5; i++)
			keyAt(136, 44 + 58.0f * i, kPhoneKeys[i].label, kPhoneKeys[i].bit, 74, 42, kRed);
		keyAt(302, 22, "ROLL", 1, 214, 44, kGreen);
		keyAt(628, 24, "STOP", 12, 58, 58, kDarkBlue);
		switchAt(702, 82, "ON\nOFF", 7, 22, 78, kPowerOff, kPowerOn);
		keyAt(604, 132, "SUN", 0, 80, 42, kBlue);
		keyAt(604, 188, "MOON", 9, 80, 42, kBlue);
		keyAt(604, 244, "CLOUD", 21, 80, 42, kBlue);
		keyAt(286, 124, "TRUMPET", 15, 86, 66, kBlue);
		keyAt(402, 112, "DRUMS", 3, 86, 66, kBlue);
		keyAt(518, 124, "FLUTE", 18, 74, 66, kBlue);
		keyAt(384, 192, "PIANO", 6, 126, 56, kBlue);
		keyAt(354, 276, "MUSIC", 23, 180, 58, kBlue);
		// The colour keys stand 72 apart, from x = 226 to 586; the two tables run in parallel and
		// must keep the same order.
		for (uint i = 0; i < 6; i++)
			keyAt(226 + 72.0f * i, 346, kColourKeys[i].label, kColourKeys[i].bit, 62, 32, kColourKeyColours[i]);

		ImGui::SetCursorPos(ImVec2(230, 88));
		ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(packColor(kGreen)), "Nibra Keyboard");
		ImGui::SetCursorPos(ImVec2(20, 346));
		ImGui::Text("scan 0x%06X", (uint)((s.heldKeys | s.latchedKeys) & 0xFFFFFF));
		ImGui::EndChild();
	}
	// End is called even when Begin returned false, as ImGui demands.
	ImGui::End();
	engine.setToyKeyboardState(s.heldKeys, s.releasedKeys, s.latchedKeys);
	// Releases are cleared only after they have been handed over; the engine collects them until
	// its next scan.
	s.releasedKeys = 0;
}

// Lifts the down and held contacts, so that none stays pressed once the window is no longer drawn.
void cleanupNibraKeyboardUi() {
	if (_state && _state->engine)
		_state->engine->setToyKeyboardState(0, 0, 0);
}

} // End of namespace Nibra
