/*
 * Checks how the lines of a batch are sorted into drawings, reconfigurations and closing lines,
 * and which of them must still run to finish a batch that stopped. One 25-line example feeds the
 * layout, reconfiguration and finishing tests. Their expected numbers are zero-based indexes into
 * it, so adding or removing a line there shifts the figures in all three. Small helpers build the
 * batches and the index lists. A separate test turns a record of picked drawings into text and
 * back, and shares no data with the plan tests.
 */
#include "prompt/batch_plan.h"

#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "platform/drives/picked_drawings.h"

namespace {

using prompt::BatchPlan;
using Role = BatchPlan::Role;

// The same path goes into four of the six lines, because a mismatch between them stops the group
// from counting as a drawing. The last line lies at the drawing's first line plus 5.
std::vector<std::string> DrawingLines(const std::string& drawing, const std::string& plot) {
  return {"ACAD " + drawing + " " + plot, "EP -f" + drawing + ".prp -p -w  -d2 ", "DEL " + drawing + ".prp",
          "DIR " + drawing + ".dwg  > File.dat", "Tamsel", "DEL File.dat"};
}

// Takes the list by value, so the caller's lines stay whole. The list must not be empty: pop_back
// on an empty vector is undefined.
std::vector<std::string> WithoutLast(std::vector<std::string> lines) {
  lines.pop_back();
  return lines;
}

// The batch print's example: two drawings of one configuration, one of another.
std::vector<std::string> ExampleBatch() {
  std::vector<std::string> lines = {"ACAD Reconfig TaB001"};
  for (const auto& part : {DrawingLines("C:\\DWG\\PART1", "TaP001"), DrawingLines("C:\\DWG\\PART2", "TaP001")})
    lines.insert(lines.end(), part.begin(), part.end());
  // Lands at index 13, since 1 + 2 * 6 lines come before it. PLAN then starts at 14 and the five
  // closing lines at 20, which makes 25.
  lines.push_back("ACAD Reconfig TaB002");
  const auto plan = DrawingLines("D:\\X\\PLAN", "TaP002");
  lines.insert(lines.end(), plan.begin(), plan.end());
  for (const char* closing : {"ACAD Reconfig TaUser", "DEL Ta*.scr", "C:", "CD D:\\WORK", "DEL D:\\PLOT\\TaBatch.bat"})
    lines.push_back(closing);
  return lines;
}

TEST(BatchPlan, TheBatchPrintsLayoutInItsParts) {
  const auto lines = ExampleBatch();
  const BatchPlan plan = prompt::PlanBatch(lines);
  ASSERT_EQ(plan.drawings.size(), 3u);
  const struct {
    const char* drawing;
    const char* script;
    std::size_t first;
  } expected[] = {{"C:\\DWG\\PART1", "TaP001", 1}, {"C:\\DWG\\PART2", "TaP001", 7}, {"D:\\X\\PLAN", "TaP002", 14}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(plan.drawings[i].drawing, expected[i].drawing);
    EXPECT_EQ(plan.drawings[i].plotScript, expected[i].script);
    EXPECT_EQ(plan.drawings[i].firstLine, expected[i].first);
    EXPECT_EQ(plan.drawings[i].number, i + 1);
    // Compares addresses, so both lookups must point into plan.drawings itself and not at copies.
    // Of is asked about the drawing's last line, for PART2 7 + 5 = 12.
    EXPECT_EQ(plan.StartingAt(expected[i].first), &plan.drawings[i]);
    EXPECT_EQ(plan.Of(expected[i].first + 5), &plan.drawings[i]);
  }
  EXPECT_EQ(plan.StartingAt(2), nullptr);
  EXPECT_EQ(plan.Of(13), nullptr);
  EXPECT_EQ(plan.Of(20), nullptr);
  // Marks all 25 lines as drawing lines, then overwrites the 2 reconfigurations and 5 closing
  // lines. The 18 left are three drawings of six.
  std::vector<Role> roles(lines.size(), Role::Drawing);
  roles[0] = roles[13] = Role::Reconfiguration;
  for (std::size_t i = 20; i < 25; ++i) roles[i] = Role::Closing;
  EXPECT_EQ(plan.roles, roles);
  // Names stand in order of first use and without repeats: TaP001 plots two drawings but is listed
  // once. TaUser shows that a closing line can add a script too.
  EXPECT_EQ(plan.scripts, (std::vector<std::string>{"TaB001", "TaP001", "TaB002", "TaP002", "TaUser"}));
}

// Lines of another shape run as they stand: a drawing is only what has all
// six of its lines, for the one path; case does not count, as on DOS.
TEST(BatchPlan, OnlyWholeDrawingsAreDrawings) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::size_t drawings;
  } cases[] = {
      {"whole", DrawingLines("C:\\A", "TaP001"), 1},
      {"in other case", {"acad c:\\a TaP001", "ep -fC:\\A.PRP -p -d2 ", "del c:\\a.prp", "dir C:\\A.DWG > file.dat",
                         "TAMSEL", "del FILE.DAT"}, 1},
      {"one line short", WithoutLast(DrawingLines("C:\\A", "TaP001")), 0},
      {"another drawing printed",
       {"ACAD C:\\A TaP001", "EP -fC:\\B.prp -p -d2 ", "DEL C:\\A.prp", "DIR C:\\A.dwg  > File.dat", "Tamsel",
        "DEL File.dat"}, 0},
      {"a reconfiguration is no drawing", {"ACAD Reconfig TaB001", "EP -fReconfig.prp -p -d2 ", "DEL Reconfig.prp",
                                            "DIR Reconfig.dwg  > File.dat", "Tamsel", "DEL File.dat"}, 0},
  };
  // The last case has six matching lines for the path Reconfig and still gives 0, so that name
  // alone rules a group out. The case in other letters also has one blank before > where
  // DrawingLines writes two, so that spacing does not count either.
  for (const Case& c : cases) EXPECT_EQ(prompt::PlanBatch(c.lines).drawings.size(), c.drawings) << c.what;
  EXPECT_EQ(prompt::ScriptOfLine("ACAD C:\\A TaP001"), "TaP001");
  EXPECT_EQ(prompt::ScriptOfLine("EP -fx"), std::nullopt);
}

