// Puts the frame together in workCanvas: backdrop, two spheres, then the overlay over all.
#include "scene/scene.h"

#include "scene/images.h"
#include "scene/orbit_paths.h"

// The orbit indices are the state kept between frames: ComposeScene reads them and AdvanceOrbits
// moves them on, so composing again without advancing draws the same picture.
short orbitIndexA;
short orbitIndexB;

static void DrawSphere(const OrbitPoint& centre)
{
    RECT source = sphereRect;
    // The 30 x 30 image is placed by its top-left corner, so centre (100, 80) becomes (85, 65).
    workCanvas->BltFast(centre.x - 15, centre.y - 15, sphere, &source,
                        DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY);
}

int ComposeScene()
{
    RECT whole = fullScreenRect;
    workCanvas->BltFast(0, 0, backdrop, &whole, DDBLTFAST_WAIT);
    DrawSphere(orbitA[orbitIndexA]);
    DrawSphere(orbitB[orbitIndexB]);
    workCanvas->BltFast(0, 0, overlay, &whole, DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY);
    return 1;
}

static short NextOrbitIndex(short index)
{
    index += 1;
    // Index 52 steps to 53, one past the path, and wraps to 0.
    return index == orbitLength ? 0 : index;
}

void AdvanceOrbits()
{
    orbitIndexA = NextOrbitIndex(orbitIndexA);
    orbitIndexB = NextOrbitIndex(orbitIndexB);
}
