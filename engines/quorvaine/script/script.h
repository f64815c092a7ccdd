#ifndef QUORVAINE_SCRIPT_SCRIPT_H
#define QUORVAINE_SCRIPT_SCRIPT_H

#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/str.h"
#include "common/str-array.h"
#include "common/types.h"

#include "quorvaine/script/interaction_result.h"
#include "quorvaine/script/records.h"
#include "quorvaine/script/room_setup.h"

namespace Quorvaine {

class ResourceManager;

// Debug channel masks used by the script database and its interpreter.
enum ScriptDebugChannel {
	kScriptDebugState = 1,      // start-up and the run-time state
	kScriptDebugChains = 8,     // command chains
	kScriptDebugRoomSetup = 0x80 // room set-up
};

// The number at the start of a word: optional blanks, an optional sign, decimal digits; 0 when
// there are none; saturated to the 32-bit signed range.
int parseAsciiIntOrZero(const Common::String &text);

// Fix-up of two bathroom walls of the town data whose depth extent is too short.
void applyObjectPatches(ObjectRecord &object);

// The game database: the base tables of the town script, their run-time copies with the
// player's stats, the player's settings, and the command interpreter that runs over them.
// Names of records are compared ignoring case; lookups return the first match in table order.
class Script {
public:
	static const char *const kInventoryOwnerName; // "INVENTORY"
	static constexpr int32 kDefaultPlayerCombatLoadout = 0;

	// Key of the town-script scrambling: every byte except CR and LF is XORed with it. It is the
	// dialogue index's key too. With the high bit set no ASCII byte scrambles into a CR or LF.
	static constexpr byte kTownScriptKey = 0xA5;

	// Exec lists may name themselves, directly or through other lists. A run whose exec lists
	// nest deeper than this is stopped as a whole (see executeExecListCommand).
	static constexpr uint32 kMaxExecListNesting = 8;

	// Steps of one chain and of one probe walk.
	static constexpr uint32 kMaxChainSteps = 128;

	// Steps of one run in all, its nested chains included: chains of exec lists of chains would
	// otherwise multiply their steps at every level. A pickup probe's walk has the same bound.
	static constexpr uint32 kMaxRunSteps = 4096;

	// Nesting of exec lists walked by the pickup probe (depths 0 to 8).
	static constexpr uint32 kMaxPickupProbeDepth = 8;

	// What started a chain run; passed to every command.
	struct CommandExecutionContext {
		const char *context = "";
		const Common::String *source = nullptr;
		const Common::String *room = nullptr;
		bool transitions = false;
	};

	enum CommandOutputPolicy {
		kInteractionOutputs = 0,
		kRoomExitOutputs = 1
	};

	// Status of a command family: not mine, handled and go on, handled and stop.
	enum CommandStatus {
		kCommandNotHandled = 0,
		kCommandContinue = 1,
		kCommandStop = 2
	};

	Script();
	~Script();

	// (Re)initialises everything and reads CONFIG.INI and the town script. False only when the
	// town script cannot be read.
	bool load(ResourceManager &resources);
	// Reads the town script of the disc now active again, keeping the whole run-time state;
	// false, with nothing changed, when it cannot be read (see the saved-state helpers).
	bool reloadTownWorld(ResourceManager &resources);

	const Common::Array<RoomRecord> &getRooms() const { return rooms; }
	const Common::Array<CommandRecord> &getCommands() const { return commands; }
	const Common::Array<ExecListRecord> &getExecLists() const { return execLists; }
	const Common::Array<MapLocationRecord> &getMapLocations() const { return mapLocations; }
	const Common::Array<TimerRecord> &getTimers() const { return timers; }
	const Common::Array<RegionRecord> &getRegions() const { return regions; }

	static int parseDeathDamageType(const Common::String &word);
	static int parseFacingName(const Common::String &word);

	// ---- town script ----
	void decode();
	void parseTownRecords(ResourceManager &resources);
	// Empties the records the town script fills.
	void clearTownRecords();
	void parseTownRecordLine(ResourceManager &resources, const Common::String &line, unsigned long &anonymousObjectCounter);

