/*
 * Checks the smart pointers: shared holders with the count inside the object, a holder with the
 * count beside it, single owners, and the carriers that hand a pointer out of a function. Small
 * probe types count deletions, disposals and releases in variables outside themselves, so the
 * tests can read the result after an object is gone. Most cases concern the moments when a
 * reference or an owner changes, since a wrong order there would free an object too early, twice
 * or not at all.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "common/base/defines/returnptri.h"
#include "common/base/defines/smartptri.h"
#include "common/base/defines/strongptr.h"
#include "common/synch/defines/smartbase.h"
#include "test_counted.h"
#include "tests/support/debugreports.h"

using ZBase::ReturnPtrI;
using ZBase::SmartPtrI;

namespace
{
// The local holder passes its reference to the carrier and does not drop it, so the object
// outlives the function with a count of 1.
ReturnPtrI<CountedObject> MakeCounted(CountedProbe& irProbe)
{
    SmartPtrI<CountedObject> lLocalPtr(new CountedObject(irProbe));
    return lLocalPtr.ToReturnPtrI();
}
}  // namespace

TEST(SmartPtrI, EmptyHoldersTouchNoCounter)
{
    SmartPtrI<CountedObject> lEmpty;
    // There is no object to count for, so copying, assigning and clearing must all manage without
    // calling through the null pointer.
    SmartPtrI<CountedObject> lCopy(lEmpty);
    SmartPtrI<CountedObject> lAssigned;
    lAssigned = lEmpty;
    EXPECT_TRUE(lCopy.IsNull());
    EXPECT_TRUE(lAssigned.IsNull());
    lEmpty.Clear();
}

TEST(SmartPtrI, HandOutThroughCarrierKeepsOneReference)
{
    CountedProbe lProbe;
    {
        SmartPtrI<CountedObject> lHeld(MakeCounted(lProbe));
        EXPECT_EQ(lHeld->Count(), 1);
        EXPECT_EQ(lProbe.mDeletes, 0);
    }
    EXPECT_EQ(lProbe.mDeletes, 1);
    EXPECT_EQ(lProbe.mFinalReleases, 1);

    // A carrier nobody takes gives its reference back exactly once.
    CountedProbe lIgnored;
    MakeCounted(lIgnored);
    EXPECT_EQ(lIgnored.mDeletes, 1);
}

TEST(SmartPtrI, ResetAndSelfAssignmentNeverFreeTheHeldObject)
{
    CountedProbe lProbe;
    CountedObject* lpObject = new CountedObject(lProbe);
    SmartPtrI<CountedObject> lHeld(lpObject);
    // The holder has the only reference. Dropping it before taking the new one would bring the
    // count to 0 and delete the object that is being set.
    lHeld.Reset(lpObject);
    lHeld = lHeld;
    EXPECT_EQ(lpObject->Count(), 1);
    EXPECT_EQ(lProbe.mDeletes, 0);

    CountedProbe lOther;
    SmartPtrI<CountedObject> lSecond(new CountedObject(lOther));
    lHeld = lSecond;
    // The first object lost its only reference through the assignment, while the second is now
    // shared by two holders.
    EXPECT_EQ(lProbe.mDeletes, 1);
    EXPECT_EQ(lSecond->Count(), 2);
}

namespace
{
// Counts its references and how often the count fell to 0, where a counted
// object would be freed; the test owns its storage, so a count that falls
// to 0 too early shows without a use of freed memory.
class KeptObject : public ZBase::ReferenceCounted
{
public:
    void AddRef() override { ++mCount; }
    void Release() override
    {
        // Nothing is deleted here, so the count can rise again after a fall to 0 and the test
        // still sees that it happened.
        if (--mCount == 0) ++mFallsToZero;
    }
    int mCount = 0;
    int mFallsToZero = 0;
};

// Holds the only reference to its child.
class ParentObject : public CountedObject
{
public:
    ParentObject(CountedProbe& irProbe, KeptObject* ipChild) : CountedObject(irProbe), mChildPtr(ipChild) {}

private:
    // Dropped in the parent's destructor, which runs in the middle of the holder's reset.
    SmartPtrI<KeptObject> mChildPtr;
};
}  // namespace

// Resetting a holder to a child that only the old pointee keeps alive: the
// new reference is taken before the old one goes, else the parent's end
// would free the child first.
TEST(SmartPtrI, ResetToAChildOfTheOldPointeeKeepsTheChild)
{
    // Assignment from a raw pointer and Reset are separate ways to replace the pointee, and each
    // is run with fresh objects.
    for (const bool lByAssignment : {false, true})
    {
        SCOPED_TRACE(lByAssignment ? "operator=" : "Reset");
        CountedProbe lParentProbe;
        KeptObject lChild;
        SmartPtrI<ZBase::ReferenceCounted> lHeld(new ParentObject(lParentProbe, &lChild));
        ASSERT_EQ(lChild.mCount, 1);
        if (lByAssignment)
            lHeld = &lChild;
        else
            lHeld.Reset(&lChild);
        EXPECT_EQ(lParentProbe.mDeletes, 1);
        EXPECT_EQ(lChild.mFallsToZero, 0) << "the child would have been freed while it was being taken";
        // The count went from 1 to 2 with the new reference and back to 1 with the parent's end.
        // In the other order it would go 1, 0, 1: the same final count, which is why the falls to
        // 0 are counted as well.
        EXPECT_EQ(lChild.mCount, 1);
        EXPECT_EQ(lHeld.Get(), &lChild);
        lHeld.Clear();
        EXPECT_EQ(lChild.mFallsToZero, 1);
    }
}

TEST(SmartPtrI, ClearEmptiesHolderBeforeThePointeeIsDestroyed)
{
    struct Watcher : ZSynch::ReferenceCountedImpl<ZSynch::AtomicLong>
    {
        SmartPtrI<Watcher>* mpHolder = nullptr;
        bool mSawEmpty = false;
        ~Watcher() override
        {
            // Looks back from the destructor into the holder that is just letting go. A holder
            // that still showed the pointer here would offer an object already half destroyed.
            mSawEmpty = mpHolder->IsNull();
            *mpResult = mSawEmpty;
        }
        // Points outside the object, because mSawEmpty ends with it.
        bool* mpResult = nullptr;
    };
    bool lSawEmpty = false;
    Watcher* lpWatcher = new Watcher;
    SmartPtrI<Watcher> lHolder(lpWatcher);
    lpWatcher->mpHolder = &lHolder;
    lpWatcher->mpResult = &lSawEmpty;
    lHolder.Clear();
    EXPECT_TRUE(lSawEmpty);
}

TEST(SmartPtrI, DerivedHolderConvertsAndSharesTheObject)
{
    CountedProbe lProbe;
    SmartPtrI<DerivedCountedObject> lDerived(new DerivedCountedObject(lProbe));
    SmartPtrI<CountedObject> lBase(lDerived);
    EXPECT_EQ(lBase.Get(), lDerived.Get());
    EXPECT_EQ(lDerived->Count(), 2);
    SmartPtrI<CountedObject> lAssigned;
    lAssigned = lDerived;
    // lDerived, lBase and lAssigned each hold one reference to the same object.
    EXPECT_EQ(lDerived->Count(), 3);
}

TEST(ReferenceCountedImpl, CountsStayExactUnderConcurrentAddRefAndRelease)
{
    CountedProbe lProbe;
    SmartPtrI<CountedObject> lHeld(new CountedObject(lProbe));
    std::vector<std::thread> lThreads;
    for (int t = 0; t < 8; ++t)
        lThreads.emplace_back(
            [&lHeld]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    // Each pass takes two references and drops them again, 320000 pairs over all
                    // threads. lHeld keeps its own reference throughout, so the count cannot reach
                    // 0 in between, and one lost update would leave it different from 1.
                    SmartPtrI<CountedObject> lCopy(lHeld);
                    SmartPtrI<CountedObject> lSecond(lCopy);
                }
            });
    for (auto& lThread : lThreads) lThread.join();
    EXPECT_EQ(lHeld->Count(), 1);
    EXPECT_EQ(lProbe.mDeletes, 0);
    lHeld.Clear();
    EXPECT_EQ(lProbe.mDeletes, 1);
    EXPECT_EQ(lProbe.mFinalReleases, 1);
}

namespace
{
struct Disposable
{
    int* mpDisposals;
    // The object frees itself, so it has to come from new and must not be used after the call. The
    // counter is raised first because mpDisposals is a member.
    void Delete()
    {
        ++*mpDisposals;
        delete this;
    }
};
struct Deletable
{
    int* mpDeletes;
    ~Deletable() { ++*mpDeletes; }
};
}  // namespace

TEST(StrongPtr, ResetGiveUpAndTransfers)
{
    int lDisposals = 0;
    using Holder = ZBase::StrongPtr<Disposable, ZBase::DisposeC<Disposable>>;
    Disposable* lpFirst = new Disposable{&lDisposals};
    Holder lHolder(lpFirst);
    // Setting the pointer already held must not dispose of it, as the holder would then keep a
    // dangling pointer.
    lHolder.Reset(lpFirst);
    EXPECT_EQ(lDisposals, 0);

    Holder lOther(new Disposable{&lDisposals});
    lHolder = lOther;  // transfer: the target's old object goes, the source ends empty
    EXPECT_EQ(lDisposals, 1);
    EXPECT_TRUE(lOther.IsNull());
    // A transfer to itself must not end in the empty state that a source is otherwise left in.
    lHolder = lHolder;
    EXPECT_FALSE(lHolder.IsNull());

    lHolder.Reset(nullptr);
    EXPECT_EQ(lDisposals, 2);
    EXPECT_TRUE(lHolder.IsNull());
    EXPECT_EQ(lHolder.GiveUp(), nullptr);

    Disposable* lpRaw = new Disposable{&lDisposals};
    // Takes the object over and sets the caller's pointer to null, so only one owner is left.
    lHolder.Acquire(lpRaw);
    EXPECT_EQ(lpRaw, nullptr);
    lHolder.Clear();
    EXPECT_EQ(lDisposals, 3);
}

TEST(StrongPtr, AddressOfOwningHolderIsReported)
{
    int lDeletes = 0;
    ZBase::StrongPtr<Deletable> lHolder(new Deletable{&lDeletes});
    {
        // A write through the address of an owning holder would replace its pointer and lose the
        // object, so taking that address gives one report.
        TestSupport::CountedDebugReports lReports;
        (void)&lHolder;
        EXPECT_EQ(lReports.Count(), 1u);
    }

    ZBase::StrongPtr<Deletable> lEmpty;
    // The address of an empty holder can serve as an output slot: an object stored through it
    // belongs to the holder from then on.
    Deletable** lppSlot = &lEmpty;
    *lppSlot = new Deletable{&lDeletes};
    EXPECT_FALSE(lEmpty.IsNull());
}

TEST(ReturnPtr, CarrierTakenOrNotDestroysExactlyOnce)
{
    int lDeletes = 0;
    {
        ZBase::ReturnPtr<Deletable> lCarrier(new Deletable{&lDeletes});
        ZBase::StrongPtr<Deletable> lTaker(lCarrier);
        // The taker empties the carrier, so only one of the two destructors has something to
        // delete.
        EXPECT_EQ(lCarrier.Get(), nullptr);
    }
    EXPECT_EQ(lDeletes, 1);
    {
        ZBase::ReturnPtr<Deletable> lUntaken(new Deletable{&lDeletes});
    }
    EXPECT_EQ(lDeletes, 2);
}

TEST(StrongArrayPtr, ArrayOfHoldersDestroysEachObjectOnce)
{
    int lDeletes = 0;
    {
        // The slot in the middle stays empty; freeing the array runs all three holder destructors,
        // and two of them delete an object.
        ZBase::StrongArrayPtr<ZBase::StrongPtr<Deletable>> lArray(new ZBase::StrongPtr<Deletable>[3]);
        lArray[0].Reset(new Deletable{&lDeletes});
        lArray[2].Reset(new Deletable{&lDeletes});
    }
    EXPECT_EQ(lDeletes, 2);
}

TEST(SmartBase, CountLivesApartFromTheObject)
{
    int lDeletes = 0;
    SmartBase<Deletable> lHolder(nullptr);
    EXPECT_TRUE(lHolder.IsNull());
    // Even a holder made from a null pointer has a count object, and it starts at 1.
    ASSERT_NE(lHolder.GetCount(), nullptr);
    EXPECT_EQ(*lHolder.GetCount(), 1);

    Deletable* lpObject = new Deletable{&lDeletes};
    lHolder = lpObject;  // the empty pair goes, no object is deleted
    EXPECT_EQ(lDeletes, 0);
    ZSynch::AtomicLong* lpCount = lHolder.GetCount();
    lHolder = lpObject;  // same pointer: nothing changes, nothing allocated
    // The count object is still the one from before, so the second assignment did not build a new
    // pair.
    EXPECT_EQ(lHolder.GetCount(), lpCount);

    lHolder.Release();
    EXPECT_EQ(lDeletes, 1);
    EXPECT_TRUE(lHolder.IsNull());
    // Releasing the last reference clears the count pointer too, unlike the empty holder above,
    // which had a count.
    EXPECT_EQ(lHolder.GetCount(), nullptr);
}
