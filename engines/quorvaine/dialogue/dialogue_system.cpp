/*
 * Builds the list of character dialogue handlers from a static table and routes a conversation to
 * the handler whose name matches the character. The constructor fills the list, and name lookup,
 * reset and save all walk it in the same order. One shared state struct goes to the handler of a
 * conversation and is saved ahead of the handlers' own fields. A conversation must pass the checks
 * for script, text, backdrop, handler and queued death before the presented object moves and the
 * session is built.
 */
#include "quorvaine/dialogue/dialogue_system.h"

#include "common/debug.h"
#include "common/textconsole.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/dialogue/dialogue_session.h"
#include "quorvaine/graphics/bitmap.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/records.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

// One handler's factory and the names it answers to. Slots without a name are null because the
// initializer zeroes the rest: the AUTHORITY row holds two names and four nulls. A seventh name
// needs a larger array.
struct HandlerRow {
	NpcDialogueHandler *(*create)();
	const char *names[6];
};

// Every character handler in registration order, which is also the order of their states in
// saved games; the names a handler answers to, in their order.
const HandlerRow kHandlerRows[] = {
	{ &createAuthorityDialogueHandler, { "AUTHORITY", "AUTHORITY2" } },
	{ &createBeggarDialogueHandler, { "BEGGAR" } },
	{ &createTamskDialogueHandler, { "TAMSK" } },
	{ &createGrodinDialogueHandler, { "GRODIN" } },
	{ &createButcherDialogueHandler, { "BUTCHER" } },
	{ &createOrrickDialogueHandler, { "ORRICK", "ORRICK_VNRLFT", "ORRICK_ST_BEDRM" } },
	{ &createVennraDialogueHandler, { "VENNRA" } },
	{ &createFireman1DialogueHandler, { "FIREMAN1" } },
	{ &createFireman2DialogueHandler, { "FIREMAN2" } },
	{ &createChessmasterDialogueHandler, { "CHESSMASTER" } },
	{ &createCloakAtndDialogueHandler, { "CLOAK_ATND" } },
	{ &createCuratorDialogueHandler, { "CURATOR" } },
	{ &createDadDialogueHandler, { "DAD" } },
	{ &createDarkWomanDialogueHandler, { "DARK_WOMAN" } },
	{ &createTobbleDialogueHandler, { "TOBBLE" } },
	{ &createInquisitorDialogueHandler, { "INQUISITOR" } },
	{ &createSibbaDialogueHandler, { "SIBBA", "SIBBA_STANDING", "SIBBA_CEM10", "SIBBA_OFFICE" } },
	{ &createWaspWomanDialogueHandler, { "WASP_WOMAN" } },
	{ &createGladiatorDialogueHandler, { "GLADIATOR" } },
	{ &createLibrarianDialogueHandler, { "LIBRARIAN" } },
	{ &createCrandleDialogueHandler, { "CRANDLE" } },
	{ &createAshdaleDialogueHandler, { "ASHDALE" } },
	{ &createMembDirDialogueHandler, { "MEMB_DIR" } },
	{ &createMaintManDialogueHandler, { "MAINT_MAN" } },
	{ &createMadamDialogueHandler, { "MADAM" } },
	{ &createMomDialogueHandler, { "MOM" } },
	{ &createMotherDialogueHandler, { "MOTHER" } },
	{ &createQuillanDialogueHandler, { "QUILLAN", "QUILLAN_MBLM" } },
	{ &createMrFensbyDialogueHandler, { "MR_FENSBY", "FENSBY_FLESH", "MR_FENSBY_CEM10", "MR_FENSBY_HALL" } },
	{ &createMrsFensbyDialogueHandler, { "MRS_FENSBY", "MRS_FENSBY_ST_BEDRM" } },
	{ &createLodgeChefDialogueHandler, { "LODGE_CHEF" } },
	{ &createNudeManDialogueHandler, { "NUDE_MAN" } },
	{ &createWickleyDialogueHandler, { "WICKLEY" } },
	{ &createBordavanDialogueHandler, { "BORDAVAN" } },
	{ &createGorrimDialogueHandler, { "GORRIM" } },
	{ &createPriestDialogueHandler, { "PRIEST" } },
	{ &createTasselDialogueHandler, { "TASSEL", "TASSEL_TV_OUT" } },
	{ &createValetDialogueHandler, { "VALET" } },
	{ &createVetDialogueHandler, { "VET" } },
	{ &createFizzwickDialogueHandler, { "FIZZWICK" } },
	{ &createRosalindDialogueHandler, { "ROSALIND" } },
	{ &createDrummelDialogueHandler, { "DRUMMEL" } },
	{ &createOakhurstDialogueHandler, { "OAKHURST" } },
	{ &createBruskDialogueHandler, { "BRUSK" } },
	{ &createPemmardDialogueHandler, { "PEMMARD", "PEMMARD_LOG" } },
	{ &createLarkwoodDialogueHandler, { "LARKWOOD" } },
	{ &createPtaMomDialogueHandler, { "PTA_MOM1", "PTA_MOM2", "PTA_MOM3", "PTA_MOM4", "PTA_MOM5" } },
	{ &createSergeantDialogueHandler, { "SERGEANT" } },
	{ &createStubNpcDialogueHandler, { "PTA_MOM" } },
};

