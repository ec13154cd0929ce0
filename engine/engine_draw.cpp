// The engine's drawing, text and effect operations: each draws into the canvas and puts the changed
// rectangle on the view at once, so the window follows the game without waiting for a paint.
#include "engine/engine.h"

#include "platform/base/resource.h"
#include "platform/user/afxwin.h"

#include <optional>

namespace {

// A text argument is Shift_JIS text, or a string-table id carried in a pointer of at most 0xFFFF.
CString TextOf(LPCSTR text) {
  if (!text) return CString();
  if (IS_INTRESOURCE(text)) {
    CString loaded;
    loaded.LoadString(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)));
    return loaded;
  }
  return CString(text);
}

}  // namespace

void CEngine::PutOnView(int x, int y, int w, int h) {
  if (!m_pView || w <= 0 || h <= 0) return;
  CClientDC view(m_pView);
  m_backBuffer.Draw(&view, x, y, w, h, x, y, SRCCOPY);
}

void CEngine::LoadBackground(int id) {
  CSurface bitmap;
  bitmap.LoadBitmap(nullptr, static_cast<UINT>(id), static_cast<COLORREF>(-1));
  m_background.Destroy();
  if (!bitmap.IsValid()) return;
  m_background.Create(24, bitmap.GetWidth(), bitmap.GetHeight(), static_cast<COLORREF>(-1));
  m_background.BltFrom(&bitmap, 0, 0, bitmap.GetWidth(), bitmap.GetHeight(), 0, 0, SRCCOPY);
}

void CEngine::RestoreBackground(int x, int y, int w, int h) {
  if (!m_background.IsValid()) return;
  // The pattern is anchored to the canvas origin, so any rectangle restores seamlessly.
  int tileW = m_background.GetWidth();
  int tileH = m_background.GetHeight();
  int sx = ((x % tileW) + tileW) % tileW;
  int sy = ((y % tileH) + tileH) % tileH;
  m_backBuffer.TileFrom(&m_background, x, y, w, h, sx, sy, SRCCOPY);
  PutOnView(x, y, w, h);
}

void CEngine::DrawShape(int x, int y, int w, int h, int colour, int shape) {
  if (colour < 0 || colour >= kColours || shape < 0 || shape > 2) return;
  auto draw = [&](auto& target) {
    if (shape == 2) {
      target.FillSolidRect(x, y, w, h, m_colours[colour]);
      return;
    }
    target.SelectPen(&m_pens[colour]);
    target.MoveTo(x, y);
    if (shape == 0) {
      target.LineTo(POINT{x + w, y + h});
      return;
    }
    target.LineTo(POINT{x + w, y});
    target.LineTo(POINT{x + w, y + h});
    target.LineTo(POINT{x, y + h});
    target.LineTo(POINT{x, y});
  };
  m_backBuffer.BeginDraw();
  draw(m_backBuffer);
  m_backBuffer.EndDraw();
  if (!m_pView) return;
  CClientDC view(m_pView);
  // The view draws the same way, with its own pen put back afterwards.
  struct ViewTarget {
    CDC& dc;
    CPen* previous = nullptr;
    void FillSolidRect(int x, int y, int w, int h, COLORREF c) { dc.FillSolidRect(x, y, w, h, c); }
    void SelectPen(CPen* pen) { previous = dc.SelectObject(pen); }
    void MoveTo(int x, int y) { dc.MoveTo(x, y); }
    void LineTo(POINT p) { dc.LineTo(p); }
  } target{view};
  draw(target);
  if (target.previous) view.SelectObject(target.previous);
}

void CEngine::DrawBitmap(int id, int x, int y, int w, int h, int sx, int sy) {
  CSurface bitmap;
  if (!bitmap.LoadBitmap(nullptr, static_cast<UINT>(id), kKey)) return;
  m_backBuffer.BltFrom(&bitmap, x, y, w, h, sx, sy, SRCCOPY);
  PutOnView(x, y, w ? w : bitmap.GetWidth(), h ? h : bitmap.GetHeight());
}

// Copying the canvas out (GrabCanvas, SaveRegion) locks the copy and then the canvas; a surface that
// comes back into the canvas is locked before it in the same way, so that the two are never taken in
// the other order.
void CEngine::BlitIntoCanvas(CSurface* surface, int x, int y, int w, int h, int sx, int sy) {
  surface->Lock();
  m_backBuffer.BltFrom(surface, x, y, w, h, sx, sy, SRCCOPY);
  surface->Unlock();
}

