// The profile dialogs over the real loaded game in safe mode, driven by queued mouse presses and typed
// characters: making a profile, names that are refused, choosing and deleting with the question, Cancel
// and the last profile, the list scrolling with its selection; checked through the profile manager, the
// settings file and the profile folders, with a picture of each dialog written next to the test binary.
#include "engine/files/ProfileManager.h"
#include "engine/files/Registry.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/dialogs/NewProfileDialog.h"
#include "game/dialogs/OKDialog.h"
#include "game/dialogs/ProfilesDialog.h"
#include "game/dialogs/YesNoDialog.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

using testing_support::Scenario;

namespace
{

// Taken before any test moves into its program folder.
const std::string gShotFolder = std::filesystem::current_path().string();

// Lies full-screen beneath the dialogs and ends every modal run still going once its budget of updates
// is spent, so input that goes astray fails the test instead of hanging it.
class Probe : public Gadget
{
public:
    explicit Probe(GameApp* app) : mApp(app) { SetFullScreen(); }
    void Update() override
    {
        if (++mUpdates < mDeadline)
            return;
        GadgetManager& gadgets = mApp->mGadgets;
        for (int i = 0; i < gadgets.mList.mCount; ++i)
        {
            Gadget* g = gadgets.mList.Get<Gadget>(i);
            if (g->mInModal)
            {
                g->EndModal(-7);
                ++mTimeouts;
            }
        }
    }
    void Arm(int updates) { mDeadline = mUpdates + updates; }