	void parseFlagRecord(const Common::StringArray &tokens, uint keywordIndex);
	void parseExecListRecord(const Common::StringArray &tokens, uint keywordIndex);
	void parseTextRecord(const Common::StringArray &tokens, uint keywordIndex);
	void parseUseItemRecord(const Common::StringArray &tokens, uint keywordIndex);
	void parseEntranceRecord(const Common::StringArray &tokens, uint keywordIndex);
	void parseMapEntranceRecord(const Common::StringArray &tokens, uint keywordIndex);
	void parseMapLocationRecord(const Common::StringArray &tokens, uint keywordIndex);
	void parseTimerRecord(const Common::StringArray &tokens, uint keywordIndex);
	void parseRegionRecord(const Common::StringArray &tokens, uint keywordIndex);
	void parseCommandRecord(ResourceManager &resources, const Common::StringArray &tokens, uint keywordIndex);
	void parseHeadRecord(ResourceManager &resources, const Common::StringArray &tokens, uint keywordIndex);
	void parseRoomRecord(ResourceManager &resources, const Common::StringArray &tokens, uint keywordIndex);
	void parseNpcRecord(ResourceManager &resources, const Common::StringArray &tokens, uint keywordIndex);
	void parseMonsterRecord(ResourceManager &resources, const Common::StringArray &tokens, uint keywordIndex);
	void parseAnimRecord(ResourceManager &resources, const Common::StringArray &tokens, uint keywordIndex);
	void parseObjectRecord(ResourceManager &resources, const Common::StringArray &tokens, uint keywordIndex, unsigned long &anonymousObjectCounter);

	// ---- configuration (CONFIG.INI) ----
	// Reads CONFIG.INI: from the game folder when it holds one (that is where saveConfig writes),
	// otherwise through the resource manager.
	bool loadConfig(ResourceManager &resources);
	// Writes every setting to CONFIG.INI in the game folder. `path`, when given, receives the
	// file's name, for the player to be told which file was not written.
	bool saveConfig(Common::String *path = nullptr) const;

	int32 getFxVolumeLevel() const { return fxVolumeLevel; }
	int32 getMusicVolumeLevel() const { return musicVolumeLevel; }
	int32 getGammaLevel() const { return gammaLevel; }
	void setFxVolumeLevel(int level);
	void setMusicVolumeLevel(int level);
	void setGammaLevel(int level);
	bool isQuickTipsEnabled() const { return quickTipsEnabled; }
	void setQuickTipsEnabled(bool enabled) { quickTipsEnabled = enabled; }
	bool isGoreEnabled() const { return goreEnabled; }
	void setGoreEnabled(bool enabled) { goreEnabled = enabled; }
	const Common::String &getVoicePath() const { return voicePath; }
	StartupDialogueTextMode getDialogueTextMode() const { return dialogueTextMode; }
	void setDialogueTextMode(StartupDialogueTextMode mode) { dialogueTextMode = mode; }

	// The parental password is never kept or written in the clear: parentalPassword holds a
	// salted, iterated hash ("PBKDF2-SHA256$iterations$salt$hash"), which is also what CONFIG.INI
	// stores under PASSWORD. A plain value found in an older CONFIG.INI is hashed when read.
	// getParentalPassword returns that protected form: empty means the parental lock is off;
	// compare typed text with matchesParentalPassword, never with the returned string.
	const Common::String &getParentalPassword() const { return parentalPassword; }
	void setParentalPassword(const Common::String &password); // empty turns the lock off
	bool hasParentalPassword() const { return !parentalPassword.empty(); }
	bool matchesParentalPassword(const Common::String &typed) const;

	// ---- run-time state ----
	void resetRuntimeState();

	FlagRecord *findRuntimeFlag(const Common::String &name);
	const FlagRecord *findRuntimeFlag(const Common::String &name) const;
	bool getFlagValue(const Common::String &name) const;
	bool setRuntimeFlagValue(const Common::String &name, bool value);

	ObjectRecord *findRuntimeObject(const Common::String &owner, const Common::String &objectId);
	const ObjectRecord *findRuntimeObject(const Common::String &owner, const Common::String &objectId) const;
	bool isObjectInInventory(const Common::String &objectId) const;
	void getVisibleInventoryObjects(Common::Array<ObjectRecord> &out) const;
	bool addRuntimeObjectToInventory(const Common::String &objectId);
	bool setRuntimeObjectVisible(const Common::String &owner, const Common::String &objectId, bool visible);
	void markObjectIdentShown(const ObjectRecord &object);
	bool syncRuntimeObjectRecord(const ObjectRecord &object);
	bool resetRuntimeObjectToInitialState(const Common::String &objectId);

	AnimRecord *findRuntimeAnim(const Common::String &name);
	bool syncRuntimeAnimState(const Common::String &name, bool animating, bool shown, int frame);
	static bool syncRuntimeAnimState(AnimRecord &anim, bool animating, bool shown, int frame);

