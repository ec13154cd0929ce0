// Clickable areas, the four blinking markers, and the input the view forwards to the current scene.
#include "engine/engine.h"

#include "platform/user/afxwin.h"

namespace {

// The id is a single bit, and the type repeats that bit together with the shared bit 0x0800.
// WaitForInput tests its mask against the type, so a mask of 0x0800 accepts a click on whichever
// marker, while 0x8000 accepts the first one alone.
struct Marker {
  int id;
  int type;
};
constexpr Marker kMarkerKinds[CEngine::kMarkers] = {{0x8000, 0x8800}, {0x4000, 0x4800}, {0x2000, 0x2800}, {0x1000, 0x1800}};

// The marker a selector names: 0..3 or its id bit alone; -1 for anything else.
int MarkerOfSelector(int which) {
  for (int k = 0; k < CEngine::kMarkers; ++k) {
    if (which == k || which == kMarkerKinds[k].id) return k;
  }
  return -1;
}

// A zero type is what marks a slot as free, so it is cleared first: from then on FindClickArea on
// the window thread passes the slot over.
void FreeArea(ClickArea& area) {
  area.type = 0;
  area.id = 0;
  area.enabled = 1;
}

bool Contains(const ClickArea& area, int x, int y) {
  return area.left.load() <= x && x < area.right.load() && area.top.load() <= y && y < area.bottom.load();
}

}  // namespace

// Takes the first free slot and answers its index, or -1 when all are taken.
int CEngine::AddClickArea(int x, int y, int w, int h, int id, int type) {
  for (int i = 0; i < kClickAreas; ++i) {
    ClickArea& area = m_clickAreas[i];
    if (area.type.load() != 0) continue;
    // The stored right and bottom are excluded by the containment test: one pixel fewer each way.
    area.left = x;
    area.top = y;
    // With x = 10 and w = 32 this stores 41, so columns 10 to 40 react.
    area.right = x + w - 1;
    area.bottom = y + h - 1;
    area.id = id;
    area.enabled = 1;
    // Stored last: a non-zero type puts the area in use, and the window thread must not find it
    // before its rectangle and id are in place.
    area.type = type;
    return i;
  }
  return -1;
}

void CEngine::RemoveClickAreasById(int id) {
  for (ClickArea& area : m_clickAreas) {
    if (area.id.load() == id) FreeArea(area);
  }
}

void CEngine::RemoveClickAreasByType(int type) {
  for (ClickArea& area : m_clickAreas) {
    // 256 stands for every area in use; other values must equal the whole type, not just share a
    // bit, so 0x0800 does not match a marker's 0x8800.
    if (type == 256 ? area.type.load() != 0 : area.type.load() == type) FreeArea(area);
  }
}

void CEngine::EnableClickAreas(int type, int enabled) {
  for (ClickArea& area : m_clickAreas) {
    if (type == 256 ? area.type.load() != 0 : area.type.load() == type) area.enabled = enabled;
  }
}

void CEngine::ResetClickAreas() {
  for (ClickArea& area : m_clickAreas) FreeArea(area);
}

// A non-zero id frees the areas carrying it; 0 frees those whose type is exactly 512.
void CEngine::ClearClickAreas(int id) {
  if (id != 0) {
    RemoveClickAreasById(id);
    return;
  }
  for (ClickArea& area : m_clickAreas) {
    if (area.type.load() == 512) FreeArea(area);
  }
}

// Where areas overlap, the lowest slot wins; since freed slots are reused, that need not be the
// area added first.
int CEngine::FindClickArea(int x, int y) {
  for (int i = 0; i < kClickAreas; ++i) {
    const ClickArea& area = m_clickAreas[i];
    if (area.type.load() != 0 && area.enabled.load() != 0 && Contains(area, x, y)) return i;
  }
  return -1;
}

void CEngine::HitTestClick(int x, int y) {
  if (!m_bActive.load()) return;
  int index = FindClickArea(x, y);
  if (index < 0) return;
  const ClickArea& area = m_clickAreas[index];
  m_lastClick.left = area.left.load();
  m_lastClick.top = area.top.load();
  m_lastClick.right = area.right.load();
  m_lastClick.bottom = area.bottom.load();
  m_lastClick.id = area.id.load();
  // The type goes last because WaitForInput polls it and then reads the id, which must already
  // belong to this click.
  m_lastClick.type = area.type.load();
  PlaySlot(6, 0);
}

void CEngine::ShowMarker(int x, int y, int which) {
  int k = MarkerOfSelector(which);
  if (k < 0) return;
  if (m_pView) {
    CClientDC view(m_pView);
    // The badge goes on the view only; the canvas keeps the picture beneath, which OnTimer and
    // HideMarkers copy back to erase it.
    m_badges[k].Draw(&view, x, y, 32, 32, 0, 0, SRCCOPY);
  }
  m_markerArea[k] = AddClickArea(x, y, 32, 32, kMarkerKinds[k].id, kMarkerKinds[k].type);
  // Phase 1 makes the next tick draw the badge again, so a new marker is first blanked on the
  // second tick.
  m_bMarkerPhase = 1;
  if (m_pView) m_pView->SetTimer(1, 500, nullptr);
}

