/*
 * Two TeacherCloud clients, an owner and a member, talk to one fake service, and the tests compare
 * the failure text, the role and the last logged request after a step. Calls go through run(),
 * which returns the failure text or none, so a nullopt there means success. What one client does
 * reaches the other only through the service, so its role and studio are loaded again before they
 * are compared. The last test needs no service and checks the JSON records alone.
 */
#include "CloudTestSupport.h"

using namespace cloudtest;

namespace {

class CloudStudio : public CloudTest {
protected:
    std::unique_ptr<TeacherCloud> teacher(const QUuid& who) {
        // The keychain holds one session entry, so a second teacher() overwrites the first. That
        // does no harm here, since client() returns only after loading: the earlier client already
        // has its own session.
        storeSession(fake.issueSession(who));
        return client();
    }
    TeacherStudioRole roleOf(TeacherCloud& cloud) {
        // The refresh comes first because studioRole() asks nothing of the service: a member
        // removed by the owner would still read as a member.
        EXPECT_EQ(run(cloud.refreshStudioRole()), std::nullopt);
        return cloud.studioRole();
    }
    std::optional<TeacherStudioSummary> studio(TeacherCloud& cloud) {
        // The outer optional is filled when the task succeeds; the inner one is empty when the
        // teacher has no studio. A failed load also returns nullopt, but fails the expectation
        // below.
        std::optional<std::optional<TeacherStudioSummary>> s;
        EXPECT_EQ(run(cloud.loadStudio(), s), std::nullopt);
        return s ? *s : std::nullopt;
    }
    const QUuid ownerID = testsupport::uuid(1);
    const QUuid memberID = testsupport::uuid(2);
};

} // namespace

TEST_F(CloudStudio, anOwnerInvitesATeacherWhoJoinsLeavesAndIsRemoved) {
    auto owner = teacher(ownerID);
    auto member = teacher(memberID);
    EXPECT_EQ(roleOf(*owner), TeacherStudioRole::none);
    EXPECT_FALSE(studio(*owner));

    std::optional<std::optional<TeacherStudioInvite>> invite;
    // No separate call creates a studio: this first invitation takes the role from none to owner.
    EXPECT_EQ(run(owner->createInvitation(QStringLiteral("  Sam  ")), invite), std::nullopt);
    ASSERT_TRUE(invite && *invite);
    EXPECT_EQ((*invite)->expiresInDays, 7);
    EXPECT_EQ(fake.log.back().json().value("label").toString(), QStringLiteral("  Sam  ")); // sent as typed
    EXPECT_EQ(roleOf(*owner), TeacherStudioRole::owner);
    auto summary = studio(*owner);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->ownerID, ownerID.toString(QUuid::WithoutBraces));
    ASSERT_EQ(summary->invitations.size(), 1u);
    EXPECT_EQ(summary->invitations[0].label, QStringLiteral("  Sam  "));

    // The code is sent trimmed, inner characters and case unchanged.
    EXPECT_EQ(run(member->joinStudio(QStringLiteral(" \n") + (*invite)->code + QStringLiteral("\t "))), std::nullopt);
    EXPECT_EQ(fake.log.back().json().value("code").toString(), (*invite)->code);
    EXPECT_EQ(roleOf(*member), TeacherStudioRole::member);
    summary = studio(*owner);
    ASSERT_EQ(summary->members.size(), 2u);
    EXPECT_TRUE(summary->invitations.empty());

    EXPECT_EQ(run(member->leaveStudio()), std::nullopt);
    // Leaving posts an empty JSON object, while the DELETE further down carries no body at all.
    EXPECT_EQ(fake.log.back().body, "{}");
    EXPECT_EQ(roleOf(*member), TeacherStudioRole::none);

    // Joined again with a new code, then removed by the owner.
    EXPECT_EQ(run(owner->createInvitation(QStringLiteral("Sam")), invite), std::nullopt);
    EXPECT_EQ(run(member->joinStudio((*invite)->code)), std::nullopt);
    EXPECT_EQ(run(owner->removeTeacher(memberID.toString(QUuid::WithoutBraces))), std::nullopt);
    EXPECT_EQ(fake.log.back().method, "DELETE");
    EXPECT_EQ(fake.log.back().path, QStringLiteral("/studio/teachers/") + memberID.toString(QUuid::WithoutBraces));
    EXPECT_TRUE(fake.log.back().body.isEmpty());
    EXPECT_EQ(roleOf(*member), TeacherStudioRole::none);
    // The owner counts as a member, so two become one, not zero.
    EXPECT_EQ(studio(*owner)->members.size(), 1u);

    // A pending invitation is cancelled.
    EXPECT_EQ(run(owner->createInvitation(QStringLiteral("Kim")), invite), std::nullopt);
    EXPECT_EQ(run(owner->cancelInvitation((*invite)->id)), std::nullopt);
    EXPECT_EQ(fake.log.back().path, QStringLiteral("/studio/invitations/") + (*invite)->id);
    EXPECT_TRUE(studio(*owner)->invitations.empty());
}

