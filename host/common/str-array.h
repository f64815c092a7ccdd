/*
 * Names the arrays of byte strings and of Unicode strings.
 */
#ifndef COMMON_STR_ARRAY_H
#define COMMON_STR_ARRAY_H

#include "common/array.h"
#include "common/str.h"

namespace Common {
typedef Array<String> StringArray;
typedef Array<U32String> U32StringArray;
}

#endif
