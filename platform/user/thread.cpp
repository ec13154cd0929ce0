// Threads as MFC has them (CWinThread, AfxBeginThread, AfxEndThread, exit codes, waiting on a
// thread), CWinApp and the program's main.
#include "platform/user/user_internal.h"

#include "platform/base/files.h"
#include "platform/base/kernel.h"
#include "platform/base/kernel_object.h"
#include "platform/sound/dsound.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// What the running thread and its handle share; it outlives both.
struct ThreadShared {
  // Guards the fields below. The condition is signalled when resumed or finished turns true.
  std::mutex lock;
  std::condition_variable changed;
  bool resumed = false;
  bool finished = false;
  // A copy of the object's m_bAutoDelete taken at resume, so the runner can decide without
  // touching an object that may be gone.
  bool autoDelete = true;
  // Once true, object must not be used. Whoever sets it first, the runner or the destructor, owns
  // the deletion.
  bool objectGone = false;
  CWinThread* object = nullptr;
  DWORD exitCode = STILL_ACTIVE;
};

// The kernel handle of a thread (m_hThread): CloseHandle lets the thread run on by itself.
class ThreadHandle : public KernelObject {
 public:
  explicit ThreadHandle(std::shared_ptr<ThreadShared> shared) : m_shared(std::move(shared)) {}
  ~ThreadHandle() override { Close(); }
  // A std::thread destroyed while joinable ends the program, so it is joined if finished and
  // detached otherwise. A second call finds nothing joinable.
  BOOL Close() override {
    if (m_thread.joinable()) {
      bool finished;
      {
        std::lock_guard<std::mutex> hold(m_shared->lock);
        finished = m_shared->finished;
      }
      // A thread cannot join itself, which would happen when the runner deletes the object and its
      // destructor closes the handle.
      if (finished && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
      else m_thread.detach();
    }
    return TRUE;
  }
  std::shared_ptr<ThreadShared> m_shared;
  std::thread m_thread;
};

// Answers null for a handle of some other kernel object, so callers have to test the result.
ThreadHandle* HandleOf(HANDLE h) { return dynamic_cast<ThreadHandle*>(KernelObjectOf(h)); }

// Thrown by AfxEndThread; only the thread's start catches it, so the stack unwinds on the way.
struct ThreadExit {
  UINT code;
  bool deleteObject;
};

thread_local CWinThread* t_thread = nullptr;              // the application object on its thread
thread_local std::shared_ptr<ThreadShared> t_shared;      // a thread started by AfxBeginThread

// The CWinThread of the calling thread, if it still exists.
CWinThread* CurrentThreadObject() {
  if (t_thread) return t_thread;
  if (!t_shared) return nullptr;
  std::lock_guard<std::mutex> hold(t_shared->lock);
  return t_shared->objectGone ? nullptr : t_shared->object;
}
CWinApp* g_app = nullptr;

}  // namespace

namespace user {

bool ThreadPreTranslate(MSG* msg) {
  if (CWinThread* t = CurrentThreadObject()) return t->PreTranslateMessage(msg) != 0;
  return PreTranslate(msg);
}

// The program's focus: the sound layer is silent while no window of ours is active.
void ProgramFocusChanged(bool focused) { SetSoundFocus(focused); }

}  // namespace user

class ThreadRunner {
 public:
  static void Run(CWinThread* object, std::shared_ptr<ThreadShared> shared, DWORD id, AFX_THREADPROC proc,
                  LPVOID param) {
    // The creator has already stored this id in m_nThreadID, so it is adopted before anything here
    // can ask for one.
    user::AdoptThreadId(id);
    {
      std::unique_lock<std::mutex> hold(shared->lock);
      // The predicate lets a resume that came before the wait pass straight through.
      shared->changed.wait(hold, [&] { return shared->resumed; });
    }
    // Set only while proc runs. It tells AfxEndThread that there is a catch below it on the stack.
    t_shared = shared;
    UINT code = 0;
    bool deleteObject = true;
    try {
      code = proc(param);
    } catch (const ThreadExit& e) {
      code = e.code;
      deleteObject = e.deleteObject;
    }
    t_shared.reset();
    bool remove;
    {
      std::lock_guard<std::mutex> hold(shared->lock);
      shared->exitCode = code;
      shared->finished = true;
      // Decided and marked under the lock, so the object is not deleted twice if other code
      // destroys it.
      remove = deleteObject && shared->autoDelete && !shared->objectGone;
      if (remove) shared->objectGone = true;
    }
    shared->changed.notify_all();
    // Done after the lock is released, since the destructor takes the same non-recursive lock.
    if (remove) delete object;
  }
};

CWinThread::CWinThread() = default;

// Marks the object gone before closing the handle, so a thread that is still running will not
// delete it when it ends.
CWinThread::~CWinThread() {
  if (ThreadHandle* h = HandleOf(m_hThread)) {
    {
      std::lock_guard<std::mutex> hold(h->m_shared->lock);
      h->m_shared->objectGone = true;
    }
    CloseHandle(m_hThread);
  }
  m_hThread = nullptr;
}

DWORD CWinThread::ResumeThread() { return ::ResumeThread(m_hThread); }

// Ends when GetMessage sees WM_QUIT; the result is what ExitInstance answers, not the quit code
// directly.
int CWinThread::Run() {
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    if (!PreTranslateMessage(&msg)) DispatchMessage(&msg);
  }
  return ExitInstance();
}

