// The game as the player meets it: title, greeting, menu, question, and the match or study scene.
#include "game/game_flow.h"

#include "engine/engine.h"
#include "game/card_table.h"
#include "game/match_scene.h"
#include "game/study_scene.h"
#include "sound/cues.h"

#include <ctime>

// Runs the game thread's endless round of title, menu, yes/no question and sub-scene, and passes
// window input on to the sub-scene in front. Run draws the title once, keeps a snapshot of it,
// then waits for an icon, has the choice confirmed and runs a match or study scene on its own
// stack. The atomic pointer m_pSubScene joins the two threads: it is set only while such a scene
// runs, and while it is null the forwarding handlers do nothing or answer 0.
std::atomic<int32_t> g_bGreetingPending{1};

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kMenuYellow = RGB(245, 199, 10);
constexpr int kIconType = 100;
constexpr int kYes = 0x8000;
constexpr int kNo = 0x4000;
constexpr int kMenuPromptMs = 20000;

// The five icons of bitmap 170 as it is drawn at (191, 190): four decks, then the hiragana study.
struct IconArea {
  int x, y, w, h, id;
};
constexpr IconArea kIcons[] = {
    {195, 190, 92, 120, kMenuDeck1},  {302, 190, 100, 120, kMenuDeck2}, {423, 190, 94, 120, kMenuDeck3},
    {531, 190, 124, 120, kMenuDeck4}, {667, 190, 112, 120, kMenuStudy},
};

// Clears the current sub-scene when it goes out of scope, before the scene itself is destroyed.
class CSubSceneInFront {
 public:
  // The scene must be fully built before it is stored here, because the window thread may forward
  // input to it from this moment on.
  CSubSceneInFront(std::atomic<CScene*>& slot, CScene* scene) : m_slot(slot) { m_slot.store(scene); }
  ~CSubSceneInFront() { m_slot.store(nullptr); }
  CSubSceneInFront(const CSubSceneInFront&) = delete;
  CSubSceneInFront& operator=(const CSubSceneInFront&) = delete;

 private:
  std::atomic<CScene*>& m_slot;
};

}  // namespace

bool NewYearGreetingDue(int month, int day) { return month == 1 && day >= 1 && day <= 7; }

bool NewYearGreetingDueToday() {
  std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) return false;
  // Only the game thread asks for the local date.
  const std::tm* local = std::localtime(&now);
  if (!local) return false;
  // tm_mon counts from 0, so January arrives as 0 and is passed as 1; tm_mday already counts from
  // 1.
  return NewYearGreetingDue(local->tm_mon + 1, local->tm_mday);
}

int WaitForMenuChoice(CScene* scene, const std::function<void(bool)>& prompt) {
  int choice = 0;
  // A wait that times out answers 0 and brings the prompt round again. The icons' click areas must
  // already be registered under kIconType.
  while (choice == 0) {
    prompt(true);
    choice = scene->WaitForInput(kIconType, kMenuPromptMs);
    // Runs after a click too, so the menu voice does not carry on into the question's voice.
    prompt(false);
  }
  return choice;
}

CScene* CreateTopLevelScene(CEngine* engine) { return new CGameFlow(engine); }

CGameFlow::CGameFlow(CEngine* engine) : CScene(engine) {
  m_menuPicture.LoadBitmap(nullptr, 170u, kMagenta);
  LoadSharedPictures();
}

CGameFlow::~CGameFlow() { m_menuPicture.Destroy(); }

void CGameFlow::Caption(int x, int y, int w, int h, LPCSTR text, int size, COLORREF colour) {
  RECT box = {x + 1, y, x + w + 1, y + h};
  DrawCaption(&box, text, "ＭＳ ゴシック", size, 600, colour, RGB(128, 128, 128));
}

void CGameFlow::Run() {
  bool greetingDue = NewYearGreetingDueToday();
  // With no greeting due the flag drops at once; otherwise ShowGreeting clears it when the picture
  // has gone.
  if (!greetingDue) g_bGreetingPending = 0;

  PlaySlot(kSlotTitleMusic, -1);
  DrawTitle();

  for (;;) {
    RestoreBackground(0, 320, 980, 150);
    Caption(0, 328, 980, 40, "なにをしてあそぶかの？", 30, kMenuYellow);
    Caption(0, 360, 980, 40, "５つのなかからえらんでちょ。", 30, kMenuYellow);
    for (const IconArea& icon : kIcons) AddClickArea(icon.x, icon.y, icon.w, icon.h, icon.id, kIconType);

    if (greetingDue) {
      ShowGreeting();
      greetingDue = false;
    }

    int choice = WaitForMenuChoice(this, [this](bool start) {
      if (start) {
        PlaySlot(kSlotMenuVoice, 0);
      } else {
        StopSlot(kSlotMenuVoice);
      }
    });
    ResetClickAreas();
    RestoreBackground(200, 290, 700, 150);
    // After a "no" the title is still on the canvas, so the reload below is not needed.
    if (!Confirm(choice)) continue;

    if (choice == kMenuStudy) {
      RunStudy();
    } else {
      RunMatch();
    }
    // The sub-scene may have loaded its own background, as the match does with 173;
    // RestoreBackground needs the title's again.
    LoadBackground(171);
    if (m_pEngine) DrawSurface(&m_pEngine->m_snapshot, 0, 0, 0, 0, 0, 0);
  }
}

