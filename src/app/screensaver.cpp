/*
 * Decides whether a playing video should hold off the screensaver, and asks the desktop's service
 * for that over D-Bus. The wish is kept in wanted_, while cookie_ is set only as long as the
 * service has granted a hold. Because the grant arrives asynchronously, a wish that changes
 * meanwhile is only recorded, and the reply handler compares it with the outcome.
 */
#include "app/screensaver.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "player/media_kinds.h"
#include "toolkit/form.h"

namespace app {

namespace {
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
constexpr int kReleaseWaitMs = 500;
} // namespace

bool isVideoFile(const std::string& path) {
    return player::mediaKindOfPath(path) == player::MediaKind::Video;
}

bool screensaverHeld(player::PlayState playState, const std::string& fileName,
                     toolkit::WindowState windowState, bool windowVisible) {
    return playState == player::PlayState::Playing && isVideoFile(fileName) &&
           windowState != toolkit::WindowState::Minimized && windowVisible;
}

ScreenSaverInhibitor::ScreenSaverInhibitor(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    release();
}

void ScreenSaverInhibitor::setHeld(bool held) {
    if (held == wanted_)
        return;
    wanted_ = held;
    if (pending_)
        return; // the reply handler settles it
    if (held && !cookie_)
        inhibit();
    else if (!held && cookie_)
        uninhibit(false);
}

// Unlike setHeld(false), this waits for the service's answer, at most kReleaseWaitMs.
void ScreenSaverInhibitor::release() {
    wanted_ = false;
    if (cookie_)
        uninhibit(true);
}

void ScreenSaverInhibitor::inhibit() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("Pelumo") << QStringLiteral("Playing a video");
    pending_ = true;
    // The watcher is a child of this object, so the handler cannot run after the object is gone.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        pending_ = false;
        const QDBusPendingReply<uint> reply = *w;
        // wanted_ stays set after an error, so another setHeld(true) does not ask again until a
        // setHeld(false) has come between.
        if (reply.isError())
            return; // no screensaver service: nothing is held
        cookie_ = reply.value();
        // Held and then dropped before the reply: the new cookie is given back at once.
        if (!wanted_)
            uninhibit(false);
    });
}

// Needs a cookie, which is forgotten before the call goes out so that it is given back only once.
void ScreenSaverInhibitor::uninhibit(bool wait) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    call << *cookie_;
    cookie_.reset();
    if (wait)
        bus_.call(call, QDBus::Block, kReleaseWaitMs);
    else
        bus_.asyncCall(call);
}

} // namespace app
