// The module must stay small: the default terminate handler of the C++
// runtime drags in its symbol demangler (some 45 KB). The module never
// throws, so a plain abort serves.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
