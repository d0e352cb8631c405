// The shared core's fresh start, for the back ends' own reset.
#ifndef ZU5_COMPAT_CORE_H
#define ZU5_COMPAT_CORE_H

namespace compat {

// Frees and forgets every object, window, class and queued message; empties the journal and the planned failures;
// puts the embedded resources back, the cursor count and last tick to 0, and the random generator to its first seed.
void ResetCore();
// The random generator as before any srand.
void ResetRandom();

} // namespace compat

#endif
