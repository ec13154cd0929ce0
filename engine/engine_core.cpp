// The engine's life: Init on the window thread, the game thread, the stop handshake, destruction.
#include "engine/engine.h"

#include "platform/base/crt.h"
#include "platform/base/kernel.h"
#include "platform/base/resource.h"
#include "platform/user/afxwin.h"

#include <cstdlib>

const COLORREF kEnginePalette[CEngine::kColours] = {
    RGB(0, 0, 0),     RGB(128, 0, 255), RGB(240, 0, 0),   RGB(240, 192, 0), RGB(255, 255, 255), RGB(128, 112, 0),
    RGB(240, 224, 0), RGB(64, 144, 240), RGB(0, 0, 0),    RGB(0, 128, 0),   RGB(160, 0, 0),     RGB(240, 160, 192),
    RGB(0, 160, 0),   RGB(48, 80, 80),  RGB(160, 128, 0), RGB(128, 64, 0),
};

CEngine::~CEngine() {
  // A game thread that Stop had to give up on may still be inside a scene that uses the engine:
  // nothing is released under it, the process ends with the main window.
  if (m_bThreadAbandoned) std::_Exit(0);
  ReleaseSounds();
  for (CPen& pen : m_pens) pen.DeleteObject();
  m_fontSmall.DeleteObject();
  m_fontLarge.DeleteObject();
  m_snapshot.Destroy();
  m_backBuffer.Destroy();
  m_background.Destroy();
  for (CSurface& badge : m_badges) badge.Destroy();
  for (int i = 0; i < kSaveDepth; ++i) delete m_savedSurfaces[i];
}

int CEngine::PollScene(int mask, int elapsed) {
  CScene* scene = m_pScene.load();
  return scene ? scene->Poll(mask, elapsed) : 0;
}

void CEngine::AttachView(CWnd* view, int width, int height) {
  m_pView = view;
  Init(width, height);
  if (m_pView) m_pView->SetTimer(1, 500, nullptr);
}

void CEngine::Init(int width, int height) {
  m_bStopRequested = 0;
  m_windowThreadId = GetCurrentThreadId();

  HINSTANCE program = AfxGetInstanceHandle();
  m_hHandCursor = LoadCursor(program, MAKEINTRESOURCE(139));
  if (!m_hHandCursor) m_hHandCursor = LoadCursor(program, MAKEINTRESOURCE(250));
  if (!m_hHandCursor) m_hHandCursor = LoadCursor(program, MAKEINTRESOURCE(249));
  if (!m_hHandCursor) m_hHandCursor = LoadCursor(nullptr, IDC_UPARROW);
  m_hArrowCursor = LoadCursor(nullptr, IDC_ARROW);

  ResetClickAreas();

  m_sounds.LoadAll();

  // Point sizes scaled against the screen's resolution keep the text's pixel height everywhere.
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  if (dpi <= 0) dpi = 96;
  m_fontLarge.DeleteObject();
  m_fontSmall.DeleteObject();
  m_fontLarge.CreatePointFont(MulDiv(120, 96, dpi), "ＭＳ ゴシック");
  m_fontSmall.CreatePointFont(MulDiv(90, 96, dpi), "ＭＳ ゴシック");

  CSurface strip;
  strip.LoadBitmap(nullptr, 158u, static_cast<COLORREF>(-1));
  for (int k = 0; k < kMarkers; ++k) {
    m_badges[k].Create(8, 32, 32, static_cast<COLORREF>(-1));
    m_badges[k].BltFrom(&strip, 0, 0, 32, 32, 32 * k, 0, SRCCOPY);
    m_badges[k].SetKeyColor(kKey);
  }

  m_backBuffer.Create(24, width, height, static_cast<COLORREF>(-1));
  m_snapshot.Create(24, width, height, static_cast<COLORREF>(-1));

  for (int i = 0; i < kSaveDepth; ++i) {
    delete m_savedSurfaces[i];
    m_savedSurfaces[i] = nullptr;
  }
  m_nSaved = 0;

  for (int i = 0; i < kColours; ++i) {
    m_colours[i] = m_backBuffer.GetNearestColor(kEnginePalette[i]);
    m_pens[i].DeleteObject();
    m_pens[i].CreatePen(PS_SOLID, 1, m_colours[i]);
  }

  for (auto& area : m_markerArea) area = -1;

  m_pScene = CreateTopLevelScene(this);
  m_pGameThread = nullptr;
  // Without a scene there is nothing to run: the engine stays inactive and the window shows black.
  m_bActive = m_pScene.load() ? 1 : 0;
}