// Takes an index 0..3 or a union of id bits: 0xC000 hides the first two markers.
void CEngine::HideMarkers(int which) {
  for (int k = 0; k < kMarkers; ++k) {
    int index = m_markerArea[k].load();
    if (index < 0 || !(which == k || (which & kMarkerKinds[k].id))) continue;
    if (m_pView) {
      m_pView->KillTimer(1);
      CClientDC view(m_pView);
      int x = m_clickAreas[index].left.load();
      int y = m_clickAreas[index].top.load();
      m_backBuffer.Draw(&view, x, y, 32, 32, x, y, SRCCOPY);
    }
    // Given up before the area is freed, so that OnTimer does not follow the index into a slot
    // that has been reused.
    m_markerArea[k] = -1;
    RemoveClickAreasById(kMarkerKinds[k].id);
  }
}

void CEngine::OnLButtonDown(int flags, int x, int y) {
  if (Usable()) m_pScene.load()->OnLButtonDown(flags, x, y);
}

void CEngine::OnLButtonUp(int flags, int x, int y) {
  if (!Usable()) return;
  // The click is recorded before the scene's handler runs, so the handler already finds it in
  // m_lastClick.
  HitTestClick(x, y);
  m_pScene.load()->OnLButtonUp(flags, x, y);
}

void CEngine::OnMouseMove(int flags, int x, int y) {
  if (Usable()) m_pScene.load()->OnMouseMove(flags, x, y);
}

void CEngine::OnRButtonDown(int flags, int x, int y) {
  if (Usable()) m_pScene.load()->OnRButtonDown(flags, x, y);
}

void CEngine::OnRButtonUp(int flags, int x, int y) {
  if (!Usable()) return;
  HitTestClick(x, y);
  m_pScene.load()->OnRButtonUp(flags, x, y);
}

void CEngine::OnKeyDown(int key, int repeat, int keyData) {
  if (Usable()) m_pScene.load()->OnKeyDown(key, repeat, keyData);
}

void CEngine::OnTimer(int id) {
  if (!Usable()) return;
  bool anyShown = false;
  for (const auto& area : m_markerArea) anyShown = anyShown || area.load() >= 0;
  if (id == 1 && anyShown && m_pView) {
    CClientDC view(m_pView);
    for (int k = 0; k < kMarkers; ++k) {
      int index = m_markerArea[k].load();
      if (index < 0) continue;
      int x = m_clickAreas[index].left.load();
      int y = m_clickAreas[index].top.load();
      if (m_bMarkerPhase.load()) {
        m_badges[k].Draw(&view, x, y, 32, 32, 0, 0, SRCCOPY);
      } else {
        m_backBuffer.Draw(&view, x, y, 32, 32, x, y, SRCCOPY);
      }
    }
    // One phase serves all markers, so they blink in step.
    m_bMarkerPhase = m_bMarkerPhase.load() ? 0 : 1;
  }
  m_pScene.load()->OnTimer(id);
}

BOOL CEngine::OnSetCursor(CWnd*, UINT hitTest, UINT) {
  if (!m_bActive.load()) return FALSE;
  HCURSOR cursor = m_hArrowCursor;
  CScene* scene = m_pScene.load();
  if (m_bWaitingForInput.load() && hitTest == HTCLIENT && m_pView) {
    POINT point;
    GetCursorPos(&point);
    m_pView->ScreenToClient(&point);
    // Areas are kept in view coordinates, hence the conversion from screen coordinates above; a
    // scene can add clickable places of its own through IsOverClickable.
    if (FindClickArea(point.x, point.y) >= 0 || (scene && scene->IsOverClickable(point.x, point.y))) {
      cursor = m_hHandCursor;
    }
  }
  SetCursor(cursor);
  return TRUE;
}

void CEngine::RepaintAll() {
  if (!m_bActive.load() || !m_pView || !m_pView->IsWindowVisible()) return;
  CClientDC view(m_pView);
  m_backBuffer.Draw(&view, 0, 0, m_backBuffer.GetWidth(), m_backBuffer.GetHeight(), 0, 0, SRCCOPY);
}

// Copies from the canvas, which holds no badges: a marker inside the rectangle reappears at the
// next tick that draws it.
void CEngine::RepaintRect(int left, int top, int right, int bottom) {
  if (!m_bActive.load() || !m_pView || !m_pView->IsWindowVisible()) return;
  if (right <= left || bottom <= top) return;
  CClientDC view(m_pView);
  m_backBuffer.Draw(&view, left, top, right - left, bottom - top, left, top, SRCCOPY);
}
