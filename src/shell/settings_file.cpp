#include "shell/settings_file.h"

#include "ui/main_window.h"

namespace shell {

std::optional<std::int32_t> convertLine(std::string_view) { return std::nullopt; }

std::string defaultSettingsText() { return {}; }

void ensureSettingsFile(ui::MainWindow&) {}

void firstRead(ui::MainWindow&) {}

void secondRead(ui::MainWindow&) {}

void writeSettings(ui::MainWindow&, bool) {}

} // namespace shell