void CEngine::StartGameThread() {
  if (m_pGameThread.load() || !m_pScene.load()) return;
  CWinThread* thread = AfxBeginThread(GameThreadProc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (!thread) return;
  thread->m_bAutoDelete = FALSE;
  m_pGameThread = thread;
  thread->ResumeThread();
}

UINT CEngine::GameThreadProc(LPVOID parameter) {
  CEngine* engine = static_cast<CEngine*>(parameter);
  try {
    CScene* scene = engine->m_pScene.load();
    if (scene) scene->Run();
    engine->m_pReturnedThread = engine->m_pGameThread.exchange(nullptr);
    return 0;
  } catch (const GameThreadStop&) {
    return static_cast<UINT>(-1);
  } catch (...) {
    // A fault in a scene ends the game quietly: the window keeps its last picture, the rest is silent.
    engine->ReleaseSounds();
    return 0;
  }
}

void CEngine::Quiesce() {
  CScene* scene = m_pScene.load();
  if (scene) scene->OnStop();
  m_bActive = 0;
  DiscardRegions();
  if (m_pView) m_pView->KillTimer(1);
}

void CEngine::Stop() {
  Quiesce();
  m_bActive = 0;
  ReleaseSounds();
  Sleep(1000);
  CWinThread* thread = m_pGameThread.load();
  if (thread) {
    m_bStopRequested = 1;
    DWORD code = STILL_ACTIVE;
    GetExitCodeThread(thread->m_hThread, &code);
    for (int i = 0; i < 20 && code == STILL_ACTIVE; ++i) {
      Sleep(100);
      GetExitCodeThread(thread->m_hThread, &code);
    }
    if (code == STILL_ACTIVE) {
      // The thread did not reach a Wait: keep it, its scene and the engine alive (see the destructor).
      m_bThreadAbandoned = true;
      return;
    }
    delete thread;
    m_pGameThread = nullptr;
  }
  delete m_pReturnedThread.exchange(nullptr);
  CScene* scene = m_pScene.exchange(nullptr);
  if (scene) {
    scene->Exit();
    delete scene;
  }
}

void CEngine::ReleaseSounds() { m_sounds.ReleaseAll(); }

void CEngine::PlaySlot(int slot, int mode) {
  m_bWaiting = 1;
  m_sounds.PlaySlot(slot, mode);
}

void CEngine::StopSlot(int slot) { m_sounds.StopSlot(slot); }

void CEngine::Wait(DWORD milliseconds) {
  m_bWaiting = 1;
  if (milliseconds == 0) {
    m_bWaiting = 0;
    return;
  }
  for (;;) {
    if (m_bStopRequested.load() && GetCurrentThreadId() != m_windowThreadId) {
      m_bStopRequested = 0;
      throw GameThreadStop{};
    }
    DWORD slice = milliseconds < 100 ? milliseconds : 100;
    m_pSleep(slice);
    milliseconds -= slice;
    if (m_bWaiting.load() == 0 || milliseconds == 0) break;
  }
  m_bWaiting = 0;
}

int CEngine::WaitForInput(int mask, int timeout) {
  m_bWaitingForInput = 1;
  POINT cursor;
  if (GetCursorPos(&cursor)) SetCursorPos(cursor.x, cursor.y);
  m_lastClick.id = 0;
  m_lastClick.type = 0;
  int result = 0;
  int elapsed = 0;
  for (;;) {
    // One discarded draw per round: the player's waiting times drive every later random choice.
    crt::rand();
    Wait(50);
    elapsed += 50;
    int polled = 0;
    try {
      polled = PollScene(mask, elapsed);
    } catch (const GameThreadStop&) {
      throw;
    } catch (...) {
      break;
    }
    if (polled != 0) {
      result = polled;
      break;
    }
    if (mask & m_lastClick.type.load()) {
      result = m_lastClick.id.load();
      break;
    }
    if (timeout != 0) {
      if (timeout <= 50) break;
      timeout -= 50;
    }
  }
  m_bWaitingForInput = 0;
  if (GetCursorPos(&cursor)) SetCursorPos(cursor.x, cursor.y);
  return result;
}
