#include "ui/tray_icon.h"

#include "ui/main_window.h"

namespace ui {

namespace {

constexpr std::size_t tipUnits = 64;

// UTF-8 to UTF-16; a byte that does not start a well-formed sequence becomes U+FFFD.
std::u16string toUtf16(const std::string &text) {
    std::u16string out;
    out.reserve(text.size());
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = byte(i);
        // Length of the sequence, the bits of its lead byte, and the least code point it may
        // carry (anything less is an overlong form).
        std::size_t len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (b < 0x80) {
            len = 1;
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
            cp = b & 0x1F;
            min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            cp = b & 0x0F;
            min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            cp = b & 0x07;
            min = 0x10000;
        }
        bool ok = len != 0 && i + len <= text.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            ok = (byte(i + k) & 0xC0) == 0x80;
            cp = (cp << 6) | (byte(i + k) & 0x3F);
        }
        ok = ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (!ok) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

// The whole record as every call but the delete sends it.
void fillTrayData(MainWindow &m, std::int32_t icon) {
    toolkit::TrayRecord &t = m.st.trayData;
    t.cbSize = 88;
    t.hWnd = m.picResult.handle();
    t.uID = 0;
    t.uFlags = 7;             // message, icon and tip are valid
    t.uCallbackMessage = 512; // mouse messages arrive as MouseMove of picResult
    t.hIcon = icon;
    t.szTip = tipField(m.Form1.caption());
}

} // namespace

void trayAdd(MainWindow &m) {
    fillTrayData(m, m.svc.desktop.pictureHandle(static_cast<int>(toolkit::Picture::Disc)));
    m.svc.desktop.trayNotify(toolkit::TrayMessage::Add, m.st.trayData);
}

void trayDelete(MainWindow &m) {
    m.svc.desktop.trayNotify(toolkit::TrayMessage::Delete, m.st.trayData);
}

// The tip field always holds its NUL within the 64 units, so it never equals a caption taken
// whole; every tick therefore turns the disc.
void Timer2_Timer(MainWindow &m) {
    toolkit::Desktop &d = m.svc.desktop;
    const std::int32_t second = d.pictureHandle(static_cast<int>(m.picResult.picture()));
    const std::int32_t next = m.st.trayData.hIcon == second
                                  ? d.pictureHandle(static_cast<int>(toolkit::Picture::Disc))
                                  : second;
    fillTrayData(m, next);
    d.trayNotify(toolkit::TrayMessage::Modify, m.st.trayData);
}

void picResult_MouseMove(MainWindow &m, int, int, double x, double) {
    const int message = static_cast<int>(x);
    if (message == 513) { // left button down
        showHide(m);
    } else if (message == 516) { // right button down
        m.svc.desktop.popupMenu(m.aaa);
    }
}

void showHide(MainWindow &m) {
    if (m.Form1.windowState() == toolkit::Minimized) {
        m.Form1.show();
        m.Form1.setWindowState(m.st.lastWindowState);
    } else {
        m.Form1.setWindowState(toolkit::Minimized);
        // Without a notification area nothing could show a hidden window again.
        if (m.svc.desktop.trayAvailable())
            m.Form1.hide();
    }
}

std::u16string tipField(const std::string &caption) {
    std::u16string tip = toUtf16(caption);
    if (tip.size() > tipUnits - 1) {
        std::size_t keep = tipUnits - 1;
        // A high surrogate at the cut would lose its partner.
        if (tip[keep - 1] >= 0xD800 && tip[keep - 1] <= 0xDBFF)
            --keep;
        tip.resize(keep);
    }
    tip.push_back(u'\0');
    tip.resize(tipUnits, u' ');
    return tip;
}

} // namespace ui
