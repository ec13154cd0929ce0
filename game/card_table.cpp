// The card table: card list and counts, card pictures, the score board, the announcement popup,
// the reader thread, and the program-wide picture cache.
#include "game/card_table.h"

#include "content/deck.h"
#include "engine/scene.h"
#include "platform/base/crt.h"
#include "platform/base/kernel.h"
#include "platform/user/afxwin.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <climits>

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kNoColour = CLR_INVALID;

constexpr int kCachedIds[] = {205, 208, 214, 215, 217, 218, 280, 281, 282};
constexpr int kCachedCount = static_cast<int>(sizeof(kCachedIds) / sizeof(kCachedIds[0]));

// The cache lives to the end of the process and is emptied by ReleasePictureCache; it is never torn
// down by static destruction, which may come after the drawing layer's own tables are gone.
CSurface* CacheSurfaces() {
  static CSurface* surfaces = new CSurface[kCachedCount];
  return surfaces;
}

int CacheSlot(int id) {
  for (int k = 0; k < kCachedCount; ++k) {
    if (kCachedIds[k] == id) return k;
  }
  return -1;
}

// The width of the turning card at each frame: the back shrinks along it, the face grows back.
constexpr int kTurnWidths[] = {150, 146, 140, 128, 114, 96, 74, 50, 26, 2};
constexpr int kTurnSteps = static_cast<int>(sizeof(kTurnWidths) / sizeof(kTurnWidths[0]));

constexpr const char* kFullWidthDigits[10] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};

// A 150 x 210 24-bit copy of a cached picture (left as created when the picture is missing).
void PrepareCard(CSurface& card, int id) {
  card.Create(24, 150, 210, kNoColour);
  CSurface* picture = CachedPicture(id);
  if (picture->IsValid()) card.BltFrom(picture, 0, 0, 150, 210, 0, 0, SRCCOPY);
}

// Sleeps `milliseconds` in pieces of at most 50 ms for as long as keep() holds; false when it stopped.
template <typename Keep>
bool SleepWhile(int milliseconds, Keep keep) {
  for (; milliseconds > 0; milliseconds -= 50) {
    if (!keep()) return false;
    Sleep(milliseconds < 50 ? milliseconds : 50);
  }
  return keep();
}

}  // namespace

// ---- The picture cache ----------------------------------------------------------------------------

CSurface* CachedPicture(int id) {
  int slot = CacheSlot(id);
  // Every id that is not listed answers the red cross.
  if (slot < 0) slot = CacheSlot(217);
  return &CacheSurfaces()[slot];
}

void LoadCachedPicture(int id, COLORREF key) {
  int slot = CacheSlot(id);
  if (slot < 0) return;
  CacheSurfaces()[slot].LoadBitmap(nullptr, static_cast<UINT>(id), key);
}

void LoadSharedPictures() {
  LoadCachedPicture(205, kNoColour);
  LoadCachedPicture(208, kNoColour);
  LoadCachedPicture(214, kNoColour);
  LoadCachedPicture(215, kNoColour);
  LoadCachedPicture(217, kMagenta);
  LoadCachedPicture(218, kMagenta);
}

void LoadDeckPictures(int deck) {
  CachedPicture(280)->Destroy();
  CachedPicture(281)->Destroy();
  CachedPicture(282)->Destroy();
  const DeckDescriptor* descriptor = FindDeck(deck);
  if (!descriptor) return;
  CachedPicture(282)->LoadBitmap(nullptr, descriptor->largeSheet, kNoColour);
  CachedPicture(280)->LoadBitmap(nullptr, descriptor->mediumSheet, kNoColour);
  CachedPicture(281)->LoadBitmap(nullptr, descriptor->smallSheet, kNoColour);
}

void ReleasePictureCache() {
  for (int k = 0; k < kCachedCount; ++k) CacheSurfaces()[k].Destroy();
}

// ---- Layout rules ---------------------------------------------------------------------------------

