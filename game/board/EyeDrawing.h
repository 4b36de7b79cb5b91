// The pair of eyes that the flying eye effects draw: the eyes frame centred on a point, the pupils placed
// by the piece's eye tables toward a look direction.
#pragma once

#include "engine/base/Point.h"

class GameApp;

namespace animator
{

void DrawEyesWithPupils(GameApp* app, int eyeKind, int pupilKind, const Point& centre, float lookAngle,
                        float lookAmount);

} // namespace animator