void CEngine::DrawSurface(CSurface* surface, int x, int y, int w, int h, int sx, int sy) {
  if (!surface) return;
  BlitIntoCanvas(surface, x, y, w, h, sx, sy);
  PutOnView(x, y, w ? w : surface->GetWidth(), h ? h : surface->GetHeight());
}

void CEngine::ShowSurface(CSurface* surface, int x, int y, int w, int h, int sx, int sy) {
  if (!surface || !m_pView) return;
  CClientDC view(m_pView);
  surface->Draw(&view, x, y, w, h, sx, sy, SRCCOPY);
}

void CEngine::FillRect(int x, int y, int w, int h, COLORREF colour) {
  m_backBuffer.FillSolidRect(x, y, w, h, colour);
  PutOnView(x, y, w, h);
}

void CEngine::GrabCanvas(CSurface* surface, int x, int y, int w, int h) {
  if (surface) surface->BltFrom(&m_backBuffer, 0, 0, w, h, x, y, SRCCOPY);
}

int CEngine::SaveRegion(int x, int y, int w, int h) {
  std::lock_guard<std::mutex> hold(m_saveLock);
  // The stack has five places: a sixth copy is refused and the depth stays as it is.
  if (m_nSaved >= kSaveDepth) return m_nSaved;
  CSurface* copy = new CSurface;
  if (!copy->Create(24, w, h, static_cast<COLORREF>(-1))) {
    delete copy;
    return m_nSaved;
  }
  copy->BltFrom(&m_backBuffer, 0, 0, w, h, x, y, SRCCOPY);
  m_savedSurfaces[m_nSaved] = copy;
  m_savedRects[m_nSaved] = RECT{x, y, x + w, y + h};
  return ++m_nSaved;
}

int CEngine::RestoreRegion() {
  CSurface* copy = nullptr;
  RECT rect{};
  {
    // Taken off the stack under the lock: a close discarding the stack meanwhile cannot free it.
    std::lock_guard<std::mutex> hold(m_saveLock);
    if (m_nSaved == 0) return 0;
    --m_nSaved;
    copy = m_savedSurfaces[m_nSaved];
    rect = m_savedRects[m_nSaved];
    m_savedSurfaces[m_nSaved] = nullptr;
  }
  int w = rect.right - rect.left;
  int h = rect.bottom - rect.top;
  BlitIntoCanvas(copy, rect.left, rect.top, w, h, 0, 0);
  PutOnView(rect.left, rect.top, w, h);
  delete copy;
  return 1;
}

int CEngine::DiscardRegions() {
  std::lock_guard<std::mutex> hold(m_saveLock);
  int depth = m_nSaved;
  for (int i = 0; i < kSaveDepth; ++i) {
    delete m_savedSurfaces[i];
    m_savedSurfaces[i] = nullptr;
  }
  m_nSaved = 0;
  return depth;
}

