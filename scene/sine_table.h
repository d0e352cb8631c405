// 256 x sin((k + 1) degrees) for k from 0 to 359, so that the wave stays in integers.
#pragma once

constexpr int sineTableLength = 360;

extern const int sineTable[sineTableLength];
