// crowdig-dig: cuts a list of circles and capsules into one trunk with the
// game's own digging code and writes the cells' polygons as JSON.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "DigInput.h"
#include "DigJob.h"
#include "digging/RenderTextureExtension.h"
#include "digging/TrunkFaceMask.h"
#include "digging/TrunkGrid.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Renderer.h"

namespace {

void PrintUsage() {
  std::cerr << "usage: crowdig-dig --in FILE.json --out FILE.json [--mask-png FILE.png]\n";
}

nlohmann::json WriteResult(const TrunkGrid& grid, int applied, int skipped) {
  nlohmann::json cells = nlohmann::json::array();
  for (size_t i = 0; i < grid.blocks.size(); ++i) {
    nlohmann::json rings = nlohmann::json::array();
    for (const auto& ring : grid.blocks[i].polygons) {
      nlohmann::json points = nlohmann::json::array();
      for (const auto& p : ring) points.push_back({p.X, p.Y});
      rings.push_back(std::move(points));
    }
    cells.push_back({{"x", static_cast<int>(i) % grid.resolutionX},
                     {"y", static_cast<int>(i) / grid.resolutionX},
                     {"rings", std::move(rings)}});
  }
  return {{"cells", std::move(cells)},
          {"area", grid.MaterialArea()},
          {"edgeVertices", grid.edgeMesh.vertices.size()},
          {"edgeIndices", grid.edgeMesh.triangles.size()},
          {"cutsApplied", applied},
          {"cutsSkipped", skipped}};
}

int Dig(const DigInput& input, const std::string& inPath, const std::string& outPath, const std::string& maskPath);

}  // namespace

int main(int argc, char** argv) {
  std::string inPath, outPath, maskPath;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) {
        std::cerr << "crowdig-dig: " << arg << " needs a file name after it\n";
        return false;
      }
      into = argv[++i];
      return true;
    };
    if (arg == "--in") {
      if (!value(inPath)) return 2;
    } else if (arg == "--out") {
      if (!value(outPath)) return 2;
    } else if (arg == "--mask-png") {
      if (!value(maskPath)) return 2;
    } else if (arg == "--help" || arg == "-h") {
      PrintUsage();
      return 0;
    } else {
      std::cerr << "crowdig-dig: unknown option " << arg << "\n";
      PrintUsage();
      return 2;
    }
  }
  if (inPath.empty() || outPath.empty()) {
    PrintUsage();
    return 2;
  }

  DigInput input;
  try {
    input = ReadDigInput(inPath);
  } catch (const DigInputError& e) {
    std::cerr << "crowdig-dig: " << e.what() << "\n";
    return 1;
  }
  try {
    return Dig(input, inPath, outPath, maskPath);
  } catch (const std::exception& e) {
    // Within the input limits this is a fault of the tool, but it still ends
    // with a message and an exit code rather than an abort.
    std::cerr << "crowdig-dig: " << inPath << ": digging failed (" << e.what() << ")\n";
    return 4;
  }
}

namespace {

// Cuts the job into a fresh trunk and writes the result (and the mask).
int Dig(const DigInput& input, const std::string& inPath, const std::string& outPath, const std::string& maskPath) {
  // The mask is painted while cutting, so the context comes first; without
  // one nothing is cut at all rather than writing a mask that lies.
  std::unique_ptr<engine::GraphicsContext> context;
  std::unique_ptr<engine::Renderer> renderer;
  std::unique_ptr<TrunkFaceMask> mask;
  if (!maskPath.empty()) {
    std::string error;
    context = engine::GraphicsContext::CreateOffscreen(64, 64, &error);
    if (!context) {
      std::cerr << "crowdig-dig: --mask-png " << maskPath << ": no offscreen graphics context (" << error
                << "); install a Mesa EGL driver (libegl-mesa0) or run without --mask-png\n";
      return 3;
    }
    renderer = std::make_unique<engine::Renderer>();
    mask = std::make_unique<TrunkFaceMask>(nullptr, renderer.get());
    mask->GetRenderTexture();
  }

  TrunkGrid grid;
  grid.painter = mask.get();
  const DigJobResult job = RunDigJob(input, grid);
  const int applied = job.applied;
  const int skipped = static_cast<int>(job.skipped.size());
  for (size_t i : job.skipped)
    std::cerr << "crowdig-dig: " << inPath << ": cuts[" << i
              << "] is not longer than tool.touchMoveDistance and was not cut; lengthen it or lower "
                 "touchMoveDistance\n";

  std::ofstream out(outPath);
  if (!out) {
    std::cerr << "crowdig-dig: cannot write " << outPath << "; check that its folder exists\n";
    return 2;
  }
  out << WriteResult(grid, applied, skipped).dump() << "\n";
  if (!out.good()) {
    std::cerr << "crowdig-dig: writing " << outPath << " failed\n";
    return 2;
  }
  if (mask) {
    std::string error;
    if (!RenderTextureExtension::ToImage(mask->GetRenderTexture()).WritePNG(maskPath, &error)) {
      std::cerr << "crowdig-dig: cannot write the mask " << maskPath << ": " << error
                << "; check that its folder exists\n";
      return 2;
    }
    std::cout << "crowdig-dig: mask of " << mask->paintedCount() << " brushes, " << TrunkFaceMask::kSize << " x "
              << TrunkFaceMask::kSize << " -> " << maskPath << "\n";
  }
  std::cout << "crowdig-dig: " << applied << " cuts, area " << grid.MaterialArea() << ", "
            << grid.edgeMesh.vertices.size() << " wall vertices -> " << outPath << "\n";
  // GL objects go while the context is current; the context itself is left to
  // process exit, because tearing it down unloads the driver and leak checkers
  // then report the driver's own allocations with no library to blame.
  mask.reset();
  renderer.reset();
  (void)context.release();
  return 0;
}

}  // namespace
