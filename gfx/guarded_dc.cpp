// CGuardedDC: a device context that lives for one surface operation (or one BeginDraw bracket) and puts
// back every object it selected when it ends.
#include "gfx/guarded_dc.h"

#include "gfx/surface.h"

CGuardedDC::~CGuardedDC() {
  if (!m_ownsDC) {
    // Selections made through a borrowed handle stay; the lender puts them back when it ends.
    HDC borrowed = Detach();
    if (m_lender != nullptr && borrowed != nullptr) m_lender->Attach(borrowed);
    return;
  }
  if (m_hDC == nullptr) return;
  if (m_bitmapSelected) CDC::SelectObject(m_initialBitmap);
  if (m_penSelected) CDC::SelectObject(m_initialPen);
  if (m_brushSelected) CDC::SelectObject(m_initialBrush);
  if (m_fontSelected) CDC::SelectObject(m_initialFont);
  RestoreDC(m_savedState);
  DeleteDC();
}

void CGuardedDC::BindSurface(CSurface* surface) {
  // Without an image there is no DC at all, so every call on the context fails the way GDI fails.
  if (surface == nullptr || surface->GetSafeHandle() == nullptr) return;
  // A memory DC like the screen's; our screen is a 24-bit desktop, so no desktop window is needed.
  if (!CreateCompatibleDC(nullptr)) return;
  m_savedState = SaveDC();
  m_initialBitmap = CDC::SelectObject(static_cast<CGdiObject*>(surface));
  m_bitmapSelected = TRUE;
  m_ownsDC = TRUE;
  CDC::SetMapMode(MM_TEXT);
}

void CGuardedDC::BorrowFrom(CDC* lender) {
  if (lender != nullptr) Attach(lender->Detach());
  m_ownsDC = FALSE;
  m_lender = lender;
  CDC::SetMapMode(MM_TEXT);
}

CGdiObject* CGuardedDC::SelectByRule(CGdiObject* object, CGdiObject*& initial, BOOL& selected) {
  if (selected) CDC::SelectObject(initial);
  selected = TRUE;
  initial = CDC::SelectObject(object);
  return initial;
}

CFont* CGuardedDC::SelectObject(CFont* font) {
  return static_cast<CFont*>(SelectByRule(font, m_initialFont, m_fontSelected));
}

int CGuardedDC::SelectRegion(CRgn* region) { return CDC::SelectObject(region); }

CGdiObject* CGuardedDC::SelectBitmap(CBitmap* bitmap) {
  return SelectByRule(bitmap, m_initialBitmap, m_bitmapSelected);
}

CGdiObject* CGuardedDC::SelectBrush(CBrush* brush) { return SelectByRule(brush, m_initialBrush, m_brushSelected); }

CGdiObject* CGuardedDC::SelectPen(CPen* pen) { return SelectByRule(pen, m_initialPen, m_penSelected); }
