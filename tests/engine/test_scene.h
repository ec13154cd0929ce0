// The engine's tests give Init a scene of their own making instead of the game's flow.
#pragma once

#include "engine/engine.h"

#include <functional>

// What CreateTopLevelScene makes for the next Init; null makes no scene.
extern std::function<CScene*(CEngine*)> g_makeTestScene;