int CardCharCount(const CString columns[3]) {
  return columns[0].GetLength() / 2 + columns[1].GetLength() / 2 + columns[2].GetLength() / 2;
}

bool LayoutCardChar(const CString columns[3], int i, CardCharBox& box) {
  int n[3] = {columns[0].GetLength() / 2, columns[1].GetLength() / 2, columns[2].GetLength() / 2};
  // The deck never has an empty first column; such a text is not written at all.
  if (n[0] == 0) return false;
  if (i < 0 || i >= n[0] + n[1] + n[2]) return false;
  int column = 0;
  int k = i;
  while (k >= n[column]) k -= n[column++];

  int h = 0;
  int g = 0;
  if (n[1] == 0 && n[2] == 0) {
    h = 170 / n[0];
    if (h >= 40) {
      h = 40;
      g = 30;
    } else {
      g = h > 30 ? 30 : h - 2;
    }
    box.g = g;
    box.x = 75 - g / 2;
    box.y = ((1 - n[0]) * h - g + 210) / 2 + k * h;
    return true;
  }

  // Several columns share the smallest pitch; an empty middle column takes no part in it.
  auto smallestPitch = [&](int height) {
    int pitch = INT_MAX;
    for (int c = 0; c < 3; ++c) {
      if (n[c] > 0) pitch = std::min(pitch, height / n[c]);
    }
    return pitch;
  };
  h = smallestPitch(170);
  g = 20;
  if (h >= 30) {
    h = 30;
  } else if (h <= 20) {
    h = smallestPitch(190);
    if (h >= 30) {
      h = 30;
    } else if (h <= 20) {
      g = h - 2;
    }
  }
  box.g = g;
  // The last column keeps a bottom margin of a quarter of its free space, at most 30.
  auto bottomAligned = [&](int count) {
    int free = (1 - count) * h - g + 210;
    return free - std::min(free / 4, 30);
  };
  if (n[2] == 0) {
    if (column == 0) {
      box.x = 100 - (g + 1) / 2;
      box.y = 30 + k * h;
    } else {
      box.x = 50 - (g + 1) / 2;
      box.y = bottomAligned(n[1]) + k * h;
    }
    return true;
  }
  if (column == 0) {
    box.x = 115 - g / 2;
    box.y = 30 + k * h;
  } else if (column == 1) {
    box.x = 75 - g / 2;
    box.y = ((1 - n[1]) * h - g + 210) / 2 + k * h;
  } else {
    box.x = 35 - g / 2;
    box.y = bottomAligned(n[2]) + k * h;
  }
  return true;
}

std::vector<CountGlyph> CountGlyphs(int count, int lastX) {
  CString digits;
  digits.Format("%d", count);
  std::vector<CountGlyph> glyphs;
  int n = digits.GetLength();
  for (int k = 0; k < n; ++k) {
    char ch = digits.GetAt(k);
    CString text = ch == '-' ? CString("－") : CString(kFullWidthDigits[ch - '0']);
    glyphs.push_back({lastX - 12 * (n - 1 - k), text});
  }
  return glyphs;
}

// ---- The table ------------------------------------------------------------------------------------

CCardTable::CCardTable(CScene* owner) : m_pOwner(owner) {}

CCardTable::~CCardTable() {
  StopReaderThread();
  // The reader may still be finishing a sleep: the table goes only after the thread has ended.
  if (m_pReaderThread) {
    WaitForSingleObject(m_pReaderThread->m_hThread, INFINITE);
    delete m_pReaderThread;
    m_pReaderThread = nullptr;
  }
}

void CCardTable::SetCards(const int* list, int n) {
  for (int k = 0; k < 50; ++k) m_cards[k] = list[k];
  m_count = n;
  m_taken[0] = 0;
  m_taken[1] = 0;
}

