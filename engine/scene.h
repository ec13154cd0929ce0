// CScene: the base of every screen of the game. Run is straight-line code on the game thread; the window
// thread delivers mouse, key, cursor and timer events to the other operations. Every engine operation is
// offered under the same name and does nothing (answers 0) when the scene has no engine.
#pragma once

#include "platform/base/windef.h"

#include <atomic>
#include <cstdint>

class CEngine;
class CFont;
class CSurface;

class CScene {
 public:
  explicit CScene(CEngine* engine) : m_pEngine(engine) {}
  virtual ~CScene() { m_pEngine = nullptr; }
  CScene(const CScene&) = delete;
  CScene& operator=(const CScene&) = delete;

  // The twelve operations, in the order the engine knows them.
  virtual void Run() {}
  virtual void Exit() {}
  virtual void OnLButtonDown(int flags, int x, int y) { (void)flags, (void)x, (void)y; }
  virtual void OnLButtonUp(int flags, int x, int y) { (void)flags, (void)x, (void)y; }
  virtual void OnMouseMove(int flags, int x, int y) { (void)flags, (void)x, (void)y; }
  virtual void OnRButtonDown(int flags, int x, int y) { (void)flags, (void)x, (void)y; }
  virtual void OnRButtonUp(int flags, int x, int y) { (void)flags, (void)x, (void)y; }
  virtual void OnKeyDown(int key, int repeat, int keyData) { (void)key, (void)repeat, (void)keyData; }
  virtual void OnTimer(int id) { (void)id; }
  virtual int IsOverClickable(int x, int y) { return (void)x, (void)y, 0; }
  virtual void OnStop() {}
  virtual int Poll(int mask, int elapsed) { return (void)mask, (void)elapsed, 0; }

  // Waiting. Without an engine, Wait sleeps the whole time in one piece and WaitForInput answers 0.
  void Wait(DWORD milliseconds);
  int WaitForInput(int mask, int timeout);
  // Non-zero while the game runs; the close clears it before anything else. A voice that is let play to
  // its end waits on it (CSoundSlot::WaitUntilDone), so that closing cuts the voice short. Without an
  // engine it stays 1.
  const std::atomic<int32_t>* RunningFlag() const;

  // Clickable areas and markers.
  int AddClickArea(int x, int y, int w, int h, int id, int type);
  void RemoveClickAreasById(int id);
  void RemoveClickAreasByType(int type);
  void EnableClickAreas(int type, int enabled);
  void ResetClickAreas();
  void ClearClickAreas(int id);
  void ShowMarker(int x, int y, int which);
  void HideMarkers(int which);

  // Drawing, text and effects. A text is Shift_JIS, or a string-table id in a pointer of at most 0xFFFF.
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
  void DrawCaption(LPRECT rect, LPCSTR text, LPCSTR face, int size, int weight, COLORREF colour, COLORREF second);
  void SlideCardIn(CSurface* card, int ox, int oy);
  void SlideBoardIn();
  void RevealSnapshot();
  void PlaySlot(int slot, int mode);
  void StopSlot(int slot);

  CEngine* m_pEngine;
};
