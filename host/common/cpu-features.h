#ifndef COMMON_CPU_FEATURES_H
#define COMMON_CPU_FEATURES_H

// Whether the processor running us has an instruction set extension, for code that picks a
// faster path at run time: TAVRINO_CPU_SUPPORTS("avx2"). Builds for a fixed processor
// (TAVRINO_FIXED_CPU: fuzzing, so that what a run covers, and with it the inputs a fixed seed
// makes, is the same on every machine; ThreadSanitizer, whose runtime has not started when the
// loader picks among functions built for several processors) always answer no, and build such
// functions (target_clones) once, plain.
#ifdef TAVRINO_FIXED_CPU
#define TAVRINO_CPU_SUPPORTS(feature) false
#else
#define TAVRINO_CPU_SUPPORTS(feature) __builtin_cpu_supports(feature)
#endif

#endif
