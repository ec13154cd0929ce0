// CGameFlow: the top-level scene — the title, the New-Year greeting, the main menu and its yes/no
// question, and the match or study scene that a confirmed choice runs on the game thread's stack.
#pragma once

#include "engine/scene.h"
#include "gfx/surface.h"

#include <atomic>
#include <cstdint>
#include <functional>

// 1 from program start until the game flow has no greeting (left) to show; the main window offers its
// welcome dialog only once this is 0.
extern std::atomic<int32_t> g_bGreetingPending;

// The five icons of the main menu; the value is the id of the icon's click area.
enum MenuChoice {
  kMenuDeck1 = 1,
  kMenuDeck2 = 2,
  kMenuDeck3 = 3,
  kMenuDeck4 = 4,
  kMenuStudy = 5,
};

// The greeting is due from 1 to 7 January (month 1..12, day 1..31).
bool NewYearGreetingDue(int month, int day);
// The same for today's local date; false when the date cannot be had.
bool NewYearGreetingDueToday();

// Waits for a click on a menu icon and answers its id. The prompt voice starts at once and again after
// every 20 seconds without a click; prompt(true) starts it, prompt(false) stops it.
int WaitForMenuChoice(CScene* scene, const std::function<void(bool)>& prompt);

class CGameFlow : public CScene {
 public:
  explicit CGameFlow(CEngine* engine);
  ~CGameFlow() override;

  void Run() override;
  void OnLButtonDown(int flags, int x, int y) override;
  void OnLButtonUp(int flags, int x, int y) override;
  void OnMouseMove(int flags, int x, int y) override;
  void OnRButtonDown(int flags, int x, int y) override;
  void OnRButtonUp(int flags, int x, int y) override;
  void OnKeyDown(int key, int repeat, int keyData) override;
  void OnTimer(int id) override;
  int IsOverClickable(int x, int y) override;
  void OnStop() override;
  void Exit() override;
  int Poll(int mask, int elapsed) override;

  CSurface m_menuPicture;
  // The scene that receives forwarded input; null while the title and menu are in front. Written by
  // the game thread only, read by the window thread.
  std::atomic<CScene*> m_pSubScene{nullptr};

 private:
  void DrawTitle();
  void ShowGreeting();
  // The yes/no question after a choice; true for はい.
  bool Confirm(int choice);
  void RunMatch();
  void RunStudy();
  // Puts the scene in front, runs it and takes it away again, also when the thread is stopped inside.
  void RunSubScene(CScene& scene);
  void Caption(int x, int y, int w, int h, LPCSTR text, int size, COLORREF colour);
};
