// The result screen and its score history panel.
#include "game/result.h"

#include "engine/engine.h"
#include "platform/base/kernel.h"
#include "platform/user/afxwin.h"
#include "sound/cues.h"
#include "util/files.h"

#include <cstring>
#include <ctime>

namespace {

// Files a finished match and plays its closing screen as one blocking sequence. ShowResultWith
// reads the deck's table, lets InsertScoreAt update the file, then repeats the insertion in
// memory, so that badge, placing and history all follow from one position. The read has to come
// before the insertion, or the new record would be in the table twice. PlacingFor turns the
// position into a badge or a text and the first history line, and HistoryLines turns the table
// into finished rows; neither draws, which leaves the drawing to the scene and its engine.
constexpr int kResultClickType = 0x1000;
constexpr int kResultClickId = 100;
constexpr LPCSTR kEndText = "お わ り";

// The deck's table as it is before the insertion; a missing or short file reads as zeros.
std::vector<ScoreRecord> ReadScoreTable(const CString& path, int gameId) {
  std::vector<ScoreRecord> table(kScoreTableRecords, ScoreRecord{0, 0, 0});
  int index = ScoreTableOfGame(gameId);
  // The zeroed table returned here counts as empty, because UsedRecords stops at the first time of
  // 0.
  if (index < 0 || path.IsEmpty()) return table;
  std::vector<uint8_t> bytes(kScoreTableBytes, 0);
  ReadFileAt(path, bytes.data(), static_cast<DWORD>(index * kScoreTableBytes), kScoreTableBytes);
  for (int i = 0; i < kScoreTableRecords; ++i) table[i] = ScoreRecord::Read(bytes.data() + i * kScoreRecordBytes);
  return table;
}

int UsedRecords(const ScoreRecord* table, int count) {
  int used = 0;
  while (used < count && used < kScoreTableRecords && table[used].time != 0) ++used;
  return used;
}

BYTE Raise(BYTE v) { return v < 255 ? static_cast<BYTE>(v + 1) : v; }
BYTE Lower(BYTE v) { return v > 0 ? static_cast<BYTE>(v - 1) : v; }

// The win or lose picture comes in column by column, even columns from the left, odd from the right.
void RevealPicture(CScene* scene, int pictureId) {
  CSurface picture;
  picture.LoadBitmap(nullptr, static_cast<UINT>(pictureId), static_cast<COLORREF>(-1));
  // left takes 0, 2 .. 978 and right 979, 977 .. 1, so 490 steps cover all 980 columns once. The
  // last step, k = 490, gives 980 and -1, which the range checks leave out.
  for (int k = 0; k <= 490; ++k) {
    int left = 2 * k;
    int right = 979 - 2 * k;
    if (left >= 0 && left <= 979) scene->DrawSurface(&picture, left, 0, 1, 600, left, 0);
    if (right >= 0 && right <= 979) scene->DrawSurface(&picture, right, 0, 1, 600, right, 0);
    scene->Wait(5);
  }
  scene->DrawSurface(&picture, 0, 0, 0, 0, 0, 0);
  picture.Destroy();
}

// "お わ り": the shadow sinks to black while the letters rise to white, on the view, then the final
// state goes into the canvas.
void EndEffect(CScene* scene, CEngine* engine) {
  CFont font;
  font.CreatePointFont(160, "ＭＳ ゴシック");
  // The fade starts from the canvas colour beside the text, so its first steps hardly differ from
  // the picture. A pixel that can't be read counts as black.
  COLORREF start = engine->m_backBuffer.GetPixel(423, 292);
  if (start == CLR_INVALID) start = RGB(0, 0, 0);
  BYTE dark[3] = {GetRValue(start), GetGValue(start), GetBValue(start)};
  BYTE light[3] = {dark[0], dark[1], dark[2]};
  // 256 steps bring a channel from any value to its end: from 200, light reaches 255 after 55
  // steps and dark reaches 0 after 200, and Raise and Lower then hold them there.
  for (int step = 0; step < 256; ++step) {
    for (int c = 0; c < 3; ++c) {
      light[c] = Raise(light[c]);
      dark[c] = Lower(dark[c]);
    }
    if (engine->m_pView) {
      CClientDC view(engine->m_pView);
      // The old font goes back before the view's context closes at the end of the step, so the
      // font is selected nowhere when it is deleted.
      CFont* previous = view.SelectObject(&font);
      view.SetBkMode(TRANSPARENT);
      view.SetTextColor(RGB(dark[0], dark[1], dark[2]));
      view.TextOut(431, 291, kEndText);
      view.SetTextColor(RGB(light[0], light[1], light[2]));
      view.TextOut(432, 292, kEndText);
      // A second copy one pixel to the right thickens the letters.
      view.TextOut(433, 292, kEndText);
      view.SelectObject(previous);
    }
    scene->Wait(10);
  }
  CSurface& canvas = engine->m_backBuffer;
  canvas.BeginDraw();
  CFont* previous = canvas.SelectFont(&font);
  canvas.SetBkMode(TRANSPARENT);
  canvas.SetTextColor(RGB(0, 0, 0));
  canvas.TextOut(431, 291, CString(kEndText));
  canvas.SetTextColor(RGB(255, 255, 255));
  canvas.TextOut(432, 292, CString(kEndText));
  canvas.TextOut(433, 292, CString(kEndText));
  canvas.SelectFont(previous);
  canvas.EndDraw();
  font.DeleteObject();
}

}  // namespace

