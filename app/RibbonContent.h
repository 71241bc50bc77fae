#pragma once

class Ribbon;
class Tgl;

// Fills the ribbon with the program's four pages and their buttons, each button wired through
// the command wrapper to its handler on the main window. The first page is selected.
void buildRibbon(Ribbon *ribbon, Tgl *window);
