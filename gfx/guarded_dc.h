// CGuardedDC: a device context that lives for one surface operation (or one BeginDraw bracket) and puts
// back every object it selected when it ends.
#pragma once

#include "platform/gdi/afxgdi.h"

class CSurface;

class CGuardedDC : public CDC {
 public:
  CGuardedDC() = default;
  ~CGuardedDC() override;
  CGuardedDC(const CGuardedDC&) = delete;
  CGuardedDC& operator=(const CGuardedDC&) = delete;

  // Its own memory DC with the surface's image selected (the image's previous DC must have let it go).
  void BindSurface(CSurface* surface);
  // The lender's DC handle for the life of this context; the lender gets it back at the end.
  void BorrowFrom(CDC* lender);

  // Select rule: the first selection of a kind records the object it displaced (the DC's initial one);
  // a later selection of that kind first puts the initial object back. Each answers the initial object.
  using CDC::SelectObject;
  CFont* SelectObject(CFont* font) override;
  virtual int SelectRegion(CRgn* region);
  virtual CGdiObject* SelectBitmap(CBitmap* bitmap);
  virtual CGdiObject* SelectBrush(CBrush* brush);
  virtual CGdiObject* SelectPen(CPen* pen);

  CGdiObject* InitialBitmap() const { return m_initialBitmap; }
  BOOL OwnsDC() const { return m_ownsDC; }

 private:
  CGdiObject* SelectByRule(CGdiObject* object, CGdiObject*& initial, BOOL& selected);

  int m_savedState = 0;
  BOOL m_ownsDC = FALSE;
  CDC* m_lender = nullptr;
  CGdiObject* m_initialPen = nullptr;
  CGdiObject* m_initialBrush = nullptr;
  CGdiObject* m_initialFont = nullptr;
  CGdiObject* m_initialBitmap = nullptr;
  BOOL m_penSelected = FALSE;
  BOOL m_brushSelected = FALSE;
  BOOL m_fontSelected = FALSE;
  BOOL m_bitmapSelected = FALSE;
};