ResultPlacing PlacingFor(int position, BOOL won, int placing) {
  ResultPlacing result{0, CString(), 0};
  if (position < 0) return result;
  if (won && position == 0) {
    result.badge = 179;
    return result;
  }
  if (won && position <= 9) {
    result.badge = 178;
    return result;
  }
  result.text.Format(won ? "★  %d ばん  ★" : "★ コンピュータ %d ばん  ★", placing);
  // Puts the new result on the sixth of the ten lines: position 12 starts the panel at record 7. A
  // loss at position 2 gives -3, and HistoryLines then shows records 0 to 6. With a badge the
  // panel starts at 0, which still includes the new result, as its position is at most 9.
  result.firstLine = position - 5;
  return result;
}

std::vector<int> HistoryGroupNumbers(const ScoreRecord* table, int count) {
  std::vector<int> groups;
  int used = UsedRecords(table, count);
  int group = 0;
  int openerA = 0;
  int openerB = 0;
  for (int i = 0; i < used; ++i) {
    const ScoreRecord& r = table[i];
    // Only the opener of the current group is compared, so 12-6, 6-12, 10-8 are numbered 1, 1, 2.
    // Without the group > 0 test, a first record of 0-0 would match the initial openers and get
    // number 0.
    bool inGroup = group > 0 && (r.playerCards == openerA || r.playerCards == openerB) &&
                   (r.computerCards == openerA || r.computerCards == openerB);
    if (!inGroup) {
      ++group;
      openerA = r.playerCards;
      openerB = r.computerCards;
    }
    groups.push_back(group);
  }
  return groups;
}

CString HistoryLineText(int group, const ScoreRecord& record) {
  // The word follows the card counts, so a tie shows two full-width blanks, which keep the columns
  // aligned.
  LPCSTR word = record.playerCards > record.computerCards   ? "かち"
                : record.playerCards < record.computerCards ? "まけ"
                                                             : "　　";
  char date[32] = "";
  std::time_t when = static_cast<std::time_t>(record.time);
  // Only the game thread formats dates.
  if (const std::tm* local = std::localtime(&when)) std::strftime(date, sizeof date, "%Y/%m/%d", local);
  CString line;
  line.Format("%4dばん %s %4d%s %4d%s   ひにち %s", group, word, record.playerCards, "まい", record.computerCards,
              "まい", date);
  return line;
}

