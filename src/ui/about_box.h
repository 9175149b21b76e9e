#pragma once

namespace ui {

class MainWindow;

// Click of about (and aaa2): loads the about box, places it at the main window's corner, shows it.
void about_Click(MainWindow& m);
// Click of the about box's "閉じる".
void cmdOK_Click(MainWindow& m);

} // namespace ui
