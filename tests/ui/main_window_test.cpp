/*
 * Checks the main window through the test harness: the captions, places, visibility and timer
 * settings it starts with, then that clicks and selections made after the program has ended have
 * no effect.
 */
#include <gtest/gtest.h>

#include "support/harness.h"

TEST(MainWindow, ControlsHaveTheirDesignTimePlacesAndStates) {
    support::Harness h;
    auto& m = h.m();
    EXPECT_EQ(m.mainForm.caption(), "Pelumo");
    EXPECT_TRUE(m.mainForm.keyPreview);
    EXPECT_EQ(h.player.width(), 5430);
    EXPECT_EQ(h.player.height(), 4095);
    EXPECT_EQ(m.clearButton.caption(), "all clear");
    EXPECT_EQ(m.clearButton.left(), 5460);
    EXPECT_EQ(m.titleList.left(), 5490);
    EXPECT_TRUE(m.titleList.visible());
    EXPECT_FALSE(m.pathList.visible());
    EXPECT_FALSE(m.trayHost.visible());
    EXPECT_EQ(m.pollTimer.interval(), 5);
    EXPECT_TRUE(m.pollTimer.enabled());
    EXPECT_EQ(m.blinkTimer.interval(), 300);
    EXPECT_TRUE(m.blinkTimer.enabled());
    for (toolkit::MenuItem* top : m.mainForm.menus) {
        // The names are streamed into the failure text because one loop covers every menu and
        // item, and the line number alone would not tell which was disabled.
        EXPECT_TRUE(top->enabled()) << top->name();
        for (toolkit::MenuItem* it : top->items)
            EXPECT_TRUE(it->enabled()) << it->name();
    }
}

TEST(MainWindow, NoHandlerRunsAfterTheProgramEnded) {
    support::Harness h;
    h.files.files["/m/a.mp3"] = "";
    // Gives the later selection of row 0 a real row to land on, and the clear button something it
    // could remove.
    h.m().playlist.append("/m/a.mp3", "a.mp3");
    h.m().endProgram();
    EXPECT_TRUE(h.desktop.ended);
    EXPECT_FALSE(h.m().pollTimer.enabled());
    h.m().nextItem.click();
    h.m().titleList.setListIndex(0);
    h.m().clearButton.click();
    EXPECT_EQ(h.m().advanceQueue.requests(), 0);
    EXPECT_EQ(h.player.opens(), 0);
    // The appended row is still there, so the clear click removed nothing.
    EXPECT_EQ(h.m().titleList.listCount(), 1);
}
