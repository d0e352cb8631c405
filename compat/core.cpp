// The fresh start of every part of the shared core.
#include "compat/core.h"

#include "compat/direct_draw.h"
#include "compat/failures.h"
#include "compat/journal.h"
#include "compat/objects.h"
#include "compat/resources.h"
#include "compat/surfaces.h"
#include "compat/system.h"
#include "compat/window_system.h"

namespace compat {

void ResetCore()
{
    ResetObjects();
    ResetSurfaces();
    ResetDirectDraw();
    ResetWindows();
    ResetSystem();
    ResetResources();
    ResetFailures();
    ResetJournal();
    ResetRandom();
}

} // namespace compat
