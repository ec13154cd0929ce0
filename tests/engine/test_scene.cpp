// CreateTopLevelScene for the engine's tests.
#include "tests/engine/test_scene.h"

std::function<CScene*(CEngine*)> g_makeTestScene;

CScene* CreateTopLevelScene(CEngine* engine) { return g_makeTestScene ? g_makeTestScene(engine) : nullptr; }
