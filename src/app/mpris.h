#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <cstddef>
#include <functional>
#include <string>

#include "player/media_player.h"

namespace window {
class MainWindow;
}

namespace app {

// The program as an MPRIS media player on the session bus (org.mpris.MediaPlayer2.pelumo). The
// commands are the core's (shell/media_controls.h), run as events of the program; quit is the
// close box (with its save prompt). The player tells of its changes, and the random-play item of
// its own: each time the properties are read again and the bus is told those that changed, and a
// seek that landed (from the bus, the control bar or the keys) as Seeked.
class Mpris : public QObject {
    Q_OBJECT
public:
    Mpris(window::MainWindow& m, player::MediaPlayer& player, QObject* parent = nullptr);
    ~Mpris() override;

    // Takes the bus name and the object; false when the name is taken or the bus refuses.
    bool registerOn(QDBusConnection bus);

    // Closes the window as its close box does, and brings it to the front after it shows; the
    // binding supplies both.
    std::function<void()> closeWindow;
    std::function<void()> activateWindow;

    // What the adaptors read and run. Positions and lengths are in microseconds, the volume from
    // 0 to 1.
    QString playbackStatus() const { return status_; }
    QVariantMap metadata() const { return metadata_; }
    qlonglong position() const;
    bool canSeek() const;
    double volume() const;
    void setVolume(double volume);
    bool shuffle() const;
    void setShuffle(bool on);
    void raise();
    void quit();
    void play();
    void pause();
    void playPause();
    void stop();
    void next();
    void previous();
    void seek(qlonglong offset);
    void setPosition(const QDBusObjectPath& track, qlonglong position);
    // Why the URI is not opened (not a file: URI of a local file, a file of a kind the program
    // does not take); empty when its files are taken.
    QString openUri(const QString& uri);
    QDBusConnection bus() const { return bus_; }

signals:
    // The position jumped: a seek from the bus, the control bar or the keys.
    void seeked(qlonglong position);
    // The player's properties that changed, as the bus is told them.
    void propertiesChanged(const QVariantMap& properties);

private:
    QString readStatus() const;
    QVariantMap readMetadata();
    void playerChanged(player::PlayerChange change);
    // Reads the properties again and tells the bus those that changed.
    void refresh();
    void changed(const QString& interface, const QVariantMap& properties);
    // Runs a command as an event of the program: nothing once it has ended, and a failure stops
    // at this boundary as it does at the binding's.
    template <class F> void command(F&& f);

    window::MainWindow& m_;
    player::MediaPlayer& player_;
    std::size_t listener_ = 0;
    QDBusConnection bus_;
    bool registered_ = false;
    QString status_ = QStringLiteral("Stopped");
    QVariantMap metadata_;
    bool canSeek_ = false;
    double volume_ = 1.0;
    bool shuffle_ = false;
    std::string lastFile_;
    int trackSerial_ = 0;
};

// org.mpris.MediaPlayer2
class MprisRoot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    explicit MprisRoot(Mpris* owner);
    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Pelumo"); }
    QString desktopEntry() const { return QGuiApplication::desktopFileName(); }
    QStringList supportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList supportedMimeTypes() const;

public slots:
    void Raise() { owner_->raise(); }
    void Quit() { owner_->quit(); }

private:
    Mpris* owner_;
};

// org.mpris.MediaPlayer2.Player
class MprisPlayer : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    // The list wraps from its last row to its first, in order and at random alike; nothing
    // else is on offer, so the property cannot be set.
    Q_PROPERTY(QString LoopStatus READ loopStatus)
    Q_PROPERTY(bool CanGoNext READ yes)
    Q_PROPERTY(bool CanGoPrevious READ yes)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ yes)
public:
    explicit MprisPlayer(Mpris* owner);
    QString playbackStatus() const { return owner_->playbackStatus(); }
    QVariantMap metadata() const { return owner_->metadata(); }
    double rate() const { return 1.0; }
    double volume() const { return owner_->volume(); }
    void setVolume(double v) { owner_->setVolume(v); }
    qlonglong position() const { return owner_->position(); }
    bool shuffle() const { return owner_->shuffle(); }
    void setShuffle(bool on) { owner_->setShuffle(on); }
    QString loopStatus() const { return QStringLiteral("Playlist"); }
    bool canSeek() const { return owner_->canSeek(); }
    bool yes() const { return true; }

public slots:
    void Next() { owner_->next(); }
    void Previous() { owner_->previous(); }
    void Pause() { owner_->pause(); }
    void PlayPause() { owner_->playPause(); }
    void Stop() { owner_->stop(); }
    void Play() { owner_->play(); }
    void Seek(qlonglong offset) { owner_->seek(offset); }
    void SetPosition(const QDBusObjectPath& track, qlonglong position) {
        owner_->setPosition(track, position);
    }
    // A URI the program does not open is answered with an error that says why.
    void OpenUri(const QString& uri, const QDBusMessage& message);

signals:
    void Seeked(qlonglong position);

private:
    Mpris* owner_;
};

} // namespace app
