// The broken-down time record of entries and the DOS time conversion come
// from the shared file-time helpers.
#pragma once

#include "base/file_time.h"
