#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <string>

namespace window {
class MainWindow;
}
namespace player {
class MediaPlayer;
}

namespace app {

// The program as an MPRIS media player on the session bus (org.mpris.MediaPlayer2.pelumo). The
// commands act as the program's own controls do: play, pause and stop as the player's control
// bar, next as the next command, raise as the tray's show, quit as the close box (with its save
// prompt). refresh() reads the player and tells the bus what changed.
class Mpris : public QObject {
    Q_OBJECT
public:
    Mpris(window::MainWindow& m, player::MediaPlayer& player, QObject* parent = nullptr);

    // Takes the bus name and the object; false when the name is taken or the bus refuses.
    bool registerOn(QDBusConnection bus);
    void refresh();

    // Closes the window as its close box does, and brings it to the front after it shows; the
    // binding supplies both.
    std::function<void()> closeWindow;
    std::function<void()> activateWindow;

    // What the adaptors read and run.
    QString playbackStatus() const { return status_; }
    QVariantMap metadata() const { return metadata_; }
    void raise();
    void quit();
    void play();
    void pause();
    void playPause();
    void stop();
    void next();

private:
    QString readStatus() const;
    QVariantMap readMetadata();
    void changed(const QString& interface, const QVariantMap& properties);

    window::MainWindow& m_;
    player::MediaPlayer& player_;
    QDBusConnection bus_;
    bool registered_ = false;
    QString status_ = QStringLiteral("Stopped");
    QVariantMap metadata_;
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
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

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
    Q_PROPERTY(double Volume READ volume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ yes)
    Q_PROPERTY(bool CanGoPrevious READ no)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanSeek READ no)
    Q_PROPERTY(bool CanControl READ yes)
public:
    explicit MprisPlayer(Mpris* owner);
    QString playbackStatus() const { return owner_->playbackStatus(); }
    QVariantMap metadata() const { return owner_->metadata(); }
    double rate() const { return 1.0; }
    double volume() const { return 1.0; }
    qlonglong position() const { return 0; }
    bool yes() const { return true; }
    bool no() const { return false; }

public slots:
    void Next() { owner_->next(); }
    void Previous() {}
    void Pause() { owner_->pause(); }
    void PlayPause() { owner_->playPause(); }
    void Stop() { owner_->stop(); }
    void Play() { owner_->play(); }
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString&) {}

signals:
    void Seeked(qlonglong position);

private:
    Mpris* owner_;
};

} // namespace app