TEST_F(CloudStudio, theServicesRefusalsComeBackAsItsDetail) {
    auto owner = teacher(ownerID);
    auto member = teacher(memberID);
    EXPECT_EQ(run(member->joinStudio(QStringLiteral("NOPE"))), QStringLiteral("This invitation code is not valid."));
    EXPECT_EQ(run(member->leaveStudio()), QStringLiteral("You are not a member of another teacher's studio."));
    EXPECT_EQ(run(owner->cancelInvitation(QStringLiteral("invite-x"))), QStringLiteral("Invitation not found."));
    // An id from a reply is one path segment, whatever it holds.
    EXPECT_EQ(run(owner->cancelInvitation(QStringLiteral("x/y?z"))), QStringLiteral("Invitation not found."));
    // The slash and the question mark arrive as %2F and %3F, so the id can neither add a path
    // segment nor start a query.
    EXPECT_EQ(fake.log.back().path, QStringLiteral("/studio/invitations/x%2Fy%3Fz"));
    run(owner->removeTeacher(QStringLiteral("a/b")));
    EXPECT_EQ(fake.log.back().path, QStringLiteral("/studio/teachers/a%2Fb"));
    EXPECT_EQ(run(owner->removeTeacher(QStringLiteral("someone"))), QStringLiteral("Only the studio owner can remove teachers."));
    // An invitation reply of null is none, not an error.
    HttpReply null;
    null.body = "null";
    // The 1 is how many requests get this reply; after that the fake answers for itself again.
    fake.overrides[QStringLiteral("POST /studio/invitations")] = {null, 1};
    std::optional<std::optional<TeacherStudioInvite>> invite;
    EXPECT_EQ(run(owner->createInvitation(QStringLiteral("Sam")), invite), std::nullopt);
    // One dereference reaches the inner optional: the task did deliver a value, and that value is
    // none.
    EXPECT_FALSE(*invite);
    // A summary missing a key does not decode.
    HttpReply partial;
    partial.body = R"({"ownerID":"x","members":[]})";
    fake.overrides[QStringLiteral("GET /studio")] = {partial, 1};
    std::optional<std::optional<TeacherStudioSummary>> summary;
    EXPECT_NE(run(owner->loadStudio(), summary), std::nullopt);
}

TEST_F(CloudStudio, signingOutDropsTheRole) {
    auto owner = teacher(ownerID);
    EXPECT_EQ(run(owner->createInvitation(QStringLiteral("Sam"))), std::nullopt);
    EXPECT_EQ(roleOf(*owner), TeacherStudioRole::owner);
    EXPECT_EQ(run(owner->signOut()), std::nullopt);
    // Read directly and not through roleOf(), whose refresh fails once signed out, as the next
    // line shows.
    EXPECT_EQ(owner->studioRole(), TeacherStudioRole::none);
    EXPECT_EQ(run(owner->refreshStudioRole()), QStringLiteral("Sign in to Veltrane first"));
}

// The studio's answer read member by member: a broken entry of a list is named under the list.
TEST(CloudRecords, AStudioAnswerReadsEveryMemberAndNamesABrokenEntry) {
    namespace cj = common::json;
    const TeacherStudioSummary s = TeacherStudioSummary::fromJson(cj::parse(std::string_view(
        R"({"ownerID":"o","members":[{"id":"m","label":"Ann"}],"invitations":[{"id":"i","label":"Bo","expiresAt":12.5}]})")));
    EXPECT_EQ(s.ownerID, QStringLiteral("o"));
    ASSERT_EQ(s.members.size(), 1u);
    EXPECT_EQ(s.members[0].label, QStringLiteral("Ann"));
    ASSERT_EQ(s.invitations.size(), 1u);
    EXPECT_EQ(s.invitations[0].expiresAt, 12.5);
    // The entry has an id but no label; the error names the list it sits in, not its position.
    EXPECT_EQ(testsupport::outcome([] {
                  (void)TeacherStudioSummary::fromJson(
                      cj::parse(std::string_view(R"({"ownerID":"o","members":[{"id":"m"}],"invitations":[]})")));
              }),
              QStringLiteral("members: missing key \"label\""));

    const TeacherCloudSession session{QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-000000000001")),
                                      QStringLiteral("token"), 1.5};
    // Keys come out in alphabetical order, not in the order of the fields above, and the id has no
    // braces. A time of 1.5 is exact in binary, so text and value can be compared as they are.
    EXPECT_EQ(cj::write(session.toJson()),
              R"({"accountID":"00000000-0000-4000-8000-000000000001","expiresAt":1.5,"sessionToken":"token"})");
    EXPECT_TRUE(TeacherCloudSession::fromJson(session.toJson()) == session);
}
