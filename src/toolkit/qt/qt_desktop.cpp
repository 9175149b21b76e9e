#include "toolkit/qt/qt_desktop.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <algorithm>

#include "toolkit/menu_item.h"
#include "toolkit/qt/qt_guard.h"
#include "toolkit/qt/qt_menus.h"
#include "toolkit/qt/qt_pictures.h"

namespace toolkit::qt {

namespace {

QString fromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QMessageBox::Icon boxIcon(MsgIcon i) {
    switch (i) {
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QString nameFilter(const FileFilter& f) {
    // The platform dialog takes patterns separated by ";"; Qt takes them separated by spaces, and
    // "*.*" there would miss names without a dot.
    QString pattern = fromUtf8(f.pattern);
    pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
    QStringList parts = pattern.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& p : parts)
        if (p == QLatin1String("*.*"))
            p = QStringLiteral("*");
    const QString description = fromUtf8(f.description);
    return description + QStringLiteral(" (") + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QtDesktop::QtDesktop(QtClock& clock) : clock_(clock) {}

QtDesktop::~QtDesktop() = default;

QWidget* QtDesktop::dialogParent() const {
    if (QWidget* w = QApplication::activeWindow())
        return w;
    for (const auto& [handle, window] : windows_)
        if (window.widget && window.widget->isVisible())
            return window.widget;
    return nullptr;
}

MsgAnswer QtDesktop::messageBox(const MessageBoxSpec& request) {
    QMessageBox box(boxIcon(request.icon),
                    request.title.empty() ? QStringLiteral("Pelumo") : fromUtf8(request.title),
                    fromUtf8(request.text), QMessageBox::NoButton, dialogParent());
    struct Choice {
        QMessageBox::StandardButton button;
        MsgAnswer answer;
    };
    std::vector<Choice> choices;
    switch (request.buttons) {
    case MsgButtons::Ok:
        choices = {{QMessageBox::Ok, MsgAnswer::Ok}};
        break;
    case MsgButtons::OkCancel:
        choices = {{QMessageBox::Ok, MsgAnswer::Ok}, {QMessageBox::Cancel, MsgAnswer::Cancel}};
        break;
    case MsgButtons::YesNo:
        choices = {{QMessageBox::Yes, MsgAnswer::Yes}, {QMessageBox::No, MsgAnswer::No}};
        break;
    }
    for (const Choice& c : choices)
        box.addButton(c.button);
    const std::size_t def = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::max(request.defaultButton, 0)), 0, choices.size() - 1);
    box.setDefaultButton(choices[def].button);
    // Closing the box without a button (Esc, the close box, the program ending) is the last
    // button's answer: Ok, Cancel or No.
    box.setEscapeButton(choices.back().button);
    clock_.runModal([&box] { box.exec(); });
    QAbstractButton* clicked = box.clickedButton();
    for (const Choice& c : choices)
        if (clicked && clicked == box.button(c.button))
            return c.answer;
    return choices.back().answer;
}

FileDialogResult QtDesktop::fileDialog(const FileDialogSpec& request, bool save) {
    QFileDialog dialog(dialogParent(), fromUtf8(request.title));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(!save && request.fileMustExist ? QFileDialog::ExistingFile
                                                      : QFileDialog::AnyFile);
    if (save && !request.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QStringList filters;
    for (const FileFilter& f : request.filters)
        filters << nameFilter(f);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // The index is 1-based; one past the last (or any index out of range) means the last.
        const int index = std::clamp(request.filterIndex, 1, int(filters.size()));
        dialog.selectNameFilter(filters[index - 1]);
    }
    if (!request.initialName.empty())
        dialog.selectFile(fromUtf8(request.initialName));

    bool accepted = false;
    clock_.runModal([&] { accepted = dialog.exec() == QDialog::Accepted; });
    FileDialogResult result;
    const QStringList chosen = dialog.selectedFiles();
    if (!accepted || chosen.isEmpty())
        return result;
    result.accepted = true;
    result.fileName = QDir::toNativeSeparators(chosen.first()).toStdString();
    result.filterIndex =
        filters.isEmpty() ? 0 : int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (result.filterIndex == 0 && !filters.isEmpty())
        result.filterIndex = 1;
    if (request.changeCurrentFolder)
        QDir::setCurrent(QFileInfo(chosen.first()).absolutePath());
    return result;
}

FileDialogResult QtDesktop::openFileDialog(const FileDialogSpec& request) {
    return fileDialog(request, false);
}

FileDialogResult QtDesktop::saveFileDialog(const FileDialogSpec& request) {
    return fileDialog(request, true);
}

void QtDesktop::registerWindow(std::int32_t handle, QWidget* window,
                               std::function<void(bool)> topmost) {
    windows_[handle] = Window{window, std::move(topmost)};
}

void QtDesktop::unregisterWindow(std::int32_t handle) {
    windows_.erase(handle);
}

void QtDesktop::setTopmost(std::int32_t windowHandle, bool topmost) {
    auto it = windows_.find(windowHandle);
    if (it == windows_.end() || !it->second.widget || !it->second.topmost)
        return;
    it->second.topmost(topmost);
}

void QtDesktop::popupMenu(MenuItem& menu) {
    QMenu popup;
    std::map<QAction*, MenuItem*> items;
    fillMenu(popup, menu, items);
    QAction* chosen = nullptr;
    clock_.runModal([&] { chosen = popup.exec(QCursor::pos()); });
    // The item runs after the popup has closed, as a command from a menu does.
    auto it = items.find(chosen);
    if (it != items.end())
        guarded([item = it->second] { item->click(); });
}

QIcon QtDesktop::pictureIcon(Picture picture) const {
    switch (picture) {
    case Picture::Disc:
        return QIcon(QPixmap::fromImage(discImage()));
    case Picture::DiscMirrored:
        return QIcon(QPixmap::fromImage(mirroredDiscImage()));
    case Picture::None:
        break;
    }
    return QIcon();
}

bool QtDesktop::trayNotify(TrayMessage message, const TrayIconState& icon) {
    // The tip is the text up to its first NUL.
    const std::u16string& tip = icon.tip;
    const std::size_t end = std::min(tip.find(u'\0'), tip.size());
    const QString tipText = QString::fromUtf16(tip.data(), qsizetype(end));
    switch (message) {
    case TrayMessage::Add:
        if (tray_)
            return false;
        tray_ = std::make_unique<QSystemTrayIcon>();
        QObject::connect(tray_.get(), &QSystemTrayIcon::activated,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             if (!onTrayClick || ended_)
                                 return;
                             if (reason == QSystemTrayIcon::Trigger)
                                 onTrayClick(TrayClick::Left);
                             else if (reason == QSystemTrayIcon::Context)
                                 onTrayClick(TrayClick::Right);
                         });
        tray_->setIcon(pictureIcon(icon.picture));
        tray_->setToolTip(tipText);
        tray_->show();
        return QSystemTrayIcon::isSystemTrayAvailable();
    case TrayMessage::Modify:
        if (!tray_)
            return false;
        tray_->setIcon(pictureIcon(icon.picture));
        tray_->setToolTip(tipText);
        return true;
    case TrayMessage::Delete:
        if (!tray_)
            return false;
        tray_->hide();
        tray_.reset();
        return true;
    }
    return false;
}

bool QtDesktop::trayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtDesktop::yieldEvents() {
    QCoreApplication::processEvents();
    if (!clock_.stopped())
        guarded([this] { clock_.runDue(); });
}

void QtDesktop::endProgram() {
    if (ended_)
        return;
    ended_ = true;
    clock_.stop();
    if (tray_)
        tray_->hide();
    for (auto& [handle, window] : windows_)
        if (window.widget)
            window.widget->hide();
    // Leaves every event loop, the nested ones of open boxes included.
    QCoreApplication::exit(0);
}

bool QtDesktop::previousInstance() {
    return previousInstanceCheck && previousInstanceCheck();
}

} // namespace toolkit::qt
