#include "prompt/batch_plan.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "batch/batch_print.h"
#include "drawings/drawing_list.h"
#include "prompt/batch_reader.h"
#include "tests/scratch_folder.h"

namespace {

using prompt::BatchLines;
using prompt::BatchPlan;
using prompt::PlanBatch;

// The batch Tamlin writes for drawings A and B under WIDE and C under NARROW:
// 0 reconfiguration, 1-6 A, 7-12 B, 13 reconfiguration, 14-19 C, 20-24 the
// closing lines.
std::vector<std::string> ExampleBatch() {
  DrawingList list;
  AppendDrawing(list, "C:\\DWG\\", "A.DWG", "WIDE.CFG");
  AppendDrawing(list, "C:\\DWG\\", "B.DWG", "WIDE.CFG");
  AppendDrawing(list, "D:\\X\\", "C.DWG", "NARROW.CFG");
  BatchPrintState state;
  state.startDrive = "C";
  state.programDrive = "D";
  state.programDirectory = "\\PLOT";
  state.programDriveStartDirectory = "\\";
  return BatchLines(BatchFileText(list, state, [](int counter, const std::string&) {
    const std::string n = "00" + std::to_string(counter);
    return ConfigurationScripts{"TaB" + n, "TaP" + n, "-w ", "-d2 "};
  }));
}

std::vector<std::size_t> Range(std::size_t from, std::size_t to) {
  std::vector<std::size_t> range(to - from + 1);
  std::iota(range.begin(), range.end(), from);
  return range;
}

std::vector<std::size_t> Join(std::initializer_list<std::vector<std::size_t>> parts) {
  std::vector<std::size_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(BatchPlan, TheBatchTamlinWritesIsTakenApart) {
  const auto lines = ExampleBatch();
  ASSERT_EQ(lines.size(), 25u);
  const auto plan = PlanBatch(lines);
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->drawings.size(), 3u);
  EXPECT_EQ(plan->drawings[0].drawing, "C:\\DWG\\A");
  EXPECT_EQ(plan->drawings[2].drawing, "D:\\X\\C");
  EXPECT_EQ(plan->drawings[0].firstLine, 1u);
  EXPECT_EQ(plan->drawings[1].firstLine, 7u);
  EXPECT_EQ(plan->drawings[2].firstLine, 14u);
  EXPECT_EQ(plan->drawings[1].reconfiguration, 0u);
  EXPECT_EQ(plan->drawings[2].reconfiguration, 13u);
  EXPECT_EQ(plan->closingLine, 20u);
  EXPECT_EQ(plan->lines, lines);
  for (const std::size_t line : {0u, 13u, 20u, 24u}) EXPECT_EQ(plan->DrawingOfLine(line), std::nullopt) << line;
  EXPECT_EQ(plan->DrawingOfLine(1), 0u);
  EXPECT_EQ(plan->DrawingOfLine(12), 1u);
  EXPECT_EQ(plan->DrawingOfLine(19), 2u);
  for (std::size_t line = 0; line < lines.size(); ++line)
    EXPECT_EQ(plan->IsStampLine(line), line == 5 || line == 11 || line == 18) << line;
}

// What finishes a stopped batch: each drawing not printed whole, after the
// reconfiguration in force; the tail of a drawing printed just before the
// stop; the closing lines always.
TEST(BatchPlan, TheLinesThatFinishABatch) {
  const auto plan = PlanBatch(ExampleBatch());
  ASSERT_TRUE(plan);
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
    EXPECT_EQ(plan->LinesToFinish(c.printed, c.tailOf), c.lines) << ::testing::PrintToString(c.printed);
  EXPECT_EQ(plan->ClosingLines(), Range(20, 24));
}

TEST(BatchPlan, OnlyABatchOfDrawingsHasAPlan) {
  const auto example = ExampleBatch();
  const auto without = [&](std::size_t line) {
    auto lines = example;
    lines.erase(lines.begin() + static_cast<long>(line));
    return lines;
  };
  auto otherDrawing = example;
  otherDrawing[3] = "DEL C:\\DWG\\Z.prp";
  auto between = example;
  between.insert(between.begin() + 7, "DIR");
  auto spaced = example;
  spaced.insert(spaced.begin() + 7, "");
  spaced.insert(spaced.begin() + 1, ":start");
  auto lowerCase = example;
  for (auto& line : lowerCase)
    for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_FALSE(PlanBatch({}));
  EXPECT_FALSE(PlanBatch({"probe one", "waits", "probe never"}));
  EXPECT_FALSE(PlanBatch(without(0))) << "no reconfiguration before the first drawing";
  EXPECT_FALSE(PlanBatch(otherDrawing)) << "a drawing's lines naming another";
  EXPECT_FALSE(PlanBatch(without(5))) << "a drawing without its Tamsel line";
  EXPECT_FALSE(PlanBatch(between)) << "another line between drawings";
  EXPECT_FALSE(PlanBatch(std::vector<std::string>(example.begin(), example.begin() + 20))) << "no closing lines";
  EXPECT_TRUE(PlanBatch(spaced)) << "blank lines and labels between";
  ASSERT_TRUE(PlanBatch(lowerCase)) << "DOS names are case-blind";
  EXPECT_EQ(PlanBatch(lowerCase)->drawings[0].drawing, "c:\\dwg\\a");
}

// The plan's lines are the lines the prompt reads, one for one.
class BatchLinesTest : public ScratchFolderTest {};

TEST_F(BatchLinesTest, AreTheLinesThePromptReads) {
  const std::string cases[] = {
      "ACAD Reconfig TaB001\r\nTamsel\r\n",
      "one\ntwo\r\n\r\nthree",
      "one\r\n" + std::string(300, 'x') + "\r\nafter\r\n",
      "one\r\n\x1Aignored\r\n",
      "",
      "\r\n\r\n",
  };
  for (const std::string& bytes : cases) {
    const auto path = dir / "X.BAT";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    prompt::BatchFileReader reader(path.string());
    std::vector<std::string> read;
    while (auto line = reader.Next()) read.push_back(*line);
    EXPECT_EQ(BatchLines(bytes), read) << ::testing::PrintToString(bytes);
  }
}

}  // namespace
