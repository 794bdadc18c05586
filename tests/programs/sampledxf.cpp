// Writes one of the DXF drawings of tests/dxf_samples.h into a file, for the
// demo drives and by hand:
//   sampledxf test FILE            the test drawing in inches
//   sampledxf test-mm FILE         the same in millimetres
//   sampledxf plan FILE TITLE N    a demo plan with N rooms (1 to 9)
//   sampledxf many FILE N          about N entities
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/dxf_samples.h"

int main(int argc, char** argv) {
  const std::string kind = argc > 1 ? argv[1] : "";
  std::string bytes;
  if (kind == "test" && argc == 3) {
    bytes = dxf_samples::TestDrawing(1);
  } else if (kind == "test-mm" && argc == 3) {
    bytes = dxf_samples::TestDrawing(25.4);
  } else if (kind == "plan" && argc == 5 && std::atoi(argv[4]) >= 1 && std::atoi(argv[4]) <= 9) {
    bytes = dxf_samples::DemoPlan(argv[3], std::atoi(argv[4]));
  } else if (kind == "many" && argc == 4 && std::atoi(argv[3]) >= 5 && std::atoi(argv[3]) <= 10000000) {
    bytes = dxf_samples::ManyEntities(std::atoi(argv[3]));
  } else {
    std::fputs("usage: sampledxf test|test-mm FILE | plan FILE TITLE ROOMS | many FILE COUNT\n", stderr);
    return 2;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) {
    std::fprintf(stderr, "sampledxf: cannot write %s\n", argv[2]);
    return 2;
  }
  return 0;
}