	RegionRecord *findRuntimeRegion(const Common::String &name);
	bool setRuntimeRegionEnabled(const Common::String &name, bool enabled);

	NpcRecord *findRuntimeNpc(const Common::String &name);
	const NpcRecord *findRuntimeNpcRecord(const Common::String &name) const;
	bool setRuntimeNpcState(const Common::String &name, bool active, bool visible);
	bool queueRuntimeNpcDeathOrMonsterfy(const Common::String &name, int damageType);
	bool finalizeRuntimeNpcDeathOrMonsterfy(const Common::String &name, int damageType, bool keepHeldFrame, int heldFrame, int monsterDepth);
	bool isNamedNpcDeathTypeClear(const Common::String &name) const;
	void pushDeferredLiveNpcDeathTransitions() { deferredLiveNpcDeathDepth++; }
	void popDeferredLiveNpcDeathTransitions() { if (deferredLiveNpcDeathDepth > 0) deferredLiveNpcDeathDepth--; }

	MonsterRecord *findRuntimeMonster(const Common::String &name);
	MonsterRecord *findRuntimeMonster(const MonsterRecord &query);
	const MonsterRecord *findBaseMonster(const MonsterRecord &query) const;
	bool syncRuntimeMonsterRecord(const MonsterRecord &monster);
	static bool matchesMonsterIdentity(const MonsterRecord &candidate, const MonsterRecord &query);

	// The first run-time timer of that name (ignoring case). Timers are looked up one by one
	// every frame, so the lookup goes through an index of the table, made again when the table
	// changed its size; whoever replaces the table's records wholesale calls
	// forgetRuntimeTimerIndex.
	TimerRecord *findRuntimeTimer(const Common::String &name);
	const TimerRecord *findRuntimeTimerRecord(const Common::String &name) const;
	void forgetRuntimeTimerIndex() const { _runtimeTimerIndexSize = kNoRuntimeTimerIndex; }

	// The records the lookups by name of the run-time tables have looked at so far (the work
	// of a pass over a room's records, for the console and the tests).
	uint64 nameSearchSteps() const { return _nameSearchSteps; }
	bool syncRuntimeTimerRecord(const TimerRecord &timer);
	bool setRuntimeTimerEnabled(const Common::String &name, bool enabled);

	int32 getPlayerCurrentHitPoints() const { return playerHitPoints; }
	int32 getPlayerCombatLoadout() const { return playerCombatLoadout; }
	bool isPlayerControlPaused() const { return playerControlPaused; }
	static int clampPlayerHitPoints(int hitPoints);
	bool setPlayerCurrentHitPoints(int hitPoints);
	bool adjustPlayerCurrentHitPoints(int delta);
	static int clampPlayerCombatLoadout(int loadout);
	bool setPlayerCombatLoadout(int loadout);
	int validatePlayerCombatLoadoutAgainstInventory(const Common::Array<ObjectRecord> &objects, int loadout, const char *reason) const;
	int32 *getPlayerCombatResourceCountPtr(int loadout);
	int getPlayerCombatResourceCount(int loadout) const;
	static int combatResourceCapacity(int loadout);
	static int clampCombatResourceCount(int loadout, int count);
	static int resolveCombatResourcePickupMax(int loadout);
	bool setPlayerCombatResourceCount(int loadout, int count);
	bool adjustPlayerCombatResourceCount(int loadout, int delta, int ceiling, const Common::String &reason);
	bool consumePlayerCombatResourceUnit(int loadout);
	bool setPlayerControlPaused(bool paused);
	// The inventory object a loadout needs (1 to 20), or null for 0 and out-of-range values.
	static const char *combatLoadoutInventoryObject(int loadout);
	// The health-status inventory object for a number of hit points.
	static const char *healthStatusObjectId(int hitPoints);

	const EntranceRecord *findEntranceRecord(const Common::String &name) const;
	const MapEntranceRecord *findMapEntranceRecord(const Common::String &name) const;
	const RoomRecord *findRoomRecord(const Common::String &name) const;
	const CommandRecord *findCommandRecord(const Common::String &tag) const;
	const ExecListRecord *findExecListRecord(const Common::String &name) const;
	const TextRecord *findTextRecord(const Common::String &name) const;
	const HeadRecord *findHeadRecord(const Common::String &name) const;
	const UseItemRecord *findUseItemRecord(const Common::String &useName, const ObjectRecord &object) const;

