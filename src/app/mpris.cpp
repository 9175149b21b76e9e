#include "app/mpris.h"

#include <QDBusMessage>
#include <QTimer>
#include <QUrl>

#include "player/media_player.h"
#include "playlist/list_model.h"
#include "shell/tray_icon.h"
#include "toolkit/failure.h"
#include "ui/main_window.h"

namespace app {

namespace {
const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kBusName = QStringLiteral("org.mpris.MediaPlayer2.pelumo");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// Runs a command as an event of the program: nothing once it has ended, and a failure stops at
// this boundary as it does at the binding's.
template <class F> void guarded(window::MainWindow& m, F&& f) {
    if (m.ended)
        return;
    try {
        f();
    } catch (const toolkit::Failure&) {
    }
}
} // namespace

Mpris::Mpris(window::MainWindow& m, player::MediaPlayer& player, QObject* parent)
    : QObject(parent), m_(m), player_(player), bus_(QString()) {
    new MprisRoot(this);
    new MprisPlayer(this);
}

bool Mpris::registerOn(QDBusConnection bus) {
    bus_ = bus;
    status_ = readStatus();
    metadata_ = readMetadata();
    if (!bus_.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors))
        return false;
    if (!bus_.registerService(kBusName)) {
        bus_.unregisterObject(kObjectPath);
        return false;
    }
    registered_ = true;
    return true;
}

QString Mpris::readStatus() const {
    player::PlayState state = player::PlayState::NothingOpen;
    try {
        state = player_.playState();
    } catch (const toolkit::Failure&) {
    }
    switch (state) {
    case player::PlayState::Playing:
        return QStringLiteral("Playing");
    case player::PlayState::Paused:
        return QStringLiteral("Paused");
    default:
        return QStringLiteral("Stopped");
    }
}

// The track is the player's file, titled as the list shows it: the selected row's title when that
// row holds the file, otherwise the display title of the path itself.
QVariantMap Mpris::readMetadata() {
    std::string file;
    player::PlayState state = player::PlayState::NothingOpen;
    try {
        file = player_.fileName();
        state = player_.playState();
    } catch (const toolkit::Failure&) {
        return {};
    }
    if (file.empty() || state == player::PlayState::NothingOpen)
        return {};
    if (file != lastFile_) {
        lastFile_ = file;
        ++trackSerial_;
    }
    std::string title = file;
    const int row = m_.titleList.listIndex();
    if (row >= 0 && row < m_.titleList.listCount() && row < m_.pathList.listCount() &&
        m_.pathList.item(row) == file)
        title = m_.titleList.item(row);
    else
        playlist::displayTitle(file, title);

    QVariantMap md;
    md.insert(QStringLiteral("mpris:trackid"),
              QVariant::fromValue(
                  QDBusObjectPath(QStringLiteral("/org/pelumo/track/%1").arg(trackSerial_))));
    md.insert(QStringLiteral("xesam:title"), QString::fromStdString(title));
    md.insert(QStringLiteral("xesam:url"),
              QString::fromUtf8(QUrl::fromLocalFile(QString::fromStdString(file)).toEncoded()));
    return md;
}

void Mpris::refresh() {
    if (!registered_)
        return;
    QVariantMap props;
    const QString status = readStatus();
    if (status != status_) {
        status_ = status;
        props.insert(QStringLiteral("PlaybackStatus"), status_);
    }
    const QVariantMap md = readMetadata();
    if (md != metadata_) {
        metadata_ = md;
        props.insert(QStringLiteral("Metadata"), metadata_);
    }
    if (!props.isEmpty())
        changed(kPlayerInterface, props);
}

void Mpris::changed(const QString& interface, const QVariantMap& properties) {
    QDBusMessage signal =
        QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    signal << interface << properties << QStringList();
    bus_.send(signal);
}

void Mpris::raise() {
    // After the call has been answered: showing the window runs the program's handlers.
    QTimer::singleShot(0, this, [this] {
        guarded(m_, [this] {
            if (m_.mainForm.windowState() == toolkit::WindowState::Minimized)
                shell::showOrHideWindow(m_);
        });
        if (!m_.ended && activateWindow)
            activateWindow();
    });
}

void Mpris::quit() {
    // After the call has been answered: the save prompt is modal.
    QTimer::singleShot(0, this, [this] {
        if (m_.ended)
            return;
        if (closeWindow) {
            closeWindow();
            return;
        }
        guarded(m_, [this] { m_.mainForm.userClose(); });
        if (!m_.ended)
            m_.endProgram();
    });
}

void Mpris::play() {
    guarded(m_, [this] { player_.play(); });
    refresh();
}

void Mpris::pause() {
    guarded(m_, [this] { player_.pause(); });
    refresh();
}

void Mpris::playPause() {
    guarded(m_, [this] {
        if (player_.playState() == player::PlayState::Playing)
            player_.pause();
        else
            player_.play();
    });
    refresh();
}

void Mpris::stop() {
    guarded(m_, [this] { player_.stop(); });
    refresh();
}

void Mpris::next() {
    guarded(m_, [this] { m_.nextItem.click(); });
}

MprisRoot::MprisRoot(Mpris* owner) : QDBusAbstractAdaptor(owner), owner_(owner) {}
MprisPlayer::MprisPlayer(Mpris* owner) : QDBusAbstractAdaptor(owner), owner_(owner) {}

} // namespace app
