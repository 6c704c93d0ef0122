// The graphics family (graphics_win.cpp): the inner area and painting of containers, the
// painting of graphic controls, and a bitmap drawn with one colour left out.
#pragma once
#include "form_view/control_adapter_win.hpp"

namespace setup {

// The client area a container offers to aligned children: `r` less a panel's bevels and
// border, or a group box's caption and frame; other classes keep `r`.
RECT ContainerInnerRect(const FormProperties& p, size_t i, forms::ControlClass k, RECT r);
// Panels, group boxes and the movie frame's panel: background, bevels or frame, caption.
void PaintContainer(const FormProperties& p, FormControl& c, HDC dc);
// Images, shapes and bevels over their background; also what lies beneath a transparent
// control (the view's Beneath).
void PaintGraphic(const FormProperties& p, FormControl& c, HDC dc);
// Draws the part `src` of a bitmap with every pixel of colour `transparent` left out.
void DrawTransparent(HDC dc, int x, int y, HBITMAP bitmap, const RECT& src, COLORREF transparent);

extern const ControlAdapter kContainers;  // panels, group boxes and the movie frame's panel
extern const ControlAdapter kGraphics;    // images, shapes and bevels

}  // namespace setup
