// The plot drawn by LibreCAD's command line, "librecad dxf2pdf" (Debian's
// 2.2.0), run headless. In that version its paper, resolution and output
// options take no value, so the page and the drawing's place and scale on it
// go in through the HEADER of the copy it is given: $PLIMMIN/$PLIMMAX the
// paper, $PINSBASE where the drawing's origin lies on it, $PSVPSCALE the
// scale, $INSUNITS the unit (inches here, whatever the drawing's own). Its
// margins option clips the page to the area plotted.
//
// LibreCAD draws at 1200 dots per inch but takes its dots per millimetre as
// the page's dots over the page's whole millimetres (Qt rounds them, and the
// page to whole points): a page of fractional millimetres comes out up to
// 0.1 % small or large. The scale and the origin are corrected for exactly
// that, so the plot is 1:1 whatever the page.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "outside/dxf_file.h"
#include "outside/helper_program.h"
#include "outside/plot_layout.h"

namespace outside {

struct LibreCadPage {
  std::vector<HeaderVariable> header;  // the variables for the copy's HEADER
  std::string margins;                 // "-f" option: left,top,right,bottom in mm
  double scaleCorrection = 1;          // true dots per inch over LibreCAD's
};

// LibreCAD's dots per millimetre for a page of these inches.
double LibreCadDotsPerMillimetre(double pageWidth, double pageHeight);

// The page for a layout, or nothing with the reason when LibreCAD cannot draw
// it (a scale it takes for none, an origin beyond its reach).
std::optional<LibreCadPage> LibreCadPageFor(const PlotLayout& layout, std::string& problem);

// Draws the DXF file into a one-page monochrome PDF in the work folder
// (its home too), for at most limit; the PDF's path in pdfPath.
StepResult RenderWithLibreCad(const std::string& dxfPath, const LibreCadPage& page, const std::string& workFolder,
                              std::chrono::seconds limit, const platform::InterruptCatcher& catcher,
                              std::string& pdfPath);

}  // namespace outside