	bool resolveTextRecord(const Common::String &name, ResolvedText &out) const;
	bool resolveObjectInspectText(const ObjectRecord &object, ResolvedText &out) const;
	Common::String resolveInventoryTooltipText(const ObjectRecord &object) const;
	Common::String resolveObjectLabel(const ObjectRecord &object) const;
	Common::String resolveTextValue(const Common::String &name) const;

	int getCurrentStoryDayIndex() const;

	// ---- room set-up ----
	bool resolveRoomSetupState(const Common::String &target, RoomSetupState &state, ResourceManager &resources) const;
	bool resolveRoomSetupStateByRoomName(const Common::String &roomName, RoomSetupState &state, ResourceManager &resources) const;
	bool materializeRoomState(const Common::String &entranceName, const Common::String &roomName, RoomSetupState &state, ResourceManager &resources) const;
	bool hasRoomSetupTarget(const Common::String &entranceName, const Common::String &roomName) const;
	bool buildRuntimeRoomState(const RoomRecord &room, const EntranceRecord *entrance, ResourceManager &resources, RoomSetupState &state) const;
	const ObjectRecord *findRoomBackground(const RoomRecord &room, ResourceManager &resources) const;
	void collectRuntimeRoomRecords(const RoomRecord &room, RoomSetupState &state) const;

	// ---- command interpreter ----
	bool executeRoomEnterCommands(const Common::String &roomName, InteractionResult &result);
	bool executeRoomExitCommands(const Common::String &roomName, InteractionResult &result);
	bool resolveObjectInteraction(const ObjectRecord &object, InteractionResult &result, const ScriptExecutionContext &context);
	bool resolveRegionInteraction(const RegionRecord &region, InteractionResult &result, const ScriptExecutionContext &context);
	bool resolveUseItemInteraction(const Common::String &itemName, const ObjectRecord &target, InteractionResult &result, const ScriptExecutionContext &context);
	bool executeActionTag(const Common::String &tag, InteractionResult &result, bool transitions, const ScriptExecutionContext &context);
	bool executeTimerAction(const Common::String &timerName, InteractionResult &result, bool transitions, const ScriptExecutionContext &context);
	bool executeNestedActionTag(const Common::String &tag, InteractionResult &result, bool transitions);
	bool executeDebugCommand(const CommandRecord &command, InteractionResult &result, bool transitions);

	void executeCommandChain(const Common::String &tag, const CommandExecutionContext &context, CommandOutputPolicy policy, InteractionResult &result);
	int executeCommand(const CommandRecord &command, const CommandExecutionContext &context, CommandOutputPolicy policy, InteractionResult &result, Common::String &nextTag);

	int executeBranchCommand(const CommandRecord &command, const CommandExecutionContext &context, InteractionResult &result, Common::String &nextTag);
	int executeAudioCommand(const CommandRecord &command, const CommandExecutionContext &context, InteractionResult &result);
	int executeObjectCommand(const CommandRecord &command, const CommandExecutionContext &context, InteractionResult &result);
	int executeAnimationCommand(const CommandRecord &command, const CommandExecutionContext &context, InteractionResult &result);
	int executeRegionCommand(const CommandRecord &command, const CommandExecutionContext &context, InteractionResult &result);
	int executeNpcCommand(const CommandRecord &command, const CommandExecutionContext &context, InteractionResult &result);
	int executeMonsterCommand(const CommandRecord &command, const CommandExecutionContext &context, InteractionResult &result);
	int executeTimerCommand(const CommandRecord &command, const CommandExecutionContext &context, InteractionResult &result);
	int executeExecListCommand(const CommandRecord &command, const CommandExecutionContext &context, CommandOutputPolicy policy, InteractionResult &result);
	int executeModalCommand(const CommandRecord &command, const CommandExecutionContext &context, InteractionResult &result);
	int executePlayerCommand(const CommandRecord &command, InteractionResult &result);
	int executeMovementCommand(const CommandRecord &command, InteractionResult &result);
	int executeTransitionCommand(const CommandRecord &command, const CommandExecutionContext &context, CommandOutputPolicy policy, InteractionResult &result);

