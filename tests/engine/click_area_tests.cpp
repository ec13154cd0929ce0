// Clickable areas: containment, lowest index first, disabled areas, the full table, types and markers.
#include "engine/engine.h"

#include <gtest/gtest.h>

namespace {

// Registers rectangles in the engine's click table, looks points up in it and reads back the click
// that was recorded. FindClickArea only returns an index, or -1 for a miss, while HitTestClick
// also stores the area it hit in m_lastClick. Markers take entries in the same table, so showing
// and hiding them changes what a click finds. Each test builds its own engine, so indices start at
// 0, and sets it active by hand because no view is attached; an inactive engine records no click.
struct Engine {
  CEngine engine;
  Engine() { engine.m_bActive = 1; }
};

TEST(ClickAreas, ContainmentExcludesTheLastColumnAndRow) {
  Engine e;
  ASSERT_EQ(e.engine.AddClickArea(100, 100, 50, 20, 7, 1), 0);
  struct Case {
    int x, y;
    bool hit;
  };
  // The area starts at 100 and is 50 wide, so its last column is 149, and that column no longer
  // hits: x runs from 100 to 148. In the same way y runs from 100 to 118.
  const Case cases[] = {{100, 100, true}, {148, 118, true}, {149, 100, false}, {100, 119, false},
                        {99, 100, false}, {100, 99, false}, {120, 110, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(e.engine.FindClickArea(c.x, c.y) == 0, c.hit) << c.x << "," << c.y;
  }
}

TEST(ClickAreas, LowestEnabledIndexTakesTheClick) {
  Engine e;
  int first = e.engine.AddClickArea(0, 0, 50, 50, 1, 0x0001);
  // The two areas share the square from 10 to 48, so (20, 20) lies in both and (5, 5) only in the
  // first.
  int second = e.engine.AddClickArea(10, 10, 50, 50, 2, 0x0002);
  EXPECT_EQ(e.engine.FindClickArea(20, 20), first);
  e.engine.HitTestClick(20, 20);
  EXPECT_EQ(e.engine.m_lastClick.id.load(), 1);
  EXPECT_EQ(e.engine.m_lastClick.type.load(), 0x0001);
  // The stored right edge is the last column, 0 + 50 - 1 = 49.
  EXPECT_EQ(e.engine.m_lastClick.right.load(), 49);

  e.engine.EnableClickAreas(0x0001, 0);
  EXPECT_EQ(e.engine.FindClickArea(20, 20), second) << "a disabled area passes the click on";
  EXPECT_EQ(e.engine.FindClickArea(5, 5), -1);
  e.engine.HitTestClick(5, 5);
  EXPECT_EQ(e.engine.m_lastClick.id.load(), 1) << "a miss changes nothing";

  e.engine.m_bActive = 0;
  e.engine.HitTestClick(20, 20);
  EXPECT_EQ(e.engine.m_lastClick.id.load(), 1) << "an inactive engine records no click";
}

TEST(ClickAreas, TableOf110) {
  Engine e;
  for (int i = 0; i < CEngine::kClickAreas; ++i) ASSERT_EQ(e.engine.AddClickArea(i, 0, 2, 2, i + 1, 4), i);
  EXPECT_EQ(e.engine.AddClickArea(0, 0, 2, 2, 999, 4), -1) << "the 111th";
  // Ids were given as index + 1, so id 5 sits at index 4.
  e.engine.RemoveClickAreasById(5);
  EXPECT_EQ(e.engine.AddClickArea(0, 0, 2, 2, 999, 4), 4) << "the freed entry is reused first";
  e.engine.ResetClickAreas();
  EXPECT_EQ(e.engine.AddClickArea(0, 0, 2, 2, 1, 4), 0);
}

TEST(ClickAreas, TypesIdsAndTheEveryEntryValue) {
  Engine e;
  e.engine.AddClickArea(0, 0, 10, 10, 1, 256);
  e.engine.AddClickArea(20, 0, 10, 10, 2, 512);
  e.engine.AddClickArea(40, 0, 10, 10, 3, 8);
  e.engine.AddClickArea(60, 0, 10, 10, 4, 0);   // counts as free, never hit
  EXPECT_EQ(e.engine.FindClickArea(65, 5), -1);

  // 256 is also the type of entry 0, but as an argument here it selects entries of other types
  // too, such as the one of type 8 at index 2.
  e.engine.EnableClickAreas(256, 0);
  EXPECT_EQ(e.engine.FindClickArea(45, 5), -1) << "256 disables every entry in use";
  e.engine.EnableClickAreas(256, 1);
  EXPECT_EQ(e.engine.FindClickArea(45, 5), 2);

  e.engine.ClearClickAreas(0);
  EXPECT_EQ(e.engine.FindClickArea(25, 5), -1) << "id 0 frees the entries of type 512";
  EXPECT_EQ(e.engine.FindClickArea(5, 5), 0);
  // An id other than 0 frees the entry that carries this id, here index 2.
  e.engine.ClearClickAreas(3);
  EXPECT_EQ(e.engine.FindClickArea(45, 5), -1);
  e.engine.RemoveClickAreasByType(256);
  EXPECT_EQ(e.engine.FindClickArea(5, 5), -1) << "256 frees every entry in use";
  e.engine.RemoveClickAreasByType(77);   // no entry has it: nothing changes
}

TEST(Markers, SelectorsAreasAndHiding) {
  Engine e;
  e.engine.ShowMarker(100, 100, 5);
  EXPECT_EQ(e.engine.FindClickArea(110, 110), -1) << "selector 5 shows nothing";

  // Selector 0 shows marker 0 and 0x4000 shows marker 1. Each takes the next free click entry, and
  // m_markerArea keeps its index for hiding.
  e.engine.ShowMarker(100, 100, 0);
  e.engine.ShowMarker(200, 100, 0x4000);
  EXPECT_EQ(e.engine.m_markerArea[0].load(), 0);
  EXPECT_EQ(e.engine.m_markerArea[1].load(), 1);
  EXPECT_EQ(e.engine.m_bMarkerPhase.load(), 1);
  e.engine.HitTestClick(210, 110);
  EXPECT_EQ(e.engine.m_lastClick.id.load(), 0x4000);
  EXPECT_EQ(e.engine.m_lastClick.type.load(), 0x4800);

  e.engine.HideMarkers(0x8000);
  EXPECT_EQ(e.engine.m_markerArea[0].load(), -1);
  EXPECT_EQ(e.engine.m_markerArea[1].load(), 1) << "marker 1 keeps its area";
  EXPECT_EQ(e.engine.FindClickArea(110, 110), -1);
  // 0xF000 contains the 0x4000 bit, and marker 1, left over from the call above, goes away with
  // its area.
  e.engine.HideMarkers(0xF000);
  EXPECT_EQ(e.engine.m_markerArea[1].load(), -1);
  EXPECT_EQ(e.engine.FindClickArea(210, 110), -1);
}

}  // namespace
