// The guarded pattern shared by the surface's source files: the lock held for a scope, and a
// CGuardedDC for one call (the open bracket's DC when there is one).
#pragma once

#include "gfx/guarded_dc.h"
#include "gfx/surface.h"

// Holds a surface's lock for one scope, released however the scope ends.
class SurfaceLockHeld {
 public:
  explicit SurfaceLockHeld(CSurface* surface) : m_surface(surface) { m_surface->Lock(); }
  ~SurfaceLockHeld() { m_surface->Unlock(); }
  SurfaceLockHeld(const SurfaceLockHeld&) = delete;
  SurfaceLockHeld& operator=(const SurfaceLockHeld&) = delete;

 private:
  CSurface* m_surface;
};

// A BeginDraw bracket for one scope.
class SurfaceBracket {
 public:
  explicit SurfaceBracket(CSurface* surface) : m_surface(surface) { m_surface->BeginDraw(); }
  ~SurfaceBracket() { m_surface->EndDraw(); }
  SurfaceBracket(const SurfaceBracket&) = delete;
  SurfaceBracket& operator=(const SurfaceBracket&) = delete;

 private:
  CSurface* m_surface;
};

// Lock, a context for this call, the call, the context gone before the lock is released (step 5
// before step 6: while the context exists the image is selected in its DC). A call that raises
// answers the fallback.
template <class R, class Call>
R CSurface::Guarded(R fallback, Call call) {
  SurfaceLockHeld held(this);
  CGuardedDC dc;
  if (m_boundDC != nullptr) dc.BorrowFrom(m_boundDC);
  else dc.BindSurface(this);
  try {
    return call(dc);
  } catch (...) {
    return fallback;
  }
}

// The same for operations without a fallback: whatever the call raises passes on, cleaned up.
template <class Call>
void CSurface::Guarded(Call call) {
  SurfaceLockHeld held(this);
  CGuardedDC dc;
  if (m_boundDC != nullptr) dc.BorrowFrom(m_boundDC);
  else dc.BindSurface(this);
  call(dc);
}