    GameApp* mApp;
    int mUpdates = 0;
    int mDeadline = 1 << 30;
    int mTimeouts = 0;
};

// Button centres and rows, in logical pixels.
struct Spot
{
    float x, y;
};
constexpr Spot kDelete{451, 392}, kAccept{339, 435}, kCancel{451, 435};
constexpr Spot kScrollUp{530, 274}, kScrollDown{530, 351};
constexpr Spot kNameOK{334, 425}, kNameOKAlone{400, 420};
constexpr Spot kYes{323, 406}, kNo{477, 406}, kMessageOK{400, 406};
Spot Row(int i)
{
    return {380.0f, 283.0f + 20.0f * static_cast<float>(i)};
}

class ProfileDialogsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mGame = testing_support::StartLoadedGame(mScenario, true);
        ASSERT_NE(mGame, nullptr);
        ASSERT_TRUE(gGraphics.mSafeMode);
        mProbe = std::make_unique<Probe>(mGame);
        mGame->mGadgets.Add(mProbe.get());
        // Nested modal runs only read the clock; it must move for them too.
        mScenario.Clock().SetStep(5);
    }
    void TearDown() override
    {
        if (mGame != nullptr)
        {
            for (int i = 0; i < mGame->mGadgets.mList.mCount; ++i)
            {
                Gadget* g = mGame->mGadgets.mList.Get<Gadget>(i);
                if (g != mProbe.get())
                    g->Kill();
            }
            // Killed dialogs are deleted here, while the profile manager they point at still lives.
            mGame->mQuit = true;
            mGame->mGadgets.Purge();
            mGame->mQuit = false;
            mGame->mGadgets.Remove(mProbe.get());
            EXPECT_EQ(mProbe->mTimeouts, 0);
        }
        mProbe.reset();
        mScenario.Finish();
    }

    // Stores the list (and the current name unless null) beside the display settings and loads them.
    void LoadProfiles(const char* list, const char* current)
    {
        {
            Registry settings;
            settings.Load("Profiles\\CONFIG.CFG");
            settings.SetString("Profiles", list);
            if (current != nullptr)
                settings.SetString("CurrentProfile", current);
            settings.Close();
        }
        mGame->mProfiles.Load("Profiles\\config.cfg");
    }
    // What the settings file holds now, read by a fresh manager.
    static std::string StoredList()
    {
        ProfileManager stored;
        stored.Load("Profiles\\CONFIG.CFG");
        std::string list;
        for (int i = 0; i < stored.GetCount(); ++i)
            list += std::string(i > 0 ? "," : "") + stored.GetName(i).c_str();
        return list + "/" + stored.mCurrent.c_str();
    }

    static int32_t WindowPoint(Spot s)
    {
        return plat::PackPoint(static_cast<int32_t>(std::ceil(s.x * gGraphics.mScaleWidth)),
                               static_cast<int32_t>(std::ceil(s.y * gGraphics.mScaleHeight)));
    }
    void Click(Spot s)
    {
        mScenario.Post(plat::WM_MOUSEMOVE, 0, WindowPoint(s));
        mScenario.Post(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, WindowPoint(s));
        mScenario.Post(plat::WM_LBUTTONUP, 0, WindowPoint(s));
    }
    void DoubleClick(Spot s)
    {
        Click(s);
        mScenario.Post(plat::WM_LBUTTONDBLCLK, plat::MK_LBUTTON, WindowPoint(s));
        mScenario.Post(plat::WM_LBUTTONUP, 0, WindowPoint(s));
    }
    void Type(const char* text)
    {
        for (const char* p = text; *p != 0; ++p)
            mScenario.Post(plat::WM_CHAR, static_cast<uint8_t>(*p));
    }
    // Passes that handle what was queued, nested questions included, then until every question has
    // faded out (while it fades it still takes every press).
    void Drive(int passes = 3)
    {
        mProbe->Arm(400);
        for (int i = 0; i < passes; ++i)
            mScenario.Advance(10);
        mLastMessage = LastMessage();
        auto* question = dynamic_cast<YesNoDialog*>(Top("YesNoDialog"));
        mLastQuestion = question != nullptr ? question->mText.c_str() : "";
        mLastQuestionPicture = question != nullptr ? question->mPicture : nullptr;
        for (int i = 0; i < 200 && (Top("OKDialog") != nullptr || Top("YesNoDialog") != nullptr); ++i)
            mScenario.Advance(10);
    }
    bool Held(const Gadget* g) const { return mGame->mGadgets.mList.Find(g) >= 0; }
    // The topmost live gadget of the type, or null.
    Gadget* Top(const char* typeName) const
    {
        const GadgetManager& gadgets = mGame->mGadgets;
        for (int i = gadgets.mList.mCount - 1; i >= 0; --i)
        {
            Gadget* g = gadgets.mList.Get<Gadget>(i);
            if (!g->mKilled && std::strcmp(g->mTypeName, typeName) == 0)
                return g;
        }
        return nullptr;
    }
    // The text of the topmost message still fading over the dialog ("" when there is none).
    std::string LastMessage()
    {
        mLastPicture = nullptr;
        if (auto* ok = dynamic_cast<OKDialog*>(Top("OKDialog")))
        {
            mLastPicture = ok->mPicture;
            return ok->mText.c_str();
        }
        return "";
    }
    void PassUntilGone(const Gadget* g)
    {
        for (int i = 0; i < 200 && Held(g); ++i)
            mScenario.Advance(10);
        EXPECT_FALSE(Held(g));
    }
    bool FolderExists(const char* name) const
    {
        return std::filesystem::exists(mScenario.Folder().Real(std::string("Profiles/") + name));
    }

    Scenario mScenario;
    GameApp* mGame = nullptr;
    std::unique_ptr<Probe> mProbe;
    // The message that was up after the last Drive's first passes, and its picture.
    std::string mLastMessage;
    Sprite* mLastPicture = nullptr;
    std::string mLastQuestion;
    Sprite* mLastQuestionPicture = nullptr;
};