TEST(PickedDrawings, TheRecordReadsBackAndKnowsItsBatch) {
  platform::PickedDrawings picked;
  picked.batchHash = platform::BatchHash("ACAD Reconfig TaB001\r\n");
  // The blank in one host path and the %20 in the pins below must both survive the trip through
  // text.
  picked.drawings = {{"D:\\PLANS\\SHEET~AU", "/home/ann/Plans/Sheet 056.dwg"}, {"C:\\DWG\\PART1", "/c/DWG/PART1.DWG"}};
  picked.pins = "pin /home/ann/Plans SHEET~AU.DWG Sheet%20056.dwg\n";
  const std::string text = platform::PickedDrawingsText(picked);
  const auto back = platform::ParsePickedDrawings(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->batchHash, picked.batchHash);
  ASSERT_EQ(back->drawings.size(), 2u);
  EXPECT_EQ(back->drawings[0].hostPath, "/home/ann/Plans/Sheet 056.dwg");
  EXPECT_EQ(back->drawings[1].drawing, "C:\\DWG\\PART1");
  EXPECT_EQ(back->pins, picked.pins);
  EXPECT_NE(platform::BatchHash("ACAD Reconfig TaB001\r\n"), platform::BatchHash("ACAD Reconfig TaB002\r\n"));
  // A damaged record is refused whole, not read in part: empty text, text without its last
  // character, a different number in the first line, no batch line, or a host path that is not
  // absolute.
  for (const std::string& damaged : {std::string(), text.substr(0, text.size() - 1), std::string("tamlin-picked 2\nbatch 0\n"),
                                     std::string("tamlin-picked 1\ndrawing a b\n"),
                                     std::string("tamlin-picked 1\nbatch 0000000000000000\ndrawing a relative\n")})
    EXPECT_FALSE(platform::ParsePickedDrawings(damaged)) << damaged;
  EXPECT_EQ(platform::PickedDrawingsPath("/x/TAMLIN/TaBatch.bat"), "/x/TAMLIN/.TaBatch.bat.picked");
}

// Both ends are included: Range(20, 24) gives five indexes. Keep to at or above from, because the
// unsigned size would otherwise wrap.
std::vector<std::size_t> Range(std::size_t from, std::size_t to) {
  std::vector<std::size_t> range(to - from + 1);
  std::iota(range.begin(), range.end(), from);
  return range;
}

// Keeps the given order and does not sort, which the case that starts with 6, 0 relies on.
std::vector<std::size_t> Join(std::initializer_list<std::vector<std::size_t>> parts) {
  std::vector<std::size_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Each drawing knows the reconfiguration in force for it: the last one
// before it.
TEST(BatchPlan, EachDrawingKnowsTheReconfigurationInForce) {
  const BatchPlan plan = prompt::PlanBatch(ExampleBatch());
  ASSERT_EQ(plan.drawings.size(), 3u);
  EXPECT_EQ(plan.drawings[0].reconfiguration, 0u);
  EXPECT_EQ(plan.drawings[1].reconfiguration, 0u);
  EXPECT_EQ(plan.drawings[2].reconfiguration, 13u);
  EXPECT_EQ(prompt::PlanBatch(DrawingLines("C:\\DWG\\A", "TaP001")).drawings.at(0).reconfiguration, std::nullopt);
}

// What finishes a stopped batch (lines 0 reconfiguration, 1-6 PART1, 7-12
// PART2, 13 reconfiguration, 14-19 PLAN, 20-24 closing): each drawing not
// printed whole, after the reconfiguration in force; the tail of a drawing
// printed just before the stop; the closing lines always.
TEST(BatchPlan, TheLinesThatFinishABatch) {
  const BatchPlan plan = prompt::PlanBatch(ExampleBatch());
  struct Case {
    std::vector<bool> printed;
    std::optional<std::size_t> tailOf;
    std::vector<std::size_t> lines;
  };
  const Case cases[] = {
      {{}, std::nullopt, Range(0, 24)},
      {{false, false, false}, std::nullopt, Range(0, 24)},
      {{true, false, false}, std::nullopt, Join({{0}, Range(7, 24)})},
      {{true, false, false}, 0, Join({{6, 0}, Range(7, 24)})},
      {{true, true, false}, std::nullopt, Range(13, 24)},
      {{false, true, false}, std::nullopt, Join({Range(0, 6), Range(13, 24)})},
      {{false, false, true}, std::nullopt, Join({Range(0, 12), Range(20, 24)})},
      {{true, true, true}, 2, Join({{19}, Range(20, 24)})},
      {{true, true, true}, std::nullopt, Range(20, 24)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plan.LinesToFinish(c.printed, c.tailOf), c.lines) << ::testing::PrintToString(c.printed);
  EXPECT_EQ(plan.ClosingLines(), Range(20, 24));
  // A line of no known shape between drawings is left out of a finish.
  auto lines = ExampleBatch();
  // The probe takes index 13 and pushes the second reconfiguration to 14, PLAN to 15-20 and the
  // closing lines to 21-25. The finish therefore starts at 14 and skips the probe.
  lines.insert(lines.begin() + 13, "probe between");
  EXPECT_EQ(prompt::PlanBatch(lines).LinesToFinish({true, true, false}), Range(14, 25));
}

}  // namespace
