// CCardTable: the cards in play and the two taken counts, card pictures, the score board, the
// announcement popup and the reader thread that turns over, voices and writes out the reading card.
// Beside it, the program-wide picture cache of the card sheets and the card-related pictures.
#pragma once

#include "gfx/surface.h"
#include "platform/base/cstring.h"
#include "platform/base/windef.h"
#include "sound/sound.h"

#include <atomic>
#include <cstdint>
#include <vector>

class CScene;
class CWinThread;

// ---- The picture cache ----------------------------------------------------------------------------
// One surface per picture id: 205 reading-card face, 208 its back, 214 and 215 the green and red
// announcement panels, 218 the dotted mark, 217 the red cross (also answered for every id not listed),
// 280, 281 and 282 the medium, small and large card sheets.
CSurface* CachedPicture(int id);
// Loads bitmap resource `id` into the cache entry of the same id with the given key colour (-1: none).
void LoadCachedPicture(int id, COLORREF key);
// Loads the six pictures the game flow keeps from the start: 205, 208, 214, 215 plain, 217 and 218
// with magenta as their key colour.
void LoadSharedPictures();
// Releases the three sheet surfaces and loads the deck's sheets into 280, 281 and 282 (no key colour).
void LoadDeckPictures(int deck);
// Releases every surface of the cache.
void ReleasePictureCache();

// ---- Pure layout rules, testable without a window -------------------------------------------------

// Where DrawCardChar puts character i of the reading card's columns: glyph box (x, y, g x g).
struct CardCharBox {
  int x;
  int y;
  int g;
};
// False when there is nothing to draw: an empty first column, or i outside the text.
bool LayoutCardChar(const CString columns[3], int i, CardCharBox& box);
// Characters (two bytes each) of the reading card's columns together.
int CardCharCount(const CString columns[3]);

// One character of a score board count and its x position.
struct CountGlyph {
  int x;
  CString text;
};
// The count's decimal digits in their full-width forms ("－" for a minus sign), 12 pixels apart,
// the last one at lastX.
std::vector<CountGlyph> CountGlyphs(int count, int lastX);

class CCardTable {
 public:
  static constexpr int kListSize = 101;
  static constexpr int kReadX = 814;
  static constexpr int kReadY = 208;

  explicit CCardTable(CScene* owner);
  virtual ~CCardTable();
  CCardTable(const CCardTable&) = delete;
  CCardTable& operator=(const CCardTable&) = delete;

  // Card list and counts.
  virtual void SetCards(const int* list, int n);
  // 10000 random swaps inside array[offset .. offset + n - 1]; n = 0 means m_count.
  void ShuffleRange(int* array, int offset, int n);
  void ShuffleAll() { ShuffleRange(m_cards, 0, 0); }
  int FindCard(int card) const;
  void CopyCards(int* destination, int offset, int n) const;
  void DrawCounts();

  // Card pictures, through the owner's drawing.
  void PlaceCard(int card, int x, int y);
  void DrawCardMark(int mark, int card, int x, int y);
  void DrawLargeCard(int card, int x, int y);
  void DrawSmallCard(int card, int x, int y);

  // Reader control (game thread).
  void StartReaderThread();
  void ReadCard(int deck, int card);
  int IsTakeable() const { return m_takeable.load(); }
  void StopReading(int wait);
  void PauseReading();
  void ResumeReading();
  void StopReaderThread();

  // The popup after a take or a fault; panel is 214 or 215, timeout 0 waits for a click.
  void Announce(int card, LPCSTR line1, LPCSTR line2, LPCSTR voice, int panel, int markerKind, int timeout,
                int cross);

  // Vertical writing of character i of m_columns onto a 150 x 210 card; answers the rectangle that
  // the character covers (empty when nothing was drawn).
  RECT DrawCardChar(CSurface* surface, int i);

  // A message-pumping wait of t ms on the calling thread.
  static void PumpMessages(DWORD milliseconds);

  CScene* m_pOwner;
  int m_cards[kListSize] = {};
  int m_taken[2] = {0, 0};
  int m_count = 0;
  int m_readX = kReadX;
  int m_readY = kReadY;
  COLORREF m_flipColour = RGB(0, 0, 0);
  std::atomic<int32_t> m_threadState{0};   // 0 not running, 1 starting, 2 running, 3 asked to end
  std::atomic<int32_t> m_requestCard{0};
  std::atomic<int32_t> m_requestDeck{0};
  std::atomic<int32_t> m_stopReading{0};
  std::atomic<int32_t> m_pauseReading{0};
  std::atomic<int32_t> m_takeable{0};

  // The reading card's columns while the reader writes them (reader thread only).
  CString m_columns[3];

 private:
  static UINT ReaderThreadProc(LPVOID table);
  void ReadOne(int deck, int card);
  bool TurnAndWrite(CSurface& back, CSurface& face, CSurface& work, CSoundSlot& voice, const CString& voiceFile);
  bool Hold();
  bool Stopped() const { return m_stopReading.load() == 1; }
  void DrawCardPicture(int sheet, int cellW, int cellH, int card, int x, int y);

  // Kept so that destruction can wait for the thread to end before the table goes.
  CWinThread* m_pReaderThread = nullptr;
};
