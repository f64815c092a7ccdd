/*
 * Lets the dialogue system obtain character handlers without seeing their classes: a factory takes
 * no arguments and returns a pointer to the shared base NpcDialogueHandler. The caller then works
 * through the virtual calls of that base, such as resetState, syncState and handleDialogue. The
 * factories for the chess master, the cloak attendant, the curator, Crandle and the dad each
 * return a plain new object, so whoever calls one owns the result, and a second call yields a
 * second handler with its own state.
 */
#ifndef QUORVAINE_CHARACTERS_CHARACTER_FACTORIES_H
#define QUORVAINE_CHARACTERS_CHARACTER_FACTORIES_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// One factory per character handler, each defined in the character's own source file. The
// dialogue system creates every handler once, in its registration order.
NpcDialogueHandler *createAuthorityDialogueHandler();
NpcDialogueHandler *createBeggarDialogueHandler();
NpcDialogueHandler *createTamskDialogueHandler();
NpcDialogueHandler *createGrodinDialogueHandler();
NpcDialogueHandler *createButcherDialogueHandler();
NpcDialogueHandler *createOrrickDialogueHandler();
NpcDialogueHandler *createVennraDialogueHandler();
NpcDialogueHandler *createFireman1DialogueHandler();
NpcDialogueHandler *createFireman2DialogueHandler();
// ChessmasterDialogueHandler is declared inside chessmaster.cpp, so other code gets an instance
// through this function; the same holds for the cloak attendant and the curator below.
NpcDialogueHandler *createChessmasterDialogueHandler();
NpcDialogueHandler *createCloakAtndDialogueHandler();
NpcDialogueHandler *createCuratorDialogueHandler();
NpcDialogueHandler *createDadDialogueHandler();
NpcDialogueHandler *createDarkWomanDialogueHandler();
NpcDialogueHandler *createTobbleDialogueHandler();
NpcDialogueHandler *createInquisitorDialogueHandler();
NpcDialogueHandler *createSibbaDialogueHandler();
NpcDialogueHandler *createWaspWomanDialogueHandler();
NpcDialogueHandler *createGladiatorDialogueHandler();
NpcDialogueHandler *createLibrarianDialogueHandler();
// CrandleDialogueHandler is declared in crandle.h with a public state member, so code that
// includes that header can use the concrete type as well as the base pointer returned here.
NpcDialogueHandler *createCrandleDialogueHandler();
NpcDialogueHandler *createAshdaleDialogueHandler();
NpcDialogueHandler *createMembDirDialogueHandler();
NpcDialogueHandler *createMaintManDialogueHandler();
NpcDialogueHandler *createMadamDialogueHandler();
NpcDialogueHandler *createMomDialogueHandler();
NpcDialogueHandler *createMotherDialogueHandler();
NpcDialogueHandler *createQuillanDialogueHandler();
NpcDialogueHandler *createMrFensbyDialogueHandler();
NpcDialogueHandler *createMrsFensbyDialogueHandler();
NpcDialogueHandler *createLodgeChefDialogueHandler();
NpcDialogueHandler *createNudeManDialogueHandler();
NpcDialogueHandler *createWickleyDialogueHandler();
NpcDialogueHandler *createBordavanDialogueHandler();
NpcDialogueHandler *createGorrimDialogueHandler();
NpcDialogueHandler *createPriestDialogueHandler();
NpcDialogueHandler *createTasselDialogueHandler();
NpcDialogueHandler *createValetDialogueHandler();
NpcDialogueHandler *createVetDialogueHandler();
NpcDialogueHandler *createFizzwickDialogueHandler();
NpcDialogueHandler *createRosalindDialogueHandler();
NpcDialogueHandler *createDrummelDialogueHandler();
NpcDialogueHandler *createOakhurstDialogueHandler();
NpcDialogueHandler *createBruskDialogueHandler();
NpcDialogueHandler *createPemmardDialogueHandler();
NpcDialogueHandler *createLarkwoodDialogueHandler();
NpcDialogueHandler *createPtaMomDialogueHandler();
NpcDialogueHandler *createSergeantDialogueHandler();
NpcDialogueHandler *createStubNpcDialogueHandler();

} // End of namespace Quorvaine

#endif
