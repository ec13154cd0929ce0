// Device contexts that draw into something other than a selected bitmap: a window's backing store.
// The window layer makes them; the GDI layer draws through them like through any DC.
#pragma once

#include "platform/base/windef.h"

#include <memory>

// What a target DC needs from its owner. Every drawing call on the DC runs between Lock and Unlock
// (so another thread presenting the backing store sees whole operations), and reports afterwards
// the rectangle of the backing store that it may have changed.
class DcTarget {
 public:
  virtual ~DcTarget() = default;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  virtual void Touched(const RECT& backingRect) = 0;
};

// A DC over the DIB section `backing` (the top-level window's store): logical (0, 0) is the backing
// pixel `origin` (a child window's place inside its top-level window), and drawing is clipped to
// `clip`, given in backing coordinates. DeleteDC (or ReleaseDC through the window layer) frees it;
// the backing bitmap stays the caller's.
HDC CreateTargetDC(HBITMAP backing, POINT origin, const RECT& clip, std::shared_ptr<DcTarget> target);
