// The scene's forwarding operations: each passes on to the engine, or does nothing without one.
#include "engine/scene.h"

#include "engine/engine.h"
#include "platform/base/kernel.h"

// Hands a scene's calls to its engine with the arguments unchanged, testing m_pEngine on each
// call, so scene code needs no null checks of its own. Without an engine, drawing, sound and
// click-area calls are skipped and those with a result answer 0. Two operations still do something
// then: Wait sleeps, so the pacing stays, and RunningFlag answers a flag that reads 1, so loops
// that watch it go on.
void CScene::Wait(DWORD milliseconds) {
  if (m_pEngine) {
    m_pEngine->Wait(milliseconds);
  } else {
    Sleep(milliseconds);
  }
}

// The 0 answered without an engine is what CCardTable::Announce takes for a time-out, so it then
// lets the voice play on instead of cutting it as after a click.
int CScene::WaitForInput(int mask, int timeout) { return m_pEngine ? m_pEngine->WaitForInput(mask, timeout) : 0; }

// Answers the flag's address, not its value, so that a waiting loop sees a later change. The
// engine's flag is a member of the engine, so the pointer must not outlive it.
const std::atomic<int32_t>* CScene::RunningFlag() const {
  // Static, so the address stays valid after the return; const, so no caller can clear the flag
  // that scenes without an engine share.
  static const std::atomic<int32_t> kAlwaysRunning{1};
  return m_pEngine ? &m_pEngine->m_bActive : &kAlwaysRunning;
}

// The id and type are the handles for later calls. The card table passes the card number as id and
// 0x200 as type, so one card or the whole group can be addressed.
int CScene::AddClickArea(int x, int y, int w, int h, int id, int type) {
  return m_pEngine ? m_pEngine->AddClickArea(x, y, w, h, id, type) : 0;
}

void CScene::RemoveClickAreasById(int id) {
  if (m_pEngine) m_pEngine->RemoveClickAreasById(id);
}

void CScene::RemoveClickAreasByType(int type) {
  if (m_pEngine) m_pEngine->RemoveClickAreasByType(type);
}

// Acts on a whole type: Announce passes 0x200 with 0 before its popup and with 1 after it.
void CScene::EnableClickAreas(int type, int enabled) {
  if (m_pEngine) m_pEngine->EnableClickAreas(type, enabled);
}

void CScene::ResetClickAreas() {
  if (m_pEngine) m_pEngine->ResetClickAreas();
}

void CScene::ClearClickAreas(int id) {
  if (m_pEngine) m_pEngine->ClearClickAreas(id);
}

void CScene::ShowMarker(int x, int y, int which) {
  if (m_pEngine) m_pEngine->ShowMarker(x, y, which);
}

void CScene::HideMarkers(int which) {
  if (m_pEngine) m_pEngine->HideMarkers(which);
}

void CScene::LoadBackground(int id) {
  if (m_pEngine) m_pEngine->LoadBackground(id);
}

void CScene::RestoreBackground(int x, int y, int w, int h) {
  if (m_pEngine) m_pEngine->RestoreBackground(x, y, w, h);
}

void CScene::DrawShape(int x, int y, int w, int h, int colour, int shape) {
  if (m_pEngine) m_pEngine->DrawShape(x, y, w, h, colour, shape);
}

void CScene::DrawBitmap(int id, int x, int y, int w, int h, int sx, int sy) {
  if (m_pEngine) m_pEngine->DrawBitmap(id, x, y, w, h, sx, sy);
}

// The point (sx, sy) is the corner within the source picture. For card 7 on the 128 x 180 sheet,
// five to a row, the card table passes sx = (6 % 5) * 128 = 128 and sy = (6 / 5) * 180 = 180.
void CScene::DrawSurface(CSurface* surface, int x, int y, int w, int h, int sx, int sy) {
  if (m_pEngine) m_pEngine->DrawSurface(surface, x, y, w, h, sx, sy);
}

void CScene::ShowSurface(CSurface* surface, int x, int y, int w, int h, int sx, int sy) {
  if (m_pEngine) m_pEngine->ShowSurface(surface, x, y, w, h, sx, sy);
}

void CScene::FillRect(int x, int y, int w, int h, COLORREF colour) {
  if (m_pEngine) m_pEngine->FillRect(x, y, w, h, colour);
}

void CScene::GrabCanvas(CSurface* surface, int x, int y, int w, int h) {
  if (m_pEngine) m_pEngine->GrabCanvas(surface, x, y, w, h);
}

// Save before drawing over the area: RestoreRegion takes no rectangle and relies on what was saved
// here. Announce brackets its popup with the pair.
int CScene::SaveRegion(int x, int y, int w, int h) { return m_pEngine ? m_pEngine->SaveRegion(x, y, w, h) : 0; }

int CScene::RestoreRegion() { return m_pEngine ? m_pEngine->RestoreRegion() : 0; }

int CScene::DiscardRegions() { return m_pEngine ? m_pEngine->DiscardRegions() : 0; }

void CScene::PutText(int x, int y, LPCSTR text, int colour) {
  if (m_pEngine) m_pEngine->PutText(x, y, text, colour);
}

void CScene::PutSmallText(int x, int y, LPCSTR text, int colour) {
  if (m_pEngine) m_pEngine->PutSmallText(x, y, text, colour);
}

void CScene::DrawTextBox(LPRECT rect, LPCSTR text, COLORREF colour, CFont* font) {
  if (m_pEngine) m_pEngine->DrawTextBox(rect, text, colour, font);
}

void CScene::DrawCaption(LPRECT rect, LPCSTR text, LPCSTR face, int size, int weight, COLORREF colour,
                         COLORREF second) {
  if (m_pEngine) m_pEngine->DrawCaption(rect, text, face, size, weight, colour, second);
}

void CScene::SlideCardIn(CSurface* card, int ox, int oy) {
  if (m_pEngine) m_pEngine->SlideCardIn(card, ox, oy);
}

void CScene::SlideBoardIn() {
  if (m_pEngine) m_pEngine->SlideBoardIn();
}

void CScene::RevealSnapshot() {
  if (m_pEngine) m_pEngine->RevealSnapshot();
}

void CScene::PlaySlot(int slot, int mode) {
  if (m_pEngine) m_pEngine->PlaySlot(slot, mode);
}

// Takes the same slot number as PlaySlot, so a caller must remember which one it started, as
// Announce does with 5 or 8.
void CScene::StopSlot(int slot) {
  if (m_pEngine) m_pEngine->StopSlot(slot);
}
