#pragma once

class Tgl;

// The steps that run once when the main window is first shown: the two category trees, the
// database files, every dataset, the hidden page tabs, the portal and the first instruction
// category. Throws at the first step that fails; the steps after it do not run and the window
// stays as far as the sequence got.
void runShowSequence(Tgl &window);
