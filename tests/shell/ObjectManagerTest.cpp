/*
 * Checks how objects get their ids, how pausing counts, and when an ObjectManager updates, draws,
 * notifies and deletes what it holds. Probe objects write their callbacks and their destruction to
 * mLog, so comparing that log proves both what happened and in what order. Kill only marks an
 * object; UpdateAll deletes it when the pass reaches it. A manager does not delete its objects
 * when it is destroyed, so tests with heap objects call DeleteAll or delete them by hand.
 */
#include "gui/Probes.h"

namespace
{

using ObjectManagerTest = AppFixture;

TEST_F(ObjectManagerTest, IdsCountFromZeroForEachApplicationObject)
{
    Object a;
    Object b;
    EXPECT_EQ(a.mID, 0);
    EXPECT_EQ(b.mID, 1);
    EXPECT_EQ(mApp->mNextObjectID, 2);
    EXPECT_STREQ(a.mTypeName, "null object");

    // Objects a and b outlive the application here, so their destructors must cope with its
    // absence. An object made without an application gets -1, and a new application counts from 0
    // again.
    mApp.reset();
    Object orphan;
    EXPECT_EQ(orphan.mID, -1);
    mApp = std::make_unique<App>();
    Object c;
    EXPECT_EQ(c.mID, 0);
}

TEST_F(ObjectManagerTest, PauseNestsAndExtraResumesDoNothing)
{
    Object o;
    // A resume without a pause must not take the count below 0, or the next pause would have no
    // effect.
    o.Resume();
    EXPECT_EQ(o.mPauseCount, 0);
    o.Pause();
    o.Pause();
    o.Resume();
    // Two pauses and one resume leave a count of 1, which is still paused.
    EXPECT_TRUE(o.IsPaused());
    o.Resume();
    o.Resume();
    EXPECT_EQ(o.mPauseCount, 0);
}

// Three objects a, b, c in one manager; each case arranges something and runs one or two passes.
struct KillCase
{
    const char* name;
    // Called once before the passes with the manager, the objects a, b and c, and the log that
    // further probes should write to.
    std::function<void(ObjectManager&, ProbeObject&, ProbeObject&, ProbeObject&, Log&)> arrange;
    int passes;
    Log expected;
};

class ObjectManagerKillTest : public AppFixture, public ::testing::WithParamInterface<KillCase>
{
};

TEST_P(ObjectManagerKillTest, KilledObjectsGoAtTheRightMoment)
{
    const KillCase& c = GetParam();
    ObjectManager manager;
    // On the heap because the manager deletes them, either during a pass or in DeleteAll.
    auto* a = new ProbeObject(mLog, "a");
    auto* b = new ProbeObject(mLog, "b");
    auto* cc = new ProbeObject(mLog, "c");
    manager.Add(a);
    manager.Add(b);
    manager.Add(cc);
    c.arrange(manager, *a, *b, *cc, mLog);
    for (int i = 0; i < c.passes; i++)
        manager.UpdateAll();
    // Compared before DeleteAll, which would add a "~" line for each object left.
    EXPECT_EQ(mLog, c.expected);
    manager.DeleteAll();
}

// A killed object goes at its own place in the pass. If a kills b, b is deleted without an update;
// if b kills itself, its update finishes first. In both cases "~b" comes before "update c".
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectManagerKillTest,
    ::testing::Values(KillCase{"KilledByAnEarlierObject",
                               [](ObjectManager&, ProbeObject& a, ProbeObject& b, ProbeObject&, Log&)
                               { a.mOnUpdate = [&b] { b.Kill(); }; },
                               1,
                               {"update a", "~b", "update c"}},
                      KillCase{"KillsItselfInItsUpdate",
                               [](ObjectManager&, ProbeObject&, ProbeObject& b, ProbeObject&, Log&)
                               { b.mOnUpdate = [&b] { b.Kill(); }; },
                               1,
                               {"update a", "update b", "~b", "update c"}},
                      KillCase{"PausedAndKilled",
                               [](ObjectManager&, ProbeObject&, ProbeObject& b, ProbeObject&, Log&)
                               {
                                   // A paused object gets no update, but the pause does not
                                   // protect it from being deleted.
                                   b.Pause();
                                   b.Kill();
                               },
                               1,
                               {"update a", "~b", "update c"}},
                      KillCase{"PausedIsSkipped",
                               [](ObjectManager&, ProbeObject& a, ProbeObject&, ProbeObject&, Log&)
                               { a.Pause(); },
                               1,
                               {"update b", "update c"}},
                      KillCase{"AppendedDuringThePassIsUpdatedInIt",
                               [](ObjectManager& m, ProbeObject& a, ProbeObject&, ProbeObject&, Log& log)
                               {
                                   a.mOnUpdate = [&m, &log]
                                   {
                                       // The count is 3 only before d is added, so a later pass
                                       // would not add another. The pass must look at the current
                                       // end of the list to reach d.
                                       if (m.Count() == 3)
                                           m.Add(new ProbeObject(log, "d"));
                                   };
                               },
                               1,
                               {"update a", "update b", "update c", "update d"}}),
    [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

TEST_F(ObjectManagerTest, AddTwiceKeepsOneAndRemoveOfAStrangerDoesNothing)
{
    ObjectManager manager;
    Object a;
    Object stranger;
    manager.Add(&a);
    manager.Add(&a);
    // A null pointer is ignored and does not count as an entry.
    manager.Add(nullptr);
    EXPECT_EQ(manager.Count(), 1);
    manager.Remove(&stranger);
    EXPECT_EQ(manager.Count(), 1);
    manager.Remove(&a);
    EXPECT_EQ(manager.Count(), 0);
}

TEST_F(ObjectManagerTest, FindAndCountSeeKilledObjectsUntilDeleted)
{
    ObjectManager manager;
    auto* a = new ProbeObject(mLog, "a");
    auto* b = new ProbeObject(mLog, "b");
    auto* c = new ProbeObject(mLog, "c");
    a->mTag = 7;
    b->mTag = 7;
    manager.Add(a);
    manager.Add(b);
    manager.Add(c);

    manager.KillById(a->mID);
    EXPECT_TRUE(a->mKilled);
    EXPECT_FALSE(b->mKilled);
    // Kept aside because UpdateAll below deletes a, after which a->mID may no longer be read.
    int id = a->mID;
    EXPECT_EQ(manager.FindById(id), a);
    // Both a and b carry tag 7; the search returns the one added first, even though it is killed.
    EXPECT_EQ(manager.FindByTag(7), a);
    EXPECT_EQ(manager.CountByTag(7), 2);
    EXPECT_EQ(manager.FindByTag(99), nullptr);

    manager.UpdateAll();
    EXPECT_EQ(manager.FindById(id), nullptr);
    EXPECT_EQ(manager.FindByTag(7), b);
    EXPECT_EQ(manager.CountByTag(7), 1);
    manager.DeleteAll();
}

TEST_F(ObjectManagerTest, DrawAndBroadcastSkipKilledButNotPaused)
{
    ObjectManager manager;
    auto* a = new ProbeObject(mLog, "a");
    auto* b = new ProbeObject(mLog, "b");
    auto* c = new ProbeObject(mLog, "c");
    manager.Add(a);
    manager.Add(b);
    manager.Add(c);
    a->Pause();
    b->Kill();
    manager.DrawAll();
    manager.Broadcast(c);
    // The killed b is left out of both. The paused a is still drawn and notified, and the sender c
    // receives its own broadcast.
    EXPECT_EQ(mLog, (Log{"draw a", "draw c", "notify a", "notify c self"}));

    mLog.clear();
    manager.DeleteAll();
    // DeleteAll also removes the killed b, which no update pass has deleted, and works in the
    // order of adding.
    EXPECT_EQ(mLog, (Log{"~a", "~b", "~c"}));
    EXPECT_EQ(manager.Count(), 0);
}

TEST_F(ObjectManagerTest, DestroyedManagerDeletesNothing)
{
    auto* a = new ProbeObject(mLog, "a");
    {
        ObjectManager manager;
        manager.Add(a);
    }
    // An empty log means that a has not been destroyed, so the test still owns it and deletes it.
    EXPECT_TRUE(mLog.empty());
    delete a;
}

} // namespace