void CGameFlow::DrawTitle() {
  LoadBackground(171);
  RestoreBackground(0, 0, 980, 600);
  DrawBitmap(133, 170, 60, 0, 0, 0, 0);
  // A missing picture counts as width 0. A width of 598 gives (980 - 598) / 2 = 191, the x that
  // kIcons is laid out for.
  int width = m_menuPicture.IsValid() ? m_menuPicture.GetWidth() : 0;
  DrawSurface(&m_menuPicture, (980 - width) / 2, 190, 0, 0, 0, 0);
  Caption(0, 470, 980, 40, "Copyright (C) AOBA-SOFT  All rights reserved.", 30, RGB(0, 0, 192));
  Caption(270, 520, 400, 24, "絵：縁側スタジオ", 24, RGB(255, 128, 64));
  Caption(270, 550, 400, 24, "声：縁側スタジオ", 24, RGB(255, 128, 64));
  // Grabbed before any menu text is drawn, so Run can put back a title without old prompts.
  if (m_pEngine) GrabCanvas(&m_pEngine->m_snapshot, 0, 0, 980, 600);
}

void CGameFlow::ShowGreeting() {
  CSurface greeting;
  int w = 0;
  int h = 0;
  if (greeting.LoadBitmap(nullptr, 267u, static_cast<COLORREF>(-1)) && greeting.IsValid()) {
    w = greeting.GetWidth();
    h = greeting.GetHeight();
  }
  int x = (980 - w) / 2;
  int y = (600 - h) / 2;
  SaveRegion(x, y, w, h);
  DrawSurface(&greeting, x, y, w, h, 0, 0);
  Wait(5000);
  RestoreRegion();
  g_bGreetingPending = 0;
}

bool CGameFlow::Confirm(int choice) {
  bool study = choice == kMenuStudy;
  LPCSTR note = study ? "ひらがなと、ことわざの勉強ができるんじゃ。" : "じつは、ほたるびカルタしか無いんじゃ。";
  LPCSTR question = study ? "ほんとに勉強するかの？" : "ほんとに遊ぶかの？";
  int prompt = study ? kSlotStudyQuestion : kSlotDeckQuestion;
  PlaySlot(prompt, 0);

  Caption(0, 328, 980, 40, note, 30, kMenuYellow);
  Caption(0, 360, 980, 40, question, 30, kMenuYellow);
  Caption(0, 412, 980, 40, "はい　　　いいえ", 30, kMenuYellow);
  ShowMarker(430, 420, kYes);
  ShowMarker(616, 420, kNo);
  // The words carry the same ids as the markers beside them, and both types overlap the mask
  // 0xf000, so either one answers the question.
  AddClickArea(363, 422, 60, 30, kYes, 0x8800);
  AddClickArea(518, 422, 100, 30, kNo, 0x4800);

  int answer = WaitForInput(0xf000, 0);
  StopSlot(prompt);
  HideMarkers(0xf000);
  RemoveClickAreasById(kYes);
  RemoveClickAreasById(kNo);
  // Any answer other than kYes counts as no.
  return answer == kYes;
}

void CGameFlow::RunMatch() {
  StopSlot(kSlotTitleMusic);
  // Every deck icon plays deck 1: the only deck whose pictures the program carries.
  CMatchScene match(m_pEngine);
  match.m_deck = 1;
  RunSubScene(match);
}

void CGameFlow::RunStudy() {
  StopSlot(kSlotTitleMusic);
  CStudyScene study(m_pEngine);
  RunSubScene(study);
}

void CGameFlow::RunSubScene(CScene& scene) {
  {
    // The callers build the scene before this guard and destroy it after, so the pointer is
    // cleared while the scene still exists.
    CSubSceneInFront front(m_pSubScene, &scene);
    scene.Run();
  }
  StopSlot(0);
  // Pairs with the StopSlot(kSlotTitleMusic) in RunMatch and RunStudy.
  PlaySlot(kSlotTitleMusic, -1);
}

// ---- Forwarding to the scene in front (window thread) --------------------------------------------

void CGameFlow::OnLButtonDown(int flags, int x, int y) {
  if (CScene* scene = m_pSubScene.load()) scene->OnLButtonDown(flags, x, y);
}

void CGameFlow::OnLButtonUp(int flags, int x, int y) {
  if (CScene* scene = m_pSubScene.load()) scene->OnLButtonUp(flags, x, y);
}

void CGameFlow::OnMouseMove(int flags, int x, int y) {
  if (CScene* scene = m_pSubScene.load()) scene->OnMouseMove(flags, x, y);
}

void CGameFlow::OnRButtonDown(int flags, int x, int y) {
  if (CScene* scene = m_pSubScene.load()) scene->OnRButtonDown(flags, x, y);
}

void CGameFlow::OnRButtonUp(int flags, int x, int y) {
  if (CScene* scene = m_pSubScene.load()) scene->OnRButtonUp(flags, x, y);
}

void CGameFlow::OnKeyDown(int key, int repeat, int keyData) {
  if (CScene* scene = m_pSubScene.load()) scene->OnKeyDown(key, repeat, keyData);
}

void CGameFlow::OnTimer(int id) {
  if (CScene* scene = m_pSubScene.load()) scene->OnTimer(id);
}

int CGameFlow::IsOverClickable(int x, int y) {
  CScene* scene = m_pSubScene.load();
  return scene ? scene->IsOverClickable(x, y) : 0;
}

void CGameFlow::OnStop() {
  if (CScene* scene = m_pSubScene.load()) scene->OnStop();
}

// The pictures are shared with the game thread's drawing, so they go only once that thread has ended.
void CGameFlow::Exit() {
  ReleasePictureCache();
  m_menuPicture.Destroy();
}

int CGameFlow::Poll(int mask, int elapsed) {
  CScene* scene = m_pSubScene.load();
  // This is how the match's computer opponent gets its turns: its Poll answers with the computer's
  // moves.
  return scene ? scene->Poll(mask, elapsed) : 0;
}
