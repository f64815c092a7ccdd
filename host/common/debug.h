#ifndef COMMON_DEBUG_H
#define COMMON_DEBUG_H

#include "common/str.h"

// Debug output. A message is printed when its level is at or below the global debug level (set
// with -d). debugC messages also need one of their channel bits enabled (--debugflags).
void debug(const char *s, ...) GCC_PRINTF(1, 2);
void debug(int level, const char *s, ...) GCC_PRINTF(2, 3);
void debugN(int level, const char *s, ...) GCC_PRINTF(2, 3);
void debugC(int level, uint32 debugChannels, const char *s, ...) GCC_PRINTF(3, 4);
void debugC(uint32 debugChannels, const char *s, ...) GCC_PRINTF(2, 3);
void debugCN(int level, uint32 debugChannels, const char *s, ...) GCC_PRINTF(3, 4);
// An information message, always logged.
void logInfo(const char *s, ...) GCC_PRINTF(1, 2);

bool debugLevelSet(int level);
bool debugChannelSet(int level, uint32 debugChannels);

extern int gDebugLevel;

// The standard output's first failed write keeps its reason (errno) for the message the program
// ends with: the stream's buffer is dropped with the failed write, so its last flush has none to
// give. Called by whatever prints to it, after a print or flush that failed.
void noteStandardOutputFailure();
// That reason; 0 when no write failed, or none was given.
int standardOutputFailure();

#endif