// Two runs without a count or tag, flags first. Changing kFlagCount or kValueCount, or swapping
// the loops, shifts what is read after them from an existing save.
void syncDialogueSharedState(Common::Serializer &s, DialogueSharedState &shared) {
	for (uint i = 0; i < DialogueSharedState::kFlagCount; i++)
		syncDialogueBool(s, shared.flags[i]);
	for (uint i = 0; i < DialogueSharedState::kValueCount; i++)
		syncDialogueInt(s, shared.values[i]);
}

} // End of anonymous namespace

// The engine and the mouse point are held by reference, so both must outlive this object; a move
// of the owner's point shows here without a call.
DialogueSystem::DialogueSystem(QuorvaineEngine &engine, Common::Point &mousePos)
    : _engine(engine), _mousePos(mousePos) {
	registerNpcHandlers();
}

void DialogueSystem::registerNpcHandlers() {
	for (const HandlerRow &row : kHandlerRows) {
		NpcHandlerRegistration registration;
		registration.handler.reset(row.create());
		for (const char *name : row.names) {
			// Null slots must be left out, since findNpcHandler compares each stored pointer as a
			// string. The pointers refer to literals in kHandlerRows, so they need no copy.
			if (name)
				registration.names.push_back(name);
		}
		// The registration owns its handler through a ScopedPtr, so it has to be moved into the
		// array, not copied.
		_registrations.push_back(std::move(registration));
	}
}

NpcDialogueHandler *DialogueSystem::findNpcHandler(const Common::String &name) const {
	for (uint i = 0; i < _registrations.size(); i++) {
		for (uint j = 0; j < _registrations[i].names.size(); j++) {
			// The whole name must match: "orrick_vnrlft" fails against ORRICK and then matches the
			// second name of the same row, while "PTA_MOM" passes over PTA_MOM1 to PTA_MOM5 and
			// reaches the last row.
			if (name.equalsIgnoreCase(_registrations[i].names[j]))
				return _registrations[i].handler.get();
		}
	}
	return nullptr;
}

void DialogueSystem::resetRoomNpcDialogueState() {
	// Assigning a fresh value keeps the object in place, so references from getSharedState() stay
	// valid. The handlers also stay and are only told to reset.
	_sharedState = DialogueSharedState();
	for (uint i = 0; i < _registrations.size(); i++) {
		if (_registrations[i].handler)
			_registrations[i].handler->resetState();
	}
}

void DialogueSystem::syncRuntimeSaveState(Common::Serializer &s) {
	syncDialogueSharedState(s, _sharedState);
	// No handler name or length is written here, so a handler that reads more or fewer bytes than
	// it saved shifts all the handlers after it.
	for (uint i = 0; i < _registrations.size(); i++) {
		if (_registrations[i].handler)
			_registrations[i].handler->syncState(s);
	}
	// A separate pass, so that no migration runs before the last handler has read its state.
	// Saving skips it.
	if (s.isLoading()) {
		for (uint i = 0; i < _registrations.size(); i++) {
			if (_registrations[i].handler)
				_registrations[i].handler->migrateSharedState(_sharedState);
		}
	}
}

// An error code means a failed set-up or whatever the handler reports. A refused conversation
// returns kNoError and shows only in the debug log.
Common::Error DialogueSystem::runRoomNpcDialogue(const IndexedBitmap &backdrop, const unsigned char *palette,
                                                 float brightness, const ScriptExecutionContext &context,
                                                 const NpcRecord &npc, const Common::String &presentedObject,
                                                 Flow &flow) {
	Script *script = _engine.getScript();
	Text *text = _engine.getText();
	if (!script || !text || !backdrop.isValid())
		return Common::Error(Common::kReadingFailed);

	NpcDialogueHandler *handler = findNpcHandler(npc.name);
	if (!handler) {
		debugC(1, kDialogueDebug, "Quorvaine: blocked room NPC dialogue npc='%s' reason='no handler'", npc.name.c_str());
		return Common::Error(Common::kNoError);
	}
	// This check and the handler check both return before the object is moved, so a refusal leaves
	// the inventory as it was.
	if (!script->isNamedNpcDeathTypeClear(npc.name)) {
		// Looked up only for the log line, which prints -1 when there is no record.
		const NpcRecord *record = script->findRuntimeNpcRecord(npc.name);
		debugC(1, kDialogueDebug, "Quorvaine: blocked room NPC dialogue npc='%s' reason='death queued' damage_type=%d",
		       npc.name.c_str(), record ? (int)record->damageType : -1);
		return Common::Error(Common::kNoError);
	}
	// The presented object goes back to the player before the conversation, whatever the
	// handler then does with it.
	if (!presentedObject.empty() && script->addRuntimeObjectToInventory(presentedObject))
		debugC(2, kDialogueDebug, "Quorvaine: presented item moved to inventory object='%s' npc='%s'",
		       presentedObject.c_str(), npc.name.c_str());

	RoomNpcDialogueSession session(_engine, _mousePos, flow, backdrop, palette, brightness, npc);
	if (!session.isValid())
		return Common::Error(Common::kReadingFailed, session.getSetUpProblem());
	// The runtime is given the session and its bye topic, so the session must be built and checked
	// first; as locals they are destroyed in reverse order, the runtime before the session.
	DialogueRuntime runtime(_engine, *script, *text, context, session.getGenericByeTopic(), session);
	// The object name is passed on even when it is empty or could not be added to the inventory.
	return handler->handleDialogue(runtime, presentedObject, _sharedState);
}

} // End of namespace Quorvaine
