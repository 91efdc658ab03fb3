#pragma once

// The program's icon: the drawing app/korvane.svg, and renderings of it at
// the sizes a desktop asks for most (app/icons, the same files the desktop's
// icon theme gets installed). Nothing is read until a size is asked for, and
// then only that size: from its rendering when there is one, from the
// drawing otherwise (when Qt has its SVG reader), or else from the nearest
// rendering, scaled.

#include <QIcon>
#include <QList>
#include <QSize>

namespace korvane {

// One icon for the whole program, shared: a size is read once.
QIcon ProgramIcon();

// The sizes there are renderings of (16 to 256), which the icon lists as
// its own.
const QList<QSize>& ProgramIconSizes();

}  // namespace korvane
