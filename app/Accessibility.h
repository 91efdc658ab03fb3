#pragma once

// What screen readers get from the window beyond Qt's own accessibility.
// Qt names a (non-editable) combo box by its current entry on Linux and
// leaves its label to a relation that not every reader follows; the
// window's choosers are named by their labels instead (their accessible
// name), with the current entry as their value.

namespace korvane {

// Installs the window's accessibility factory (once a process), before the
// main window's controls are made: its combo boxes are then named by their
// accessible name (or their label).
void InstallAccessibility();

}  // namespace korvane
