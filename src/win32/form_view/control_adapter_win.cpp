// The ControlAdapter table by ControlClass, with each class's hooks from its family's file.
#include "form_view/control_adapter_win.hpp"

#include <array>

#include "form_view/graphics_win.hpp"

namespace setup {

using forms::ControlClass;

namespace {

constexpr size_t kClassCount = static_cast<size_t>(ControlClass::Unknown) + 1;

// The adapters, one per group of classes with the same hooks, and the table by class of
// which one a class uses, 0 for none (bytes rather than pointers: the stub stays small).
constexpr ControlAdapter kAdapters[] = {
    {.paint = PaintContainer},  // panels, group boxes, the movie frame's panel
    {.paint = PaintGraphic},    // images, shapes, bevels
};
enum AdapterNumber : uint8_t { kNoHooks, kContainers, kGraphics };  // kAdapters[n - 1]

constexpr std::array<uint8_t, kClassCount> MakeAdapterNumbers() {
  std::array<uint8_t, kClassCount> table{};
  for (ControlClass k : {ControlClass::GroupBox, ControlClass::Panel, ControlClass::Flash})
    table[static_cast<size_t>(k)] = kContainers;
  for (ControlClass k : {ControlClass::Image, ControlClass::Shape, ControlClass::Bevel})
    table[static_cast<size_t>(k)] = kGraphics;
  return table;
}

constexpr std::array<uint8_t, kClassCount> kAdapterOf = MakeAdapterNumbers();

}  // namespace

ControlAdapter AdapterOf(ControlClass k) {
  const uint8_t n = kAdapterOf[static_cast<size_t>(k)];
  return n == kNoHooks ? ControlAdapter{} : kAdapters[n - 1];
}

}  // namespace setup
