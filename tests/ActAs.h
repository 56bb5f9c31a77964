#pragma once

#include <QList>

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

// The process acts as another user while the guard lives: the saves of a user
// who does not own a file, run by a test that runs as the super-user. The
// saved user ID keeps the way back; elsewhere the guard holds nothing.
class ActAs
{
public:
    static constexpr uid_t kNobody = 65534;
    static constexpr gid_t kNoGroup = 65534;

    // As `user` with the primary group `group` and, besides it, `groups`.
    explicit ActAs(uid_t user = kNobody, gid_t group = kNoGroup, const QList<gid_t> &groups = {})
    {
        if (geteuid() != 0)
            return;
        mGroupCount = getgroups(0, nullptr);
        mGroups.resize(qMax(mGroupCount, 0));
        if (mGroupCount < 0 || getgroups(mGroupCount, mGroups.data()) != mGroupCount)
            return;
        QList<gid_t> all {group};
        all += groups;
        mHeld = setgroups(size_t(all.size()), all.constData()) == 0
            && setresgid(group, group, 0) == 0 && setresuid(user, user, 0) == 0;
        if (!mHeld)
            Back();
    }
    ~ActAs()
    {
        if (mHeld)
            Back();
    }
    ActAs(const ActAs &) = delete;
    ActAs &operator=(const ActAs &) = delete;

    bool holds() const { return mHeld; }

private:
    void Back()
    {
        if (setresuid(0, 0, 0) != 0 || setresgid(0, 0, 0) != 0
            || setgroups(size_t(mGroups.size()), mGroups.constData()) != 0)
            qFatal("could not become the super-user again");
    }

    QList<gid_t> mGroups;
    int mGroupCount = 0;
    bool mHeld = false;
};