BOOL CWinThread::PreTranslateMessage(MSG* msg) { return user::PreTranslate(msg); }

// The new thread always stops first at the resumed gate, so handle and id are in place before proc
// runs. With CREATE_SUSPENDED the caller opens the gate through ResumeThread. An object with
// m_bAutoDelete set may be gone at any time after that.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize, DWORD flags, void* security) {
  (void)priority;
  (void)stackSize;
  (void)security;
  if (!proc) return nullptr;
  auto* object = new CWinThread;
  object->m_proc = proc;
  object->m_param = param;
  auto shared = std::make_shared<ThreadShared>();
  shared->object = object;
  auto* handle = new ThreadHandle(shared);
  object->m_hThread = handle;
  try {
    object->m_nThreadID = user::NewThreadId();
    handle->m_thread = std::thread(ThreadRunner::Run, object, shared, object->m_nThreadID, proc, param);
  } catch (...) {
    // The handle is deleted and cleared first, so that the object's destructor finds nothing to
    // close.
    delete handle;
    object->m_hThread = nullptr;
    delete object;
    return nullptr;
  }
  if (!(flags & CREATE_SUSPENDED)) ResumeThread(handle);
  return object;
}

// On a thread not started by AfxBeginThread this ends the whole program. Otherwise it throws, so a
// catch-all in proc that does not rethrow would keep the thread running.
void AfxEndThread(UINT exitCode, BOOL deleteObject) {
  if (!t_shared) std::exit(static_cast<int>(exitCode));
  throw ThreadExit{exitCode, deleteObject != 0};
}

// Answers the earlier suspend count: 1 if this call started the thread, 0 if it was already
// released, -1 for a handle that is no thread. Suspends are not counted beyond that.
DWORD ResumeThread(HANDLE thread) {
  ThreadHandle* h = HandleOf(thread);
  if (!h) return static_cast<DWORD>(-1);
  bool was;
  {
    std::lock_guard<std::mutex> hold(h->m_shared->lock);
    was = h->m_shared->resumed;
    // The auto-delete choice is taken as the thread starts: callers set it between the suspended
    // creation and this call.
    if (!was && h->m_shared->object && !h->m_shared->objectGone) {
      h->m_shared->autoDelete = h->m_shared->object->m_bAutoDelete != 0;
    }
    h->m_shared->resumed = true;
  }
  h->m_shared->changed.notify_all();
  return was ? 0 : 1;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD code) {
  ThreadHandle* h = HandleOf(thread);
  if (!h || !code) return FALSE;
  std::lock_guard<std::mutex> hold(h->m_shared->lock);
  *code = h->m_shared->finished ? h->m_shared->exitCode : STILL_ACTIVE;
  return TRUE;
}

// Only thread handles can be waited on here. A timeout of 0 just polls.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  ThreadHandle* h = HandleOf(handle);
  if (!h) return WAIT_FAILED;
  // This reference keeps the state alive if the handle is closed during the wait.
  std::shared_ptr<ThreadShared> s = h->m_shared;
  std::unique_lock<std::mutex> hold(s->lock);
  if (milliseconds == INFINITE) {
    s->changed.wait(hold, [&] { return s->finished; });
    return WAIT_OBJECT_0;
  }
  return s->changed.wait_for(hold, std::chrono::milliseconds(milliseconds), [&] { return s->finished; }) ? WAIT_OBJECT_0
                                                                                                        : WAIT_TIMEOUT;
}

// ---- The application ----------------------------------------------------------------------------

CWinApp::CWinApp(LPCSTR appName) : m_pszAppName(appName) {
  g_app = this;
  m_hInstance = AfxGetInstanceHandle();
}

CWinApp::~CWinApp() {
  // A later application object may have taken the place, and then it stays.
  if (g_app == this) g_app = nullptr;
}

HICON CWinApp::LoadIcon(UINT id) const { return ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(id)); }
HCURSOR CWinApp::LoadCursor(UINT id) const { return ::LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(id)); }

CWinApp* AfxGetApp() { return g_app; }

// The thread's own main window comes first; a thread without one gets the application's.
CWnd* AfxGetMainWnd() {
  CWinThread* t = CurrentThreadObject();
  if (t && t->m_pMainWnd) return t->m_pMainWnd;
  return g_app ? g_app->m_pMainWnd : nullptr;
}

void AfxEnableControlContainer() {}

int AfxWinMain() {
  if (!HasDisplay()) {
    std::fprintf(stderr, "hotarubi: no display to show the game on (video driver: %s)\n",
                 SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none");
    return 1;
  }
  CWinApp* app = AfxGetApp();
  if (!app) return 1;
  // Set before InitInstance, so code it calls already finds the application as this thread's
  // object.
  t_thread = app;
  app->m_nThreadID = GetCurrentThreadId();
  // Run is expected to call ExitInstance itself, as CWinThread::Run does, so a failed InitInstance
  // calls it here instead.
  int code = app->InitInstance() ? app->Run() : app->ExitInstance();
  for (user::Window* top : user::TopLevels()) {
    if (user::Find(top->Handle())) DestroyWindow(top->Handle());
  }
  t_thread = nullptr;
  return code;
}
