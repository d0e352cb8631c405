// When the periodic transition runs: after 531 ordinary frames, 200 frames of wave and fade.
#pragma once

// Ordinary frames counted since start-up or since the last transition ended.
extern int normalFrameCount;
// 1 while a transition runs; the plain copy onto backCanvas is then left out.
extern int transitionActive;

// Before pacing: a wave step during a transition, else counts the frame and may start one.
void FirstTransitionHook();

// After pacing: a fade step during a transition, ending it when the fade is done.
void SecondTransitionHook();
