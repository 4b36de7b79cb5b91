// A test application in a fresh program folder on a manual clock, and objects and gadgets that write
// what happens to them into one shared log.
#pragma once

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/ObjectManager.h"
#include "engine/gui/Gadget.h"
#include "engine/gui/GadgetManager.h"
#include "platform/System.h"
#include "support/TempFolder.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using Log = std::vector<std::string>;

// Holds the log by reference and writes to it even from its destructor, so the log must outlive
// the object. Update logs before it calls mOnUpdate, which puts anything the callback causes after
// the object's own line.
class ProbeObject : public Object
{
public:
    ProbeObject(Log& log, std::string name) : mLog(log), mName(std::move(name)) {}
    ~ProbeObject() override { mLog.push_back("~" + mName); }
    void Update() override
    {
        mLog.push_back("update " + mName);
        if (mOnUpdate)
            mOnUpdate();
    }
    void Draw() override { mLog.push_back("draw " + mName); }
    void Notify(Object* sender) override
    {
        mLog.push_back("notify " + mName + (sender == this ? " self" : ""));
    }

    Log& mLog;
    std::string mName;
    std::function<void()> mOnUpdate;
};

// Stands at the receiving end of Gadget's routing: the overrides log what reached this gadget, in
// its own coordinates, and do not call the base versions. A press at 10,20 with button -1 on a
// probe named "button" reads "down button 10,20 b-1". Tests compare these strings exactly, so a
// change of format breaks them.
class ProbeGadget : public Gadget
{
public:
    ProbeGadget(Log& log, std::string name, int x = 0, int y = 0, int w = 100, int h = 100)
        : mLog(log), mName(std::move(name))
    {
        SetRect(x, y, w, h);
    }
    ~ProbeGadget() override { mLog.push_back("~" + mName); }

    void Update() override
    {
        mLog.push_back("update " + mName);
        if (mOnUpdate)
            mOnUpdate();
    }
    void Draw() override { mLog.push_back("draw " + mName); }
    void DrawOverlay() override { mLog.push_back("overlay " + mName); }
    void Notify(Object*) override { mLog.push_back("notify " + mName); }
    void MouseMove(int x, int y) override { Say("move", x, y); }
    void ButtonDown(int x, int y, int button) override { Say("down", x, y, button); }
    void ButtonDoubleClick(int x, int y, int button) override { Say("double", x, y, button); }
    // Tells the owner on any release, wherever the point is. It goes through SendNotify, not
    // Notify, so muted notifications stay muted here too.
    void ButtonUp(int x, int y, int button) override
    {
        Say("up", x, y, button);
        if (mNotifyOnUp != nullptr)
            mNotifyOnUp->SendNotify(this);
    }
    void DragStart(int x, int y) override { Say("dragstart", x, y); }
    void DragMove(int x, int y) override { Say("dragmove", x, y); }
    void DragEnd(int x, int y) override { Say("dragend", x, y); }
    void MouseEnter() override { mLog.push_back("enter " + mName); }
    void MouseLeave() override { mLog.push_back("leave " + mName); }
    void KeyDown(int key) override { Say("keydown", key); }
    // Logged as a number, so 'a' appears as 97.
    void KeyChar(int ch) override { Say("char", ch); }

    void Say(const char* what, int a)
    {
        mLog.push_back(std::string(what) + " " + mName + " " + std::to_string(a));
    }
    void Say(const char* what, int x, int y)
    {
        mLog.push_back(std::string(what) + " " + mName + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void Say(const char* what, int x, int y, int button)
    {
        mLog.push_back(std::string(what) + " " + mName + " " + std::to_string(x) + "," + std::to_string(y) +
                       " b" + std::to_string(button));
    }

    Log& mLog;
    std::string mName;
    std::function<void()> mOnUpdate;
    // A button's owner: told on release, as a clicked button tells its screen.
    Gadget* mNotifyOnUp = nullptr;
};

// The clock is set before the application is made and withdrawn only after it is destroyed, so the
// application has a clock for its whole life. Derived fixtures call this SetUp first and this
// TearDown last, since their gadgets need the application.
class AppFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plat::SetClock(&mClock);
        mApp = std::make_unique<App>();
        // A global that outlives each test, so presses left open by an earlier one would otherwise
        // be counted here.
        gGadgetPresses = 0;
    }
    void TearDown() override
    {
        mApp.reset();
        plat::SetClock(nullptr);
    }

    testing_support::TempFolder mFolder;
    plat::ManualClock mClock;
    std::unique_ptr<App> mApp;
    Log mLog;
};