TEST_F(ProfileDialogsTest, FirstProfileIsTypedAndRefusedNamesKeepTheDialog)
{
    LoadProfiles("", nullptr);
    auto* dialog = new NewProfileDialog(mGame);
    mGame->mGadgets.Add(dialog);
    // With nothing to go back to there is no Cancel, and OK stands alone.
    EXPECT_TRUE(dialog->mCancelButton.mDisabled);
    EXPECT_EQ(dialog->mOKButton.mRect.x, 348.0f);
    EXPECT_EQ(dialog->mOKButton.mRect.y, 405.0f);
    EXPECT_EQ(mGame->mKeyboardFocus, &dialog->mNameBox);

    // A blank at the start and the refused characters beep; the first letter is upper-cased.
    const uint32_t beeps = plat::BeepCount();
    Type(" b*o.b ");
    Drive();
    EXPECT_STREQ(dialog->mNameBox.mText.c_str(), "Bob ");
    EXPECT_EQ(plat::BeepCount() - beeps, 3u);
    for (int i = 0; i < 20; ++i)
        mScenario.Advance(10);
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/ProfileDialogs_NewProfile.png"));
    // The white frame around the black box, drawn over the darkened game.
    const auto pixel = [](float x, float y)
    {
        return gGraphics.PixelAt(static_cast<int>(x * gGraphics.mScaleWidth),
                                 static_cast<int>(y * gGraphics.mScaleHeight)) &
               0xFFFFFFu;
    };
    EXPECT_EQ(pixel(278, 330), 0xFFFFFFu);
    EXPECT_EQ(pixel(520, 355), 0x000000u);

    // The trailing blank goes; the name is stored and current, and on disk at once (before the fade-out).
    Click(kNameOKAlone);
    Drive();
    ASSERT_EQ(mGame->mProfiles.GetCount(), 1);
    EXPECT_STREQ(mGame->mProfiles.GetName(0).c_str(), "Bob");
    EXPECT_EQ(mGame->mProfiles.GetCurrentIndex(), 0);
    EXPECT_TRUE(mGame->mProfiles.mJustCreated);
    EXPECT_TRUE(dialog->mClosing);
    EXPECT_EQ(StoredList(), "Bob/Bob");
    PassUntilGone(dialog);

    // An OK on a box of blanks beeps and empties it; a name that differs only in case is refused with
    // the message, and so is one the manager will not store; each time the name stays for editing.
    auto* second = new NewProfileDialog(mGame);
    mGame->mGadgets.Add(second);
    EXPECT_FALSE(second->mCancelButton.mDisabled);
    second->mNameBox.SetText("   ");
    Click(kNameOK);
    Drive();
    EXPECT_STREQ(second->mNameBox.mText.c_str(), "");
    EXPECT_EQ(plat::BeepCount() - beeps, 4u);
    EXPECT_EQ(mGame->mKeyboardFocus, &second->mNameBox);

    Type("BOB\r");
    Click(kMessageOK);
    Drive();
    EXPECT_EQ(mLastMessage, std::string(mGame->mBauhaus9316
                                            .WrapText("A profile with this name already exists!  Please "
                                                      "choose another name!",
                                                      275.0f)
                                            .c_str()));
    EXPECT_STREQ(second->mNameBox.mText.c_str(), "BOB");
    EXPECT_EQ(mGame->mKeyboardFocus, &second->mNameBox);

    second->mNameBox.SetText("");
    Type("ann,Eve");
    Click(kNameOK);
    Click(kMessageOK);
    Drive();
    EXPECT_NE(mLastMessage.find("cannot be used"), std::string::npos);
    EXPECT_STREQ(second->mNameBox.mText.c_str(), "Ann,Eve");
    EXPECT_EQ(mGame->mProfiles.GetCount(), 1);
    EXPECT_FALSE(second->mClosing);

    // The box stops taking letters before the name is wider than 191 pixels.
    second->mNameBox.SetText("");
    const uint32_t before = plat::BeepCount();
    Type("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    Drive();
    const int width = mGame->mBauhaus9316.GetTextWidth(second->mNameBox.mText);
    EXPECT_LE(width, 191);
    EXPECT_GT(width + mGame->mBauhaus9316.GetCharWidth('W'), 191.0f);
    EXPECT_EQ(plat::BeepCount() - before, 30u - static_cast<uint32_t>(second->mNameBox.mText.Length()));

    // Run modally, as the title screen does: Enter takes the name, the run ends with the fade-out.
    second->mNameBox.SetText("");
    Type("eve  \r");
    mProbe->Arm(400);
    EXPECT_EQ(second->RunModal(), 0);
    EXPECT_TRUE(second->mKilled);
    ASSERT_EQ(mGame->mProfiles.GetCount(), 2);
    EXPECT_STREQ(mGame->mProfiles.GetName(1).c_str(), "Eve");
    EXPECT_EQ(mGame->mProfiles.GetCurrentIndex(), 1);
    EXPECT_EQ(StoredList(), "Bob,Eve/Eve");
}

TEST_F(ProfileDialogsTest, ChoosingAndDeletingWithTheQuestion)
{
    LoadProfiles("Ann,Bob,Cid", "Bob");
    for (const char* name : {"Ann", "Bob", "Cid"})
        mScenario.Folder().WriteText(std::string("Profiles/") + name + "/INFO.CFG", "Trophies=1\r\n");
    auto* dialog = new ProfilesDialog(mGame);
    EXPECT_EQ(dialog->mSelected, 1);
    mGame->mGadgets.Add(dialog);
    Drive();
    // Three rows take presses, the fourth shows nothing.
    EXPECT_FALSE(dialog->mRowButtons[2].mDisabled);
    EXPECT_TRUE(dialog->mRowButtons[3].mDisabled);

    // A single click selects with the click sound; No keeps everything.
    Click(Row(0));
    Drive();
    EXPECT_EQ(dialog->mSelected, 0);
    bool clicked = false;
    for (int i = 0; i < mGame->mSoundClick.mChannels.mCount; ++i)
        clicked = clicked || mGame->mSoundClick.mChannels.Get<SoundChannel>(i)->IsPlaying();
    EXPECT_TRUE(clicked);
    Click(kDelete);
    Click(kNo);
    Drive();
    EXPECT_NE(mLastQuestion.find("Really"), std::string::npos);
    EXPECT_EQ(mLastQuestionPicture, &mGame->mAreYouSure);
    EXPECT_EQ(mGame->mProfiles.GetCount(), 3);
    EXPECT_TRUE(FolderExists("Ann"));
    for (int i = 0; i < 20; ++i)
        mScenario.Advance(10);
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/ProfileDialogs_Profiles.png"));

    // Yes removes the profile and its folder, and the list on disk at once; the current one stays and is
    // selected again.
    Click(kDelete);
    Click(kYes);
    Drive();
    EXPECT_EQ(StoredList(), "Bob,Cid/Bob");
    EXPECT_EQ(mGame->mProfiles.GetCount(), 2);
    EXPECT_FALSE(FolderExists("Ann"));
    EXPECT_TRUE(FolderExists("Bob"));
    EXPECT_STREQ(mGame->mProfiles.mCurrent.c_str(), "Bob");
    EXPECT_EQ(dialog->mSelected, 0);
    EXPECT_TRUE(dialog->mRowButtons[2].mDisabled);

    // Deleting the current profile makes the first remaining one current.
    Click(kDelete);
    Click(kYes);
    Drive();
    EXPECT_FALSE(FolderExists("Bob"));
    EXPECT_STREQ(mGame->mProfiles.mCurrent.c_str(), "Cid");
    EXPECT_EQ(dialog->mSelected, 0);

    // Accept with a selection is on disk at once, then fades out and ends; the deletion saves the list
    // again, keeping the other keys.
    Click(kAccept);
    Drive();
    EXPECT_TRUE(dialog->mClosing);
    EXPECT_EQ(StoredList(), "Cid/Cid");
    dialog->Kill();
    PassUntilGone(dialog);
    EXPECT_EQ(StoredList(), "Cid/Cid");
    EXPECT_NE(mScenario.Folder().ReadText("Profiles/CONFIG.CFG").find("DX::SafeMode"), std::string::npos);
    EXPECT_EQ(Top("NewProfileDialog"), nullptr);
}

TEST_F(ProfileDialogsTest, WithoutSelectionAcceptAndDeleteExplainAndADoubleClickAccepts)
{
    // No stored current name: nothing is selected.
    LoadProfiles("Ann,Bob", nullptr);
    auto* dialog = new ProfilesDialog(mGame);
    mGame->mGadgets.Add(dialog);
    Drive();
    EXPECT_EQ(dialog->mSelected, -1);
    Click(kAccept);
    Click(kMessageOK);
    Drive();
    EXPECT_NE(mLastMessage.find("want to use"), std::string::npos);
    EXPECT_EQ(mLastPicture, &mGame->mOops);
    Click(kDelete);
    Click(kMessageOK);
    Drive();
    EXPECT_NE(mLastMessage.find("want to remove"), std::string::npos);
    EXPECT_EQ(mGame->mProfiles.GetCount(), 2);
    EXPECT_FALSE(dialog->mClosing);

    // From no selection, scrolling up selects the first profile.
    Click(kScrollUp);
    Drive();
    EXPECT_EQ(dialog->mSelected, 0);

    DoubleClick(Row(1));
    Drive();
    EXPECT_EQ(dialog->mSelected, 1);
    EXPECT_TRUE(dialog->mClosing);
    EXPECT_STREQ(mGame->mProfiles.mCurrent.c_str(), "Bob");
    // The choice is on disk before the fade-out ends.
    EXPECT_EQ(StoredList(), "Ann,Bob/Bob");
    dialog->Kill();
    PassUntilGone(dialog);
}

TEST_F(ProfileDialogsTest, CancelAndTheLastProfile)
{
    LoadProfiles("Ann", "Ann");
    mScenario.Folder().WriteText("Profiles/Ann/INFO.CFG", "Trophies=1\r\n");

    // Cancel with a current profile: the run fades out and ends, nothing changes.
    {
        auto* dialog = new ProfilesDialog(mGame);
        mGame->mGadgets.Add(dialog);
        Drive();
        Click(kScrollDown);
        Click(kCancel);
        mProbe->Arm(400);
        EXPECT_EQ(dialog->RunModal(), 0);
        EXPECT_TRUE(dialog->mCancelled);
        EXPECT_EQ(dialog->mFade, 0.0f);
        EXPECT_TRUE(dialog->mKilled);
        PassUntilGone(dialog);
        EXPECT_EQ(StoredList(), "Ann/Ann");
    }

    // After the last profile is deleted, Cancel puts up the new-profile question over the dialog instead
    // of closing, without a second veil; the new profile ends the run at once.
    auto* dialog = new ProfilesDialog(mGame);
    mGame->mGadgets.Add(dialog);
    Drive();
    Click(kDelete);
    Click(kYes);
    Drive();
    EXPECT_EQ(mGame->mProfiles.GetCount(), 0);
    EXPECT_EQ(mGame->mProfiles.GetCurrentIndex(), -1);
    EXPECT_EQ(dialog->mSelected, -1);
    EXPECT_FALSE(FolderExists("Ann"));
    Click(kCancel);
    Drive();
    auto* name = dynamic_cast<NewProfileDialog*>(Top("NewProfileDialog"));
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(dialog->mClosing);
    EXPECT_TRUE(name->mCancelButton.mDisabled);
    EXPECT_EQ(mGame->mProfilesDialog, dialog);
    for (int i = 0; i < 20; ++i)
        mScenario.Advance(10);
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/ProfileDialogs_NewOverProfiles.png"));

    Type("Zed");
    mProbe->Arm(400);
    mScenario.Post(plat::WM_CHAR, '\r');
    Drive(1);
    EXPECT_STREQ(mGame->mProfiles.mCurrent.c_str(), "Zed");
    // Modal or not, the cancelled dialog ends its run without a fade-out.
    EXPECT_EQ(dialog->mFade, 1.0f);
    dialog->Kill();
    PassUntilGone(dialog);
    EXPECT_EQ(StoredList(), "Zed/Zed");
    PassUntilGone(name);

    // Gone with no current profile (here killed from outside), it leaves the new-profile question up.
    auto* last = new ProfilesDialog(mGame);
    mGame->mGadgets.Add(last);
    Drive();
    Click(kDelete);
    Click(kYes);
    Drive();
    EXPECT_EQ(mGame->mProfiles.GetCount(), 0);
    last->Kill();
    PassUntilGone(last);
    EXPECT_NE(Top("NewProfileDialog"), nullptr);
    EXPECT_EQ(StoredList(), "/");
}

TEST_F(ProfileDialogsTest, ListScrollsWithTheSelection)
{
    LoadProfiles("Ann,Bob,Cid,Dot,Wilhelmina Wolfgang Wigglesworth,Fay,Gus", "Dot");
    auto* dialog = new ProfilesDialog(mGame);
    mGame->mGadgets.Add(dialog);
    Drive();
    EXPECT_EQ(dialog->mSelected, 3);
    EXPECT_EQ(dialog->mTopRow, 0);
    for (const Button& row : dialog->mRowButtons)
        EXPECT_FALSE(row.mDisabled);

    // Down past the fourth row: the rows follow; at the end the selection stays.
    struct
    {
        Spot button;
        int selected, topRow;
    } const steps[] = {
        {kScrollDown, 4, 1}, {kScrollDown, 5, 2}, {kScrollDown, 6, 3}, {kScrollDown, 6, 3},
        {Row(0), 3, 3},      {kScrollUp, 2, 2},   {Row(3), 5, 2},      {kScrollDown, 6, 3},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.selected);
        Click(step.button);
        Drive();
        EXPECT_EQ(dialog->mSelected, step.selected);
        EXPECT_EQ(dialog->mTopRow, step.topRow);
    }

    // Deleting the last profile while the list is scrolled to its end: the rows are pulled back so that
    // each still shows a profile.
    Click(kDelete);
    Click(kYes);
    Drive();
    EXPECT_EQ(mGame->mProfiles.GetCount(), 6);
    EXPECT_EQ(dialog->mSelected, 3);
    EXPECT_EQ(dialog->mTopRow, 2);
    Click(Row(3));
    Drive();
    EXPECT_EQ(dialog->mSelected, 5);

    // The long name in the third row is cut at the list's right edge (see the picture).
    for (int i = 0; i < 20; ++i)
        mScenario.Advance(10);
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/ProfileDialogs_Scrolled.png"));
    dialog->Kill();
    PassUntilGone(dialog);
}

} // namespace
