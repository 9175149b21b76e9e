#include "app/mpris.h"

#include <QDBusMessage>
#include <QDir>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "app/command_arguments.h"
#include "player/media_player.h"
#include "playlist/list_model.h"
#include "playlist/open_with.h"
#include "shell/command_line.h"
#include "shell/tray_icon.h"
#include "toolkit/failure.h"
#include "ui/main_window.h"

namespace app {

namespace {
const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kBusName = QStringLiteral("org.mpris.MediaPlayer2.pelumo");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
// A position further than this from where the last look expects it has jumped: a seek. The
// looks come every 200 ms, and a track that merely plays on never strays this far.
constexpr qlonglong kJumpUs = 1'000'000;

qlonglong microseconds(double seconds) {
    return qlonglong(std::llround(seconds * 1e6));
}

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
    sinceLastPosition_.start();
}

bool Mpris::registerOn(QDBusConnection bus) {
    bus_ = bus;
    status_ = readStatus();
    metadata_ = readMetadata();
    canSeek_ = canSeek();
    volume_ = volume();
    shuffle_ = shuffle();
    notePosition();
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
    const window::Playlist& list = m_.playlist;
    const int row = list.selectedRow();
    if (row >= 0 && row < list.count() && list.path(row) == file)
        title = list.title(row);
    else
        playlist::displayTitle(file, title);

    QVariantMap md;
    md.insert(QStringLiteral("mpris:trackid"),
              QVariant::fromValue(
                  QDBusObjectPath(QStringLiteral("/org/pelumo/track/%1").arg(trackSerial_))));
    md.insert(QStringLiteral("xesam:title"), QString::fromStdString(title));
    md.insert(QStringLiteral("xesam:url"),
              QString::fromUtf8(QUrl::fromLocalFile(QString::fromStdString(file)).toEncoded()));
    // The length is known a moment after the open; the next refresh tells it then.
    double length = 0;
    try {
        length = player_.length();
    } catch (const toolkit::Failure&) {
    }
    if (length > 0)
        md.insert(QStringLiteral("mpris:length"), microseconds(length));
    return md;
}

qlonglong Mpris::position() const {
    try {
        const player::PlayState state = player_.playState();
        if (state == player::PlayState::Playing || state == player::PlayState::Paused)
            return microseconds(player_.position());
    } catch (const toolkit::Failure&) {
    }
    return 0;
}

bool Mpris::canSeek() const {
    try {
        const player::PlayState state = player_.playState();
        return (state == player::PlayState::Playing || state == player::PlayState::Paused) &&
               player_.seekable();
    } catch (const toolkit::Failure&) {
        return false;
    }
}

double Mpris::volume() const {
    try {
        return std::clamp(player_.volume(), 0, 100) / 100.0;
    } catch (const toolkit::Failure&) {
        return volume_;
    }
}

void Mpris::setVolume(double volume) {
    if (!std::isfinite(volume))
        return;
    // The bar goes from 0 to 100; a louder request is its top.
    const int v = int(std::lround(std::clamp(volume, 0.0, 1.0) * 100));
    guarded(m_, [this, v] { player_.setVolume(v); });
    refresh();
}

bool Mpris::shuffle() const {
    return m_.randomPlayItem.checked();
}

void Mpris::setShuffle(bool on) {
    // Through the menu item, as the user's click: the check mark and the stored flag follow.
    if (on != m_.randomPlayItem.checked())
        guarded(m_, [this] { m_.randomPlayItem.click(); });
    refresh();
}

void Mpris::refresh() {
    QVariantMap props;
    const QString status = readStatus();
    if (status != status_) {
        status_ = status;
        props.insert(QStringLiteral("PlaybackStatus"), status_);
    }
    const QVariantMap md = readMetadata();
    const bool sameTrack = md.value(QStringLiteral("mpris:trackid")) ==
                           metadata_.value(QStringLiteral("mpris:trackid"));
    if (md != metadata_) {
        metadata_ = md;
        props.insert(QStringLiteral("Metadata"), metadata_);
    }
    const bool seekable = canSeek();
    if (seekable != canSeek_) {
        canSeek_ = seekable;
        props.insert(QStringLiteral("CanSeek"), canSeek_);
    }
    const double v = volume();
    if (v != volume_) {
        volume_ = v;
        props.insert(QStringLiteral("Volume"), volume_);
    }
    const bool random = shuffle();
    if (random != shuffle_) {
        shuffle_ = random;
        props.insert(QStringLiteral("Shuffle"), shuffle_);
    }
    if (!props.isEmpty())
        changed(kPlayerInterface, props);

    // Position is never sent as a change: a listener works it out from the rate. Only a jump
    // is told, and only within the same track.
    const bool running = status_ == QStringLiteral("Playing");
    const qlonglong expected = lastPosition_ + (running ? sinceLastPosition_.elapsed() * 1000 : 0);
    const qlonglong now = position();
    const bool wasActive = lastPosition_ >= 0;
    notePosition();
    if (sameTrack && wasActive && status_ != QStringLiteral("Stopped") &&
        std::llabs(now - expected) > kJumpUs)
        emit seeked(now);
}

void Mpris::notePosition() {
    lastPosition_ = status_ == QStringLiteral("Stopped") ? -1 : position();
    sinceLastPosition_.start();
}

void Mpris::changed(const QString& interface, const QVariantMap& properties) {
    if (!registered_)
        return;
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

// As the bar's stop button: the poll loop sees the player stopped and moves on to the next
// track, as it does after every stop.
void Mpris::stop() {
    guarded(m_, [this] { player_.stop(); });
    refresh();
}

void Mpris::next() {
    guarded(m_, [this] { m_.nextItem.click(); });
}

void Mpris::seekTo(double seconds) {
    guarded(m_, [this, seconds] { player_.seek(seconds); });
    // The jump is told here, not again by the refresh.
    notePosition();
    refresh();
    emit seeked(position());
}

void Mpris::seek(qlonglong offset) {
    if (m_.ended || !canSeek())
        return;
    double length = 0;
    try {
        length = player_.length();
    } catch (const toolkit::Failure&) {
    }
    const qlonglong target = std::max<qlonglong>(0, position() + offset);
    // Beyond the end is the next track.
    if (length > 0 && target > microseconds(length)) {
        next();
        return;
    }
    seekTo(double(target) / 1e6);
}

void Mpris::setPosition(const QDBusObjectPath& track, qlonglong position) {
    if (m_.ended || !canSeek() || position < 0)
        return;
    // A request for a track that has gone since the caller looked is not for this one.
    if (metadata_.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>() != track)
        return;
    double length = 0;
    try {
        length = player_.length();
    } catch (const toolkit::Failure&) {
    }
    if (length > 0 && position > microseconds(length))
        return;
    seekTo(double(position) / 1e6);
}

bool Mpris::openUri(const QString& uri) {
    // A file: URI of this machine only; a plain path is no URI.
    if (m_.ended || !uri.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
        return false;
    // By the command line's rules (a folder stands for its files, another host's file is
    // refused), as the one argument after "--".
    const shell::CommandLine command = shell::readCommandLine(
        {"--", uri.toStdString()}, "", QDir::currentPath().toStdString(), listFolder);
    if (command.action != shell::CommandAction::Run || command.paths.empty())
        return false;
    // After the call has been answered: the track start may open a box.
    QTimer::singleShot(0, this, [this, paths = command.paths] {
        if (!m_.ended)
            guarded(m_, [this, &paths] { playlist::openWith(m_, paths); });
        refresh();
    });
    return true;
}

MprisRoot::MprisRoot(Mpris* owner) : QDBusAbstractAdaptor(owner), owner_(owner) {}

// The kinds the desktop entry names.
QStringList MprisRoot::supportedMimeTypes() const {
    return {QStringLiteral("audio/x-wav"),     QStringLiteral("audio/wav"),
            QStringLiteral("audio/vnd.wave"),  QStringLiteral("audio/mpeg"),
            QStringLiteral("audio/mp3"),       QStringLiteral("audio/x-mp3"),
            QStringLiteral("audio/midi"),      QStringLiteral("audio/x-midi"),
            QStringLiteral("video/mpeg"),      QStringLiteral("video/x-mpeg"),
            QStringLiteral("video/x-msvideo"), QStringLiteral("video/avi"),
            QStringLiteral("video/msvideo"),   QStringLiteral("audio/x-mpegurl"),
            QStringLiteral("audio/mpegurl")};
}

MprisPlayer::MprisPlayer(Mpris* owner) : QDBusAbstractAdaptor(owner), owner_(owner) {
    connect(owner, &Mpris::seeked, this, &MprisPlayer::Seeked);
}

void MprisPlayer::OpenUri(const QString& uri, const QDBusMessage& message) {
    if (owner_->openUri(uri))
        return;
    message.setDelayedReply(true);
    owner_->bus().send(message.createErrorReply(
        QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
        QStringLiteral("Only file: URIs of local files can be opened: %1").arg(uri)));
}

} // namespace app