std::vector<HistoryLine> HistoryLines(const ScoreRecord* table, int count, int position, int first) {
  std::vector<HistoryLine> lines;
  // Numbering runs over the whole table before the window is cut out, so a panel that starts at
  // record 7 keeps the numbers those records have in the full history.
  std::vector<int> groups = HistoryGroupNumbers(table, count);
  for (int i = 0; i < static_cast<int>(groups.size()); ++i) {
    if (i < first || i >= first + 10) continue;
    // The row counts the lines kept so far, not the record index: the first visible record sits at
    // y 235 and the sixth at 315.
    int y = 235 + 16 * static_cast<int>(lines.size());
    lines.push_back(HistoryLine{i, y, i == position, HistoryLineText(groups[i], table[i])});
  }
  return lines;
}

void ShowResult(CScene* scene, BOOL won, int player, int computer, int gameId) {
  ShowResultWith(scene, ScoreFilePath(), won, player, computer, gameId);
}

void ShowResultWith(CScene* scene, const CString& scorePath, BOOL won, int player, int computer, int gameId) {
  if (!scene || !scene->m_pEngine) return;
  CEngine* engine = scene->m_pEngine;

  // 1. File the result. The history is drawn from the table as filed, even when the file could not
  // be written.
  std::vector<ScoreRecord> table = ReadScoreTable(scorePath, gameId);
  // One time serves both the file and the copy in memory, so both hold the same record.
  int32_t now = static_cast<int32_t>(std::time(nullptr));
  ScoreInsertion filed = InsertScoreAt(scorePath, won, player, computer, gameId, now);
  if (filed.position >= 0 && filed.position < kScoreTableRecords) {
    table.insert(table.begin() + filed.position, ScoreRecord{now, player, computer});
    // Dropping the last record keeps the table at kScoreTableRecords, the count passed to
    // HistoryLines below.
    table.pop_back();
  }

  // 2.-3. The picture and its jingle.
  RevealPicture(scene, won ? 136 : 137);
  scene->StopSlot(0);
  scene->PlaySlot(won ? kSlotWinJingle : kSlotLoseJingle, 0);
  scene->Wait(2000);

  // 4. "お わ り".
  EndEffect(scene, engine);

  // 5. A click goes on at once; otherwise about 3.2 seconds.
  scene->AddClickArea(0, 0, 980, 600, kResultClickId, kResultClickType);
  int r = scene->WaitForInput(kResultClickType, 200);
  // Six waits of 500 ms follow the first 200 ms. The click area stays registered, since the final
  // wait uses it too.
  for (int i = 0; i < 6 && r != kResultClickId; ++i) r = scene->WaitForInput(kResultClickType, 500);

  // 6.-7. The panel and the placing.
  scene->DrawBitmap(177, 280, 190, 0, 0, 0, 0);
  ResultPlacing placing = PlacingFor(filed.position, won, filed.placing);
  if (placing.badge) {
    scene->DrawBitmap(placing.badge, 385, 204, 0, 0, 0, 0);
  } else if (!placing.text.IsEmpty()) {
    CFont font;
    font.CreatePointFont(140, "ＭＳ ゴシック");
    RECT first = {280, 200, 700, 230};
    RECT second = {281, 200, 701, 230};
    engine->DrawCenteredText(&first, placing.text, RGB(0, 0, 192), &font);
    engine->DrawCenteredText(&second, placing.text, RGB(0, 0, 192), &font);
    font.DeleteObject();
  }

  // 8. The history.
  for (const HistoryLine& line : HistoryLines(table.data(), kScoreTableRecords, filed.position, placing.firstLine)) {
    if (line.highlight) scene->FillRect(293, line.y, 392, 16, engine->m_colours[11]);
    scene->PutText(277, line.y, line.text, 0);
  }

  // 9.-10. The player goes on with a click, or after 30 seconds.
  r = scene->WaitForInput(kResultClickType, 200);
  // The unsigned difference stays right when the tick counter wraps to 0. The limit is tested only
  // between waits.
  DWORD since = GetTickCount();
  while (r != kResultClickId && GetTickCount() - since <= 30000) r = scene->WaitForInput(kResultClickType, 500);
  scene->RemoveClickAreasByType(kResultClickType);
}