void CCardTable::ShuffleRange(int* array, int offset, int n) {
  if (n == 0) n = m_count;
  if (n <= 0) return;
  for (int k = 0; k < 10000; ++k) {
    int a = crt::rand();
    int b = crt::rand();
    std::swap(array[offset + a % n], array[offset + b % n]);
  }
}

int CCardTable::FindCard(int card) const {
  for (int k = 0; k < m_count; ++k) {
    if (m_cards[k] == card) return k;
  }
  return -1;
}

void CCardTable::CopyCards(int* destination, int offset, int n) const {
  if (n == 0) n = m_count;
  for (int k = 0; k < n; ++k) destination[k] = m_cards[offset + k];
}

void CCardTable::DrawCounts() {
  m_pOwner->DrawShape(812, 122, 34, 15, 0, 2);
  m_pOwner->DrawShape(898, 122, 34, 15, 0, 2);
  for (const CountGlyph& glyph : CountGlyphs(m_taken[1], 828)) m_pOwner->PutText(glyph.x, 122, glyph.text, 4);
  for (const CountGlyph& glyph : CountGlyphs(m_taken[0], 920)) m_pOwner->PutText(glyph.x, 122, glyph.text, 4);
}

void CCardTable::DrawCardPicture(int sheet, int cellW, int cellH, int card, int x, int y) {
  if (card < 1 || card >= 56) return;
  CSurface* picture = CachedPicture(sheet);
  if (!picture->IsValid()) return;
  m_pOwner->DrawSurface(picture, x, y, cellW, cellH, ((card - 1) % 5) * cellW, ((card - 1) / 5) * cellH);
}

void CCardTable::PlaceCard(int card, int x, int y) {
  DrawCardPicture(280, 128, 180, card, x, y);
  m_pOwner->AddClickArea(x, y, 128, 180, card, 0x200);
}

void CCardTable::DrawCardMark(int mark, int card, int x, int y) {
  if (mark == 1) {
    CSurface* dots = CachedPicture(218);
    if (dots->IsValid()) m_pOwner->DrawSurface(dots, x, y, 128, 180, 0, 0);
    return;
  }
  DrawCardPicture(280, 128, 180, card, x, y);
}

void CCardTable::DrawLargeCard(int card, int x, int y) { DrawCardPicture(282, 150, 210, card, x, y); }

void CCardTable::DrawSmallCard(int card, int x, int y) { DrawCardPicture(281, 50, 70, card, x, y); }

// ---- Reader control -------------------------------------------------------------------------------

void CCardTable::PumpMessages(DWORD milliseconds) {
  while (milliseconds > 0) {
    DWORD slice = milliseconds < 10 ? milliseconds : 10;
    Sleep(slice);
    milliseconds -= slice;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT || msg.message == 0x8000) return;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
}

