#include "app/screensaver.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <algorithm>
#include <cctype>

#include "player/media_player.h"
#include "toolkit/form.h"

namespace app {

namespace {
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
constexpr int kReleaseWaitMs = 500;
} // namespace

bool isVideoFile(const std::string &path) {
    const auto name = path.find_last_of("/\\:");
    const std::string file = name == std::string::npos ? path : path.substr(name + 1);
    const auto dot = file.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = file.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == "mpg" || ext == "mpeg" || ext == "avi";
}

bool screensaverHeld(int playState, const std::string &fileName, int windowState,
                     bool windowVisible) {
    return playState == player::Playing && isVideoFile(fileName) &&
           windowState != toolkit::Minimized && windowVisible;
}

ScreenSaverInhibitor::ScreenSaverInhibitor(QDBusConnection bus, QObject *parent)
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
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        pending_ = false;
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError())
            return; // no screensaver service: nothing is held
        cookie_ = reply.value();
        if (!wanted_)
            uninhibit(false);
    });
}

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
