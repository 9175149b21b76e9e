#include "toolkit/qt/qt_desktop.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "toolkit/menu_item.h"
#include "toolkit/qt/qt_guard.h"
#include "toolkit/qt/qt_menus.h"
#include "toolkit/qt/qt_paths.h"
#include "toolkit/qt/qt_pictures.h"
#include "toolkit/qt/qt_text.h"
#include "toolkit/qt/twips.h"

namespace toolkit::qt {

namespace {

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

std::optional<ScreenArea> QtDesktop::availableArea(std::int32_t windowHandle) {
    auto it = windows_.find(windowHandle);
    if (it == windows_.end() || !it->second.widget)
        return std::nullopt;
    const QWidget* w = it->second.widget;
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    // In the window's logical pixels, as every twips figure of the binding.
    const QRect r = screen->availableGeometry();
    return ScreenArea{toTwips(r.x(), w), toTwips(r.y(), w), toTwips(r.width(), w),
                      toTwips(r.height(), w)};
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

bool statusNotifierHost() {
    static const bool answer = [] {
        const QString platform = QGuiApplication::platformName();
        if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland")))
            return false;
        const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
        QDBusInterface bus(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher,
                           QDBusConnection::sessionBus());
        return bus.isValid() && bus.property("IsStatusNotifierHostRegistered").toBool();
    }();
    return answer;
}

void QtDesktop::setTrayMenu(MenuItem* menu) {
    if (menu == trayMenu_)
        return;
    trayMenu_ = menu;
    offeredItems_.clear();
    if (tray_ && statusNotifier_ && menu)
        offerTrayMenu();
}

void QtDesktop::trayClicked(TrayClick click) {
    if (onTrayClick && !ended_)
        onTrayClick(click);
}

// Offers the model's tray menu with the StatusNotifierItem. Qt's item points into the menu it
// was given, so a new menu takes the place of an earlier one in Qt's tray before that one goes.
void QtDesktop::offerTrayMenu() {
    auto menu = std::make_unique<QMenu>();
    std::map<QAction*, MenuItem*> items;
    fillMenu(*menu, *trayMenu_, items);
    for (const auto& [action, item] : items) {
        // The host waits for the answer to its click, which comes when this returns; the item
        // runs afterwards, from the event loop, as the program's own popup runs its item after it
        // has closed.
        QObject::connect(action, &QAction::triggered, action, [this, action = action] {
            QTimer::singleShot(0, action, [this, action] {
                auto it = offeredItems_.find(action);
                if (it != offeredItems_.end() && !ended_)
                    guarded([item = it->second] { item->click(); });
            });
        });
    }
    // The host asks for the menu just before it shows it.
    QObject::connect(menu.get(), &QMenu::aboutToShow, menu.get(), [this] { refreshTrayMenu(); });
    tray_->setContextMenu(menu.get());
    offeredMenu_ = std::move(menu);
    offeredItems_ = std::move(items);
}

void QtDesktop::refreshTrayMenu() {
    if (trayMenu_)
        refreshMenu(offeredItems_);
}

bool QtDesktop::trayNotify(TrayRequest request, const TrayIconState& icon) {
    const QString tipText = QString::fromUtf16(icon.tip.data(), qsizetype(icon.tip.size()));
    switch (request) {
    case TrayRequest::Add:
        if (tray_)
            return false;
        statusNotifier_ = statusNotifierCheck ? statusNotifierCheck() : statusNotifierHost();
        tray_ = std::make_unique<QSystemTrayIcon>();
        QObject::connect(tray_.get(), &QSystemTrayIcon::activated,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             TrayClick click;
                             if (reason == QSystemTrayIcon::Trigger)
                                 click = TrayClick::Left;
                             else if (reason == QSystemTrayIcon::Context)
                                 click = TrayClick::Right;
                             else
                                 return;
                             // A StatusNotifierHost's Activate and ContextMenu calls wait for
                             // their answer, which goes out when this returns: the click runs
                             // from the event loop, so a popup's modal loop never holds the
                             // call. In an XEmbed area the press is the program's own event.
                             if (!statusNotifier_) {
                                 trayClicked(click);
                                 return;
                             }
                             QTimer::singleShot(0, tray_.get(),
                                                [this, click] { trayClicked(click); });
                         });
        trayPicture_ = icon.picture;
        tray_->setIcon(pictureIcon(icon.picture));
        tray_->setToolTip(tipText);
        // Only the StatusNotifierItem gets the menu: in an XEmbed area Qt would open it itself
        // at a right press, beside the program's own popup.
        if (statusNotifier_ && trayMenu_)
            offerTrayMenu();
        tray_->show();
        return QSystemTrayIcon::isSystemTrayAvailable();
    case TrayRequest::Update:
        if (!tray_)
            return false;
        // Each change goes to the host as a signal of its own, so only what changed is set: the
        // blink turns the disc under a tip that stays.
        if (icon.picture != trayPicture_) {
            trayPicture_ = icon.picture;
            tray_->setIcon(pictureIcon(icon.picture));
        }
        if (tipText != tray_->toolTip())
            tray_->setToolTip(tipText);
        refreshTrayMenu();
        return true;
    case TrayRequest::Remove:
        if (!tray_)
            return false;
        tray_->hide();
        tray_.reset();
        offeredItems_.clear();
        offeredMenu_.reset();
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

void QtDesktop::reportProblem(const std::string& text) {
    toolkit::qt::reportProblem(text);
}

} // namespace toolkit::qt