	static bool hasDeferredInteractionOutputs(const InteractionResult &result, CommandOutputPolicy policy);
	static bool hasInteractionEffect(const InteractionResult &result);
	static bool appendAudioCommandForOpcode(const CommandRecord &command, Common::Array<AudioCommand> &commands);
	static bool isCombatResourceOpcode(const Common::String &opcode);
	static bool isTrueArgument(const Common::String &argument);
	static void markStateChanged(InteractionResult &result, bool changed);
	static void markStateChangedInRoom(InteractionResult &result, bool changed, bool inRoom);
	static bool isContextRoom(const Common::String *contextRoom, const Common::String &roomName);
	static void recordTimerChange(InteractionResult &result, const TimerRecord *timerCopy, bool changed);

	// ---- chain probes ----
	bool hasActionableCommandChain(const Common::String &tag) const;
	// steps: the steps the walk has taken so far, its nested walks included.
	bool probePickupBlockingCommandChain(const Common::String &tag, const Common::String &objectId, InteractionResult &result, uint depth,
	                                     uint32 &steps) const;
	bool isPickupObject(const ObjectRecord &object) const;
	bool isPickupBlockedByAction(const ObjectRecord &object, InteractionResult *result = nullptr) const;
	bool hasObjectInteraction(const ObjectRecord &object) const;
	bool hasUseItemInteraction(const Common::String &itemName, const ObjectRecord &object) const;

	// Every opcode the command families know, branches included (43 words).
	static bool isKnownOpcode(const Common::String &opcode);

	// ---- data, in declaration order ----
	Common::String townScriptPath;
	Common::Array<byte> townScriptData;
	Common::Array<EntranceRecord> entrances;
	Common::Array<MapEntranceRecord> mapEntrances;
	Common::Array<MapLocationRecord> mapLocations;
	Common::Array<RoomRecord> rooms;
	Common::Array<ObjectRecord> objects;
	Common::Array<AnimRecord> anims;
	Common::Array<NpcRecord> npcs;
	Common::Array<MonsterRecord> monsters;
	Common::Array<TimerRecord> timers;
	Common::Array<RegionRecord> regions;
	Common::Array<FlagRecord> flags;
	Common::Array<CommandRecord> commands;
	Common::Array<ExecListRecord> execLists;
	Common::Array<TextRecord> texts;
	Common::Array<HeadRecord> heads;
	Common::Array<UseItemRecord> useItems;
	Common::Array<FlagRecord> runtimeFlags;
	Common::Array<ObjectRecord> runtimeObjects;
	Common::Array<AnimRecord> runtimeAnims;
	Common::Array<RegionRecord> runtimeRegions;
	Common::Array<NpcRecord> runtimeNpcs;
	Common::Array<MonsterRecord> runtimeMonsters;
	Common::Array<TimerRecord> runtimeTimers;
	// The index of findRuntimeTimer: each name's first record, for a table of that size.
	typedef Common::HashMap<Common::String, uint32, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> RuntimeTimerIndex;
	static const uint32 kNoRuntimeTimerIndex = 0xFFFFFFFFu;
	mutable RuntimeTimerIndex _runtimeTimerIndex;
	mutable uint32 _runtimeTimerIndexSize = kNoRuntimeTimerIndex;
	mutable uint64 _nameSearchSteps = 0;
	int32 runtimeTimerIndexOf(const Common::String &name) const;
	int32 nails = 0;
	int32 shells = 0;
	int32 bullets9 = 0;
	int32 bullets38 = 0;
	int32 gas = 0;
	int32 playerHitPoints = 30;
	int32 playerCombatLoadout = kDefaultPlayerCombatLoadout;
	bool playerControlPaused = false;
	int32 fxVolumeLevel = 9;
	int32 musicVolumeLevel = 3;
	int32 gammaLevel = 0;
	bool quickTipsEnabled = true;
	bool goreEnabled = true;
	Common::String voicePath;
	Common::String parentalPassword; // protected form, see setParentalPassword
	Common::String savePath;
	Common::String townName;
	Common::String cdRomDrive;
	Common::String drive1;
	Common::String drive2;
	Common::String drive3;
	StartupDialogueTextMode dialogueTextMode = kDialogueTextShown;
	int32 deferredLiveNpcDeathDepth = 0;

private:
	void resetSettings();
	void applyConfigText(ResourceManager &resources, const Common::Array<byte> &bytes, bool &parsed);

	// Nesting of chain runs inside one entry operation (exec lists run chains inside a chain),
	// the steps the run has taken in all, and whether the run was stopped for nesting too deeply
	// or for taking too many steps. All are back to 0 and false when the outermost chain returns.
	uint32 _chainNesting = 0;
	uint32 _execListNesting = 0;
	uint32 _runSteps = 0;
	bool _runAborted = false;
};

} // namespace Quorvaine

#endif
