// What a kernel HANDLE points at inside platform/: files and threads share CloseHandle.
#pragma once

#include "platform/base/windef.h"

// Every live object is known by its address, so that a stale or foreign handle is recognised as such.
class KernelObject {
 public:
  KernelObject();
  virtual ~KernelObject();
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;
  // Releases what the object holds; answers FALSE when finishing it failed.
  virtual BOOL Close() = 0;
};

// The live object behind a handle, or null for null, INVALID_HANDLE_VALUE and anything else.
KernelObject* KernelObjectOf(HANDLE handle);