void CCardTable::StartReaderThread() {
  if (m_pReaderThread) {
    StopReaderThread();
    WaitForSingleObject(m_pReaderThread->m_hThread, INFINITE);
    delete m_pReaderThread;
    m_pReaderThread = nullptr;
  }
  m_readX = kReadX;
  m_readY = kReadY;
  m_flipColour = RGB(0, 0, 0);
  m_requestCard = 0;
  m_requestDeck = 0;
  m_stopReading = 0;
  m_pauseReading = 0;
  m_takeable = 0;
  m_threadState = 1;
  CWinThread* thread = AfxBeginThread(ReaderThreadProc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (!thread) {
    m_threadState = 0;
    return;
  }
  thread->m_bAutoDelete = FALSE;
  m_pReaderThread = thread;
  thread->ResumeThread();
}

void CCardTable::ReadCard(int deck, int card) {
  m_pauseReading = 0;
  m_takeable = 0;
  // The deck goes first, so that the reader never sees a card without it.
  m_requestDeck = deck;
  m_requestCard = card;
}

void CCardTable::StopReading(int wait) {
  m_stopReading = 1;
  if (wait) {
    while (m_stopReading.load() == 1 && m_threadState.load() != 0) PumpMessages(50);
  }
  m_pauseReading = 0;
  m_takeable = 0;
}

void CCardTable::PauseReading() {
  m_pauseReading = 1;
  for (int k = 0; k < 20; ++k) PumpMessages(20);
}

void CCardTable::ResumeReading() { m_pauseReading = 0; }

void CCardTable::StopReaderThread() {
  if (m_threadState.load() == 0) return;
  m_stopReading = 1;
  // A voice that plays to its end also lets go at once.
  m_takeable = 0;
  m_threadState = 3;
  for (int k = 0; k < 21 && m_threadState.load() != 0; ++k) Sleep(100);
}

UINT CCardTable::ReaderThreadProc(LPVOID parameter) {
  CCardTable* table = static_cast<CCardTable*>(parameter);
  // A stop asked before the thread got going wins over its start.
  int32_t starting = 1;
  table->m_threadState.compare_exchange_strong(starting, 2);
  while (table->m_threadState.load() == 2) {
    int card = table->m_requestCard.load();
    if (card != 0) {
      int deck = table->m_requestDeck.load();
      table->m_pauseReading = 0;
      table->m_requestCard = 0;
      table->m_requestDeck = 0;
      table->m_stopReading = 0;
      table->ReadOne(deck, card);
    }
    table->m_stopReading = 0;
    SleepWhile(300, [table] { return table->m_threadState.load() == 2; });
  }
  table->m_threadState = 0;
  return 0;
}

bool CCardTable::Hold() {
  while (m_pauseReading.load() == 1) {
    if (Stopped()) return false;
    Sleep(50);
  }
  return true;
}

void CCardTable::ReadOne(int deck, int card) {
  (void)deck;   // the program has one deck, whose voices are in Wave\001
  if (card < 1 || card >= kCardNumberLimit) return;
  int cardIndex = kIndexOfCardNumber[card];

  CSurface back, face, written, work;
  PrepareCard(back, 208);
  PrepareCard(face, 205);
  PrepareCard(written, 205);
  work.Create(24, 150, 210, kNoColour);
  ReadingColumns(CardText(cardIndex, CARD_PHRASE_KANA), m_columns);

  int count = CardCharCount(m_columns);
  for (int i = 0; i < count; ++i) DrawCardChar(&written, i);

  CSoundSlot voice;
  bool finished = !Stopped() && TurnAndWrite(back, face, work, voice, CardVoiceFile(cardIndex));
  if (finished) {
    voice.WaitUntilDone(&m_takeable);
    voice.Stop();
    voice.ReleaseSound();
    m_takeable = 0;
    return;
  }
  // Abandoned: the finished card at once, and the voice falls silent.
  m_pOwner->DrawSurface(&written, m_readX, m_readY, 150, 210, 0, 0);
  voice.ReleaseSound();
  m_takeable = 0;
}

bool CCardTable::TurnAndWrite(CSurface& back, CSurface& face, CSurface& work, CSoundSlot& voice,
                              const CString& voiceFile) {
  for (int k = 0; k < 20; ++k) {
    if (!Hold() || Stopped()) return false;
    Sleep(50);
  }
  for (int step = 1; step < kTurnSteps; ++step) {
    int w = kTurnWidths[step];
    if (!Hold()) return false;
    work.FillSolidRect(0, 0, 150, 210, m_flipColour);
    work.StretchFrom(&back, (150 - w) / 2, 0, w, 210, 0, 0, 150, 210, SRCCOPY);
    m_pOwner->ShowSurface(&work, m_readX, m_readY, 150, 210, 0, 0);
    if (Stopped()) return false;
    Sleep(50);
  }
  for (int step = kTurnSteps - 2; step >= 0; --step) {
    int w = kTurnWidths[step];
    if (!Hold()) return false;
    work.StretchFrom(&face, (150 - w) / 2, 0, w, 210, 0, 0, 150, 210, SRCCOPY);
    m_pOwner->ShowSurface(&work, m_readX, m_readY, 150, 210, 0, 0);
    if (Stopped()) return false;
    Sleep(50);
  }
  m_pOwner->DrawSurface(&face, m_readX, m_readY, 150, 210, 0, 0);

  voice.LoadSoundFile(voiceFile);
  if (!SleepWhile(1000, [this] { return !Stopped(); })) return false;
  m_takeable = 1;
  voice.Play(1);

  // The voice and the writing hold together while a fault is announced.
  auto pauseHere = [&]() {
    if (m_pauseReading.load() == 1) {
      voice.Pause();
      if (!Hold()) return false;
      voice.Resume();
    }
    return !Stopped();
  };
  int count = CardCharCount(m_columns);
  for (int i = 0; i < count; ++i) {
    if (!pauseHere()) return false;
    RECT r = DrawCardChar(&face, i);
    for (int k = 0; k <= (r.bottom - r.top) / 2; ++k) {
      if (!pauseHere()) return false;
      Sleep(10);
      // Each character is uncovered from the top, two rows every 10 ms.
      m_pOwner->DrawSurface(&face, m_readX + r.left, m_readY + r.top + 2 * k, r.right - r.left, 2, r.left,
                            r.top + 2 * k);
      if (Stopped()) return false;
    }
  }
  return true;
}

RECT CCardTable::DrawCardChar(CSurface* surface, int i) {
  RECT r = {0, 0, 0, 0};
  CardCharBox box;
  if (!LayoutCardChar(m_columns, i, box)) return r;
  CString text = m_columns[0] + m_columns[1] + m_columns[2];
  CString glyph = text.Mid(2 * i, 2);
  surface->DrawGlyphTextByAdvance(glyph, box.x, box.y, box.g, box.g, "ＭＳ ゴシック", box.g, RGB(96, 96, 96),
                                  kNoColour);
  r.left = box.x - 4;
  r.top = box.y - 4;
  r.right = box.x + box.g + 8;
  r.bottom = box.y + box.g + 8;
  return r;
}

// ---- The popup ------------------------------------------------------------------------------------

void CCardTable::Announce(int card, LPCSTR line1, LPCSTR line2, LPCSTR voice, int panel, int markerKind,
                          int timeout, int cross) {
  CScene* scene = m_pOwner;
  scene->EnableClickAreas(0x200, 0);
  scene->SaveRegion(225, 150, 350, 300);
  CSurface* picture = CachedPicture(panel);
  if (picture->IsValid()) scene->DrawSurface(picture, 225, 150, 0, 0, 0, 0);

  // Full-width text is 16 pixels a character: each line is centred on x = 390, drawn twice for weight.
  int half1 = (CString(line1).GetLength() / 2) * 8;
  int half2 = (CString(line2).GetLength() / 2) * 8;
  scene->PutText(390 - half1, 175, line1, 4);
  scene->PutText(391 - half1, 175, line1, 4);
  scene->PutText(390 - half2, 195, line2, 4);
  scene->PutText(391 - half2, 195, line2, 4);

  DrawLargeCard(card, 325, 215);
  int effect = cross ? 8 : 5;
  if (cross) {
    CSurface* mark = CachedPicture(217);
    if (mark->IsValid()) scene->DrawSurface(mark, 325, 215, 0, 0, 0, 0);
  }
  scene->PlaySlot(effect, 0);
  Sleep(500);
  scene->ShowMarker(400 + half1, 167, markerKind);

  CSoundSlot speech;
  speech.LoadSoundFile(voice);
  speech.Play(1);
  int r = scene->WaitForInput(0x800, timeout);
  // After a time-out the voice finishes, unless the game is closing meanwhile.
  if (r == 0) speech.WaitUntilDone(scene->RunningFlag());
  // A click cuts the voice short.
  speech.Stop();
  speech.ReleaseSound();

  scene->HideMarkers(0xf000);
  scene->RestoreRegion();
  scene->EnableClickAreas(0x200, 1);
  scene->StopSlot(effect);
}
