// What the x86 processor offers beyond the baseline the build assumes; every
// other processor reports nothing.
#pragma once

namespace zeq {

bool CpuHasAesNi();  // AES-NI and SSSE3/SSE4.1 for the shuffles around it
bool CpuHasShaNi();  // SHA extensions and SSSE3/SSE4.1

}  // namespace zeq
