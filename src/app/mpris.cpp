#include "app/mpris.h"

#include <QDBusMessage>
#include <QDir>
#include <QTimer>
#include <QUrl>

#include "app/command_arguments.h"
#include "app/mime_types.h"
#include "player/media_player.h"
#include "playlist/list_model.h"
#include "playlist/open_with.h"
#include "shell/media_controls.h"
#include "toolkit/qt/qt_guard.h"
#include "ui/main_window.h"

namespace app {

namespace {
const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kBusName = QStringLiteral("org.mpris.MediaPlayer2.pelumo");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
} // namespace

Mpris::Mpris(window::MainWindow& m, player::MediaPlayer& player, QObject* parent)
    : QObject(parent), m_(m), player_(player), bus_(QString()) {
    new MprisRoot(this);
    new MprisPlayer(this);
    listener_ = player_.listen([this](player::PlayerChange change) { playerChanged(change); });
    m_.onRandomPlayChanged = [this] { refresh(); };
}

Mpris::~Mpris() {
    player_.stopListening(listener_);
    m_.onRandomPlayChanged = nullptr;
}

bool Mpris::registerOn(QDBusConnection bus) {
    bus_ = bus;
    status_ = readStatus();
    metadata_ = readMetadata();
    canSeek_ = canSeek();
    volume_ = volume();
    shuffle_ = shuffle();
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
    switch (player_.playState()) {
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
    const std::string file = player_.fileName();
    if (file.empty() || player_.playState() == player::PlayState::NothingOpen)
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
    // The path as the player opened it is absolute, so the URL is a file:// URL a client can
    // open (a list's relative line would give a relative "file:" one).
    if (const std::string opened = player_.openedPath(); !opened.empty())
        md.insert(
            QStringLiteral("xesam:url"),
            QString::fromUtf8(QUrl::fromLocalFile(QString::fromStdString(opened)).toEncoded()));
    // The length is known a moment after the open; the player tells when.
    if (const qlonglong length = shell::controlsLength(m_); length > 0)
        md.insert(QStringLiteral("mpris:length"), length);
    return md;
}

qlonglong Mpris::position() const {
    return shell::controlsPosition(m_);
}

bool Mpris::canSeek() const {
    return shell::controlsCanSeek(m_);
}

double Mpris::volume() const {
    return shell::controlsVolume(m_);
}

void Mpris::setVolume(double volume) {
    command([this, volume] { shell::setVolumeFromControls(m_, volume); });
}

bool Mpris::shuffle() const {
    return shell::controlsShuffle(m_);
}

void Mpris::setShuffle(bool on) {
    command([this, on] { shell::setShuffleFromControls(m_, on); });
}

void Mpris::playerChanged(player::PlayerChange change) {
    if (change == player::PlayerChange::Seeked) {
        // Position is never sent as a change: a listener works it out from the rate. Only a jump
        // is told, and only within the same track.
        if (status_ != QStringLiteral("Stopped"))
            emit seeked(position());
        return;
    }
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
    if (props.isEmpty())
        return;
    emit propertiesChanged(props);
    changed(kPlayerInterface, props);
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

template <class F> void Mpris::command(F&& f) {
    if (!m_.ended)
        toolkit::qt::guarded(std::forward<F>(f));
}

void Mpris::raise() {
    // After the call has been answered: showing the window runs the program's handlers.
    QTimer::singleShot(0, this, [this] {
        command([this] { shell::raiseFromControls(m_); });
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
        command([this] { m_.mainForm.userClose(); });
        if (!m_.ended)
            m_.endProgram();
    });
}

void Mpris::play() {
    command([this] { shell::playFromControls(m_); });
}

void Mpris::pause() {
    command([this] { shell::pauseFromControls(m_); });
}

void Mpris::playPause() {
    command([this] { shell::playPauseFromControls(m_); });
}

void Mpris::stop() {
    command([this] { shell::stopFromControls(m_); });
}

void Mpris::next() {
    command([this] { shell::nextFromControls(m_); });
}

void Mpris::previous() {
    command([this] { shell::previousFromControls(m_); });
}

void Mpris::seek(qlonglong offset) {
    command([this, offset] { shell::seekFromControls(m_, offset); });
}

void Mpris::setPosition(const QDBusObjectPath& track, qlonglong position) {
    // A request for a track that has gone since the caller looked is not for this one.
    if (metadata_.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>() != track)
        return;
    command([this, position] { shell::setPositionFromControls(m_, position); });
}

QString Mpris::openUri(const QString& uri) {
    if (m_.ended)
        return QStringLiteral("pelumo is ending");
    shell::Operand operand =
        shell::operandOfUri(uri.toStdString(), QDir::currentPath().toStdString(), listFolder);
    if (operand.paths.empty())
        return QString::fromStdString(operand.refusal);
    // After the call has been answered: the track start may open a box.
    QTimer::singleShot(0, this, [this, paths = std::move(operand.paths)] {
        command([this, &paths] { playlist::openWith(m_, paths); });
    });
    return {};
}

MprisRoot::MprisRoot(Mpris* owner) : QDBusAbstractAdaptor(owner), owner_(owner) {}

// The kinds the desktop entry names.
QStringList MprisRoot::supportedMimeTypes() const {
    QStringList types;
    for (const char* type : openedMimeTypes)
        types << QString::fromLatin1(type);
    return types;
}

MprisPlayer::MprisPlayer(Mpris* owner) : QDBusAbstractAdaptor(owner), owner_(owner) {
    connect(owner, &Mpris::seeked, this, &MprisPlayer::Seeked);
}

void MprisPlayer::OpenUri(const QString& uri, const QDBusMessage& message) {
    const QString refusal = owner_->openUri(uri);
    if (refusal.isEmpty())
        return;
    message.setDelayedReply(true);
    owner_->bus().send(
        message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
                                 QStringLiteral("%1: %2").arg(uri, refusal)));
}

} // namespace app
