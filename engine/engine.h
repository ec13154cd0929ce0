// CEngine: the canvas and its surfaces, the palette, pens, fonts and cursors, the clickable areas and
// markers, the eleven permanent sounds, the top-level scene and the game thread that runs it.
// The window thread creates, attaches, paints from, forwards input into and stops the engine; every
// drawing, sound and waiting call of the scenes happens on the game thread.
#pragma once

#include "engine/scene.h"
#include "platform/base/kernel.h"
#include "gfx/surface.h"
#include "sound/cues.h"
#include "sound/sound.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class CWnd;
class CWinThread;

// What the engine's Init makes as its top-level scene: the game's own flow in the program, a scene of
// their own in the engine's tests. Null when it cannot be made.
CScene* CreateTopLevelScene(CEngine* engine);

// One clickable area. Written by the game thread and read by the window thread, word by word.
struct ClickArea {
  std::atomic<int32_t> left{0}, top{0}, right{0}, bottom{0};
  std::atomic<int32_t> id{0};
  std::atomic<int32_t> type{0};       // a bit mask; 0 = free
  std::atomic<int32_t> enabled{1};
};

// The last area hit by a button release; id and type 0 mean none since the last wait began.
struct LastClick {
  std::atomic<int32_t> left{0}, top{0}, right{0}, bottom{0};
  std::atomic<int32_t> id{0};
  std::atomic<int32_t> type{0};
};

// Thrown by Wait on a thread other than the window thread once a stop was requested; the thread
// procedures catch it, so that the thread ends with its stack unwound. Scenes never catch it.
struct GameThreadStop {};

class CEngine {
 public:
  static constexpr int kClickAreas = 110;
  static constexpr int kMarkers = 4;
  static constexpr int kSaveDepth = 5;
  static constexpr int kSoundSlots = kSoundSlotCount;
  static constexpr int kColours = 16;
  static constexpr COLORREF kKey = RGB(255, 0, 255);

  CEngine() = default;
  virtual ~CEngine();
  CEngine(const CEngine&) = delete;
  CEngine& operator=(const CEngine&) = delete;

  // The current scene's Poll, or 0 without a scene.
  virtual int PollScene(int mask, int elapsed);

  // Window thread: attach to the view (Init and timer 1), start the game thread, stop.
  void AttachView(CWnd* view, int width, int height);
  void Init(int width, int height);
  void StartGameThread();
  void Quiesce();
  void Stop();

  // Waiting (Wait on any thread, WaitForInput on the game thread).
  void Wait(DWORD milliseconds);
  int WaitForInput(int mask, int timeout);

  // Clickable areas and markers.
  int AddClickArea(int x, int y, int w, int h, int id, int type);
  void RemoveClickAreasById(int id);
  void RemoveClickAreasByType(int type);
  void EnableClickAreas(int type, int enabled);
  void ResetClickAreas();
  void ClearClickAreas(int id);
  void ShowMarker(int x, int y, int which);
  void HideMarkers(int which);
  void HitTestClick(int x, int y);
  int FindClickArea(int x, int y);

  // Input from the view (window thread); each does nothing unless active with a scene.
  void OnLButtonDown(int flags, int x, int y);
  void OnLButtonUp(int flags, int x, int y);
  void OnMouseMove(int flags, int x, int y);
  void OnRButtonDown(int flags, int x, int y);
  void OnRButtonUp(int flags, int x, int y);
  void OnKeyDown(int key, int repeat, int keyData);
  void OnTimer(int id);
  // Sets the cursor for a set-cursor message of the view; answers whether it was handled.
  BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  void RepaintAll();
  void RepaintRect(int left, int top, int right, int bottom);

  // Drawing, text and effects (game thread).
  void LoadBackground(int id);
  void RestoreBackground(int x, int y, int w, int h);
  void DrawShape(int x, int y, int w, int h, int colour, int shape);
  void DrawBitmap(int id, int x, int y, int w, int h, int sx, int sy);
  void DrawSurface(CSurface* surface, int x, int y, int w, int h, int sx, int sy);
  void ShowSurface(CSurface* surface, int x, int y, int w, int h, int sx, int sy);
  void FillRect(int x, int y, int w, int h, COLORREF colour);
  void GrabCanvas(CSurface* surface, int x, int y, int w, int h);
  int SaveRegion(int x, int y, int w, int h);
  int RestoreRegion();
  int DiscardRegions();
  void PutText(int x, int y, LPCSTR text, int colour);
  void PutSmallText(int x, int y, LPCSTR text, int colour);
  void DrawTextBox(LPRECT rect, LPCSTR text, COLORREF colour, CFont* font);
  void DrawCenteredText(LPRECT rect, LPCSTR text, COLORREF colour, CFont* font);
  void DrawCaption(LPRECT rect, LPCSTR text, LPCSTR face, int size, int weight, COLORREF colour, COLORREF second);
  void SlideCardIn(CSurface* card, int ox, int oy);
  void SlideBoardIn();
  void RevealSnapshot();
  void PlaySlot(int slot, int mode);
  void StopSlot(int slot);

  // Puts the canvas rectangle on the view at the same place.
  void PutOnView(int x, int y, int w, int h);
  void BlitIntoCanvas(CSurface* surface, int x, int y, int w, int h, int sx, int sy);

  CWnd* m_pView = nullptr;
  std::atomic<int32_t> m_bActive{0};
  std::atomic<int32_t> m_bWaitingForInput{0};
  std::atomic<int32_t> m_bStopRequested{0};
  std::atomic<int32_t> m_bWaiting{0};
  HCURSOR m_hHandCursor = nullptr;
  HCURSOR m_hArrowCursor = nullptr;
  CSurface m_badges[kMarkers];
  CSurface m_background;
  CSurface m_backBuffer;
  CSurface* m_savedSurfaces[kSaveDepth] = {};
  CSurface m_snapshot;
  RECT m_savedRects[kSaveDepth] = {};
  int32_t m_nSaved = 0;
  // The game thread saves and restores; closing discards from the window thread.
  std::mutex m_saveLock;
  CFont m_fontLarge;
  CFont m_fontSmall;
  DWORD m_windowThreadId = 0;
  std::atomic<CScene*> m_pScene{nullptr};
  std::atomic<CWinThread*> m_pGameThread{nullptr};
  // A game thread whose Run returned: it gave up m_pGameThread, and Stop deletes its object.
  std::atomic<CWinThread*> m_pReturnedThread{nullptr};
  CPen m_pens[kColours];
  COLORREF m_colours[kColours] = {};
  ClickArea m_clickAreas[kClickAreas];
  LastClick m_lastClick;
  std::atomic<int32_t> m_markerArea[kMarkers] = {-1, -1, -1, -1};
  std::atomic<int32_t> m_bMarkerPhase{0};
  CSoundSlots m_sounds;

  // Set when Stop gave up on a game thread that did not end: nothing it may still use is released.
  bool m_bThreadAbandoned = false;
  // How Wait sleeps one slice; tests put a recorder here to see the slices.
  void (*m_pSleep)(DWORD milliseconds) = ::Sleep;

 private:
  static UINT GameThreadProc(LPVOID engine);
  void ReleaseSounds();
  void Text(int x, int y, LPCSTR text, int colour, CFont* font);
  bool Usable() const { return m_bActive.load() != 0 && m_pScene.load() != nullptr; }
};

// The palette of the engine's drawing operations, by index (red, green, blue).
extern const COLORREF kEnginePalette[CEngine::kColours];