// Writes with `write` into the canvas inside one bracket, and (view) the same way on the view with its
// font put back afterwards: transparent background, text mapping, the colour.
template <typename Write>
void WriteText(CSurface& canvas, CWnd* view, CFont* font, COLORREF colour, Write write) {
  canvas.BeginDraw();
  canvas.SelectFont(font);
  canvas.SetBkMode(TRANSPARENT);
  canvas.SetMapMode(MM_TEXT);
  canvas.SetTextColor(colour);
  write(canvas);
  canvas.EndDraw();
  if (!view) return;
  CClientDC dc(view);
  CFont* previous = dc.SelectObject(font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetMapMode(MM_TEXT);
  dc.SetTextColor(colour);
  write(dc);
  dc.SelectObject(previous);
}

void CEngine::Text(int x, int y, LPCSTR text, int colour, CFont* font) {
  CString line = TextOf(text);
  COLORREF colourRef = (colour >= 0 && colour < kColours) ? m_colours[colour] : m_colours[0];
  WriteText(m_backBuffer, m_pView, font, colourRef, [&](auto& target) { target.TextOut(x, y, line); });
}

void CEngine::PutText(int x, int y, LPCSTR text, int colour) { Text(x, y, text, colour, &m_fontLarge); }

void CEngine::PutSmallText(int x, int y, LPCSTR text, int colour) { Text(x, y, text, colour, &m_fontSmall); }

void CEngine::DrawTextBox(LPRECT rect, LPCSTR text, COLORREF colour, CFont* font) {
  if (!rect) return;
  WriteText(m_backBuffer, m_pView, font, colour, [&](auto& target) {
    RECT box = *rect;
    target.DrawText(CString(text ? text : ""), &box, DT_WORDBREAK | DT_NOPREFIX);
  });
}

void CEngine::DrawCenteredText(LPRECT rect, LPCSTR text, COLORREF colour, CFont* font) {
  if (!rect) return;
  // Written into the canvas only, then the rectangle is put on the view.
  WriteText(m_backBuffer, nullptr, font, colour, [&](auto& target) {
    RECT box = *rect;
    target.DrawText(CString(text ? text : ""), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  });
  PutOnView(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
}

void CEngine::DrawCaption(LPRECT rect, LPCSTR text, LPCSTR face, int size, int weight, COLORREF colour,
                          COLORREF second) {
  if (!rect) return;
  int w = rect->right - rect->left;
  int h = rect->bottom - rect->top;
  m_backBuffer.DrawGlyphText(text, rect->left, rect->top, w, h, face, size, weight, colour, second);
  PutOnView(rect->left, rect->top, w, h);
}

void CEngine::SlideCardIn(CSurface* card, int ox, int oy) {
  CSurface board;
  board.LoadBitmap(nullptr, 135u, static_cast<COLORREF>(-1));
  CSurface work(24, 325, 225, static_cast<COLORREF>(-1));
  work.BltFrom(&board, 0, 0, 325, 225, 0, 0, SRCCOPY);
  work.FillSolidRect(0, 0, 164, 600, RGB(0, 0, 0));
  // One client DC for the whole slide; a stop inside a Wait unwinds it.
  std::optional<CClientDC> view;
  if (m_pView) view.emplace(m_pView);
  int step = 0;
  for (int n = 165; n >= 5; n -= 8, ++step) {
    int f = -ox + 8 * step;
    Wait(10);
    if (card) {
      work.FillSolidRect(0, 0, 164, 600, RGB(0, 0, 0));
      if (ox + n < 165 && f > 0) work.BltFrom(card, ox + n, oy, f, card->GetHeight(), 0, 0, SRCCOPY);
    }
    if (view) work.Draw(&*view, 810, 201, 158, 225, n, 0, SRCCOPY);
  }
  if (card) {
    work.FillSolidRect(0, 0, 164, 600, RGB(0, 0, 0));
    if (165 - ox > 0) work.BltFrom(card, ox, oy, 165 - ox, card->GetHeight(), 0, 0, SRCCOPY);
  }
  if (view) work.Draw(&*view, 810, 201, 158, 225, 0, 0, SRCCOPY);
  m_backBuffer.BltFrom(&work, 810, 201, 158, 225, 0, 0, SRCCOPY);
}

void CEngine::SlideBoardIn() {
  CSurface board;
  board.LoadBitmap(nullptr, 135u, static_cast<COLORREF>(-1));
  for (int x = 960, w = 8; x >= 816; x -= 8, w += 8) {
    Wait(10);
    if (m_pView) {
      CClientDC view(m_pView);
      board.Draw(&view, x, 201, w, 225, 165, 0, SRCCOPY);
    }
  }
  if (m_pView) {
    CClientDC view(m_pView);
    board.Draw(&view, 810, 201, 158, 225, 165, 0, SRCCOPY);
  }
  m_backBuffer.BltFrom(&board, 810, 201, 158, 225, 165, 0, SRCCOPY);
}

void CEngine::RevealSnapshot() {
  LoadBackground(171);
  for (int k = 0; k <= 490; ++k) {
    if (m_pView) {
      CClientDC view(m_pView);
      if (2 * k < 600) m_snapshot.Draw(&view, 0, 2 * k, 980, 1, 0, 2 * k, SRCCOPY);
      if (599 - 2 * k >= 0) m_snapshot.Draw(&view, 0, 599 - 2 * k, 980, 1, 0, 599 - 2 * k, SRCCOPY);
    }
    Wait(5);
  }
  StopSlot(0);
}
