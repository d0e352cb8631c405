// Starts a transition on every 531st ordinary frame and ends it when the fade says so.
#include "driver/transition_schedule.h"

#include "scene/fade.h"
#include "scene/wave.h"

constexpr int framesBetweenTransitions = 530;

int normalFrameCount;
int transitionActive;

void FirstTransitionHook()
{
    if (transitionActive) {
        WaveStep();
        return;
    }
    normalFrameCount += 1;
    if (normalFrameCount > framesBetweenTransitions) {
        normalFrameCount = 0;
        transitionActive = 1;
        // The previous transition's wave left this at 1; every transition starts by darkening.
        fadeDirection = 0;
    }
}

void SecondTransitionHook()
{
    if (transitionActive && FadeStep())
        transitionActive = 0;
}
