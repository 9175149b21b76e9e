#pragma once

namespace ui {
class MainWindow;
}

namespace shell {

// Load event of Form1: start-up, in order.
void Form_Load(ui::MainWindow& m);
// Reads and applies the stored options and loads the default list (guarded mode).
void openf(ui::MainWindow& m);
// Unload event of Form1: the save prompt, the settings write with clamping, the tray delete, the
// end.
void Form_Unload(ui::MainWindow& m);
// Click of the tray popup's exit item: the settings write without clamping, the tray delete, the
// end, with no prompt.
void aaa6_Click(ui::MainWindow& m);

} // namespace shell
